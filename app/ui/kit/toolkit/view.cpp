#include "app/ui/kit/toolkit/view.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/ui/kit/toolkit/card_frame.h"
#include "app/ui/kit/toolkit/flow_layout.h"
#include "app/ui/kit/toolkit/pointer_motion.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::toolkit {

namespace {

// The owner of a stock widget's scope: a child object that disposes it when the widget goes.
class ScopeOwner final : public QObject {
 public:
  explicit ScopeOwner(QObject* parent) : QObject(parent), scope(reactive::Scope::current().child()) {
    setObjectName(QStringLiteral("vek-scope"));
  }
  ~ScopeOwner() override { scope.dispose(); }
  reactive::Scope scope;
};

int px(double v) { return static_cast<int>(std::lround(v)); }

// A length in pixels that may shrink down to a smaller least width, as a flex item's width
// with flex-shrink: asked for while there is room, given up down to the least one.
bool shrinks_below_width(const app::theme::StyleRecord& s) {
  using Unit = app::theme::Length::Unit;
  return s.width && s.width->unit == Unit::Px && s.min_width && s.min_width->unit == Unit::Px &&
         s.flex_shrink.value_or(0) > 0 && px(s.min_width->value) < px(s.width->value);
}

// A box whose own alignment centres (or ends) its content places that content by the height
// its wrapped texts take at the given width, not by their one-line hints: otherwise a row of a
// wrapping text beside a button is cut to the button's height.
class BoxLayout final : public QBoxLayout {
 public:
  using QBoxLayout::QBoxLayout;
  QSize sizeHint() const override {
    QSize hint = QBoxLayout::sizeHint();
    if (placing_width_ >= 0 && hasHeightForWidth())
      hint.setHeight(std::max(hint.height(), heightForWidth(placing_width_)));
    return hint;
  }
  void setGeometry(const QRect& r) override {
    placing_width_ = (alignment() & Qt::AlignVertical_Mask) ? r.width() : -1;
    QBoxLayout::setGeometry(r);
    placing_width_ = -1;
  }

 private:
  int placing_width_ = -1;
};

QColor mix(const QColor& a, const QColor& b, double t) {
  auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                lerp(a.alpha(), b.alpha()));
}

// Cubic Bézier (0, 0, 0.58, 1): solve x(u) = p by bisection, answer y(u).
double ease_out_bezier(double p) {
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  auto bez = [](double u, double c1, double c2) {
    const double v = 1 - u;
    return 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 30; ++i) {
    const double mid = (lo + hi) / 2;
    (bez(mid, 0, 0.58) < p ? lo : hi) = mid;
  }
  return bez((lo + hi) / 2, 0, 1);
}

Qt::CursorShape cursor_shape(app::theme::Cursor c) {
  switch (c) {
    case app::theme::Cursor::Pointer: return Qt::PointingHandCursor;
    case app::theme::Cursor::Text: return Qt::IBeamCursor;
    case app::theme::Cursor::Default: break;
  }
  return Qt::ArrowCursor;
}

// Qt lays a widget's children out as it is shown, at the size it has then: a new widget's
// 640 x 480. Shown into a shown column it spans, it takes the column's width and its own
// height for it first, so that layout is the one kept, not one thrown away by the next.
void place_before_show(const QWidget* column, QWidget* child) {
  if (!column->isVisible() || !child->layout() || child->isVisible()) return;
  const int w = column->contentsRect().width();
  if (w <= 0) return;
  child->resize(w, child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height());
}

}  // namespace

QColor to_qcolor(core::theme::Color c) { return QColor(c.r, c.g, c.b, c.a); }

reactive::Scope scope_of(QWidget* widget) {
  if (auto* view = qobject_cast<View*>(widget)) return view->scope();
  for (QObject* child : widget->children()) {
    if (auto* owner = dynamic_cast<ScopeOwner*>(child)) return owner->scope;
  }
  return (new ScopeOwner(widget))->scope;
}

View::View(Axis axis, QWidget* parent)
    : QWidget(parent), axis_(axis), scope_(reactive::Scope::current().child()) {
  setAttribute(Qt::WA_Hover);
  track_pointer_motion();
  kick_ = scope_.run([] { return reactive::create_trigger(); });
  // Colour runs sample the frame clock; the effect subscribes to ticks only while one runs.
  scope_.run([this] { reactive::create_effect([this] { step_transition(); }); });
  fg_ = ColourRun{QColor(), QColor(), QColor()};
  restyle();
}

View::~View() {
  // A view taken down mid-transition gives its frame request back, or the clock ticks on.
  if (animating_) app::animation::release_frame();
  // A view deleted while shown sends the pointer's leave to its children as it goes: they
  // get it now, while the scope that owns their signals still stands.
  if (isVisible()) hide();
  scope_.dispose();
}

void View::add(QWidget* child) {
  // A child its builder hid (a visibility rule false from the start) stays hidden until that
  // rule shows it: its effect may never run again.
  const bool hidden_before = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
  child->setParent(this);
  if (auto* v = qobject_cast<View*>(child); v && v->base_style().position == app::theme::Position::Absolute) {
    v->restyle();
    v->raise();
    if (!v->hidden_by_style_ && !hidden_before) v->show();
    return;
  }
  if (!layout_) {
    if (axis_ == Axis::Flow) {
      layout_ = new FlowLayout(this);
    } else {
      layout_ = new BoxLayout(axis_ == Axis::Row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    }
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    restyle();
  }
  // Space between: the free room goes between the children, none before the first.
  if (base_.justify_content == app::theme::JustifyContent::SpaceBetween && layout_->count() > 0) {
    if (auto* box = qobject_cast<QBoxLayout*>(layout_)) box->addStretch(1);
  }
  layout_->addWidget(child);
  const auto* child_view = qobject_cast<View*>(child);
  const bool row = axis_ == Axis::Row;
  // A child that asks for the whole cross length (width 100 % in a column) takes it whatever
  // the alignment, as a flex item does.
  const auto& cross = child_view ? (row ? child_view->base_style().height : child_view->base_style().width)
                                 : std::optional<app::theme::Length>();
  const bool fills_cross = cross && cross->unit == app::theme::Length::Unit::Percent;
  if (const auto a = base_.align_items; a && axis_ != Axis::Flow && !fills_cross) {
    switch (*a) {
      case app::theme::AlignItems::Center:
        layout_->setAlignment(child, row ? Qt::AlignVCenter : Qt::AlignHCenter);
        break;
      case app::theme::AlignItems::Start:
        layout_->setAlignment(child, row ? Qt::AlignTop : Qt::AlignLeft);
        break;
      case app::theme::AlignItems::End:
        layout_->setAlignment(child, row ? Qt::AlignBottom : Qt::AlignRight);
        break;
      default: break;
    }
  }
  // A view its style hides stays hidden until the style shows it.
  if ((!child_view || !child_view->hidden_by_style_) && !hidden_before) {
    if (axis_ == Axis::Column && (fills_cross || !base_.align_items)) place_before_show(this, child);
    child->show();
  }
}

void View::set_layer(int layer, app::theme::StyleRecord record) {
  auto [it, fresh] = layers_.try_emplace(layer, record);
  if (!fresh) {
    if (it->second == record) return;
    it->second = std::move(record);
  }
  app::theme::StyleRecord sum;
  for (const auto& [_, l] : layers_) sum = app::theme::layered(std::move(sum), l);
  base_ = std::move(sum);
  restyle();
}

void View::hold_size_policy(QSizePolicy policy) {
  held_policy_ = policy;
  setSizePolicy(policy);
}

void View::set_on_click(std::function<EventFlow()> handler) { on_click_ = std::move(handler); }
void View::set_on_key(std::function<EventFlow(const QKeyEvent&)> handler) { on_key_ = std::move(handler); }

void View::set_disabled_state(bool disabled) {
  if (live_.disabled == disabled) return;
  live_.disabled = disabled;
  restyle();
}

void View::pin_states(std::optional<ViewStates> states) {
  pinned_ = states;
  restyle();
}

ViewStates View::states() const { return pinned_.value_or(live_); }

void View::track_focus_of(QWidget* child) { child->installEventFilter(this); }

bool View::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    live_.focused = event->type() == QEvent::FocusIn;
    restyle();
  } else if (event->type() == QEvent::KeyPress && on_key_) {
    if (on_key_(*static_cast<QKeyEvent*>(event)) == EventFlow::Stop) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void View::restyle() {
  const ViewStates st = states();
  app::theme::StyleRecord s = base_;
  if (st.hovered && !st.disabled && base_.hover) s = app::theme::layered(std::move(s), *base_.hover);
  if (st.focused && base_.focus) {
    s = app::theme::layered(std::move(s), *base_.focus);
    if (st.hovered && base_.focus->hover) s = app::theme::layered(std::move(s), *base_.focus->hover);
  }
  if (st.pressed && base_.active) s = app::theme::layered(std::move(s), *base_.active);
  if (st.disabled && base_.disabled) s = app::theme::layered(std::move(s), *base_.disabled);
  effective_ = std::move(s);
  apply_geometry(effective_);
  apply_paint(effective_);
}

void View::apply_geometry(const app::theme::StyleRecord& s) {
  // Sizes: fixed lengths pin the box; 100 % lets it grow with its parent.
  auto fixed = [](const std::optional<app::theme::Length>& l) -> std::optional<int> {
    if (l && l->unit == app::theme::Length::Unit::Px) return px(l->value);
    return std::nullopt;
  };
  const auto w = fixed(s.width), h = fixed(s.height);
  const bool gives_way = shrinks_below_width(s);
  setMinimumWidth(gives_way ? *fixed(s.min_width) : w ? *w : fixed(s.min_width).value_or(0));
  setMaximumWidth(w ? *w : fixed(s.max_width).value_or(QWIDGETSIZE_MAX));
  setMinimumHeight(h ? *h : fixed(s.min_height).value_or(0));
  setMaximumHeight(h ? *h : fixed(s.max_height).value_or(QWIDGETSIZE_MAX));
  const bool grow_w =
      (s.width && s.width->unit == app::theme::Length::Unit::Percent) || s.flex_grow.value_or(0) > 0;
  const bool grow_h = s.height && s.height->unit == app::theme::Length::Unit::Percent;
  // A fixed length is fixed in the layout too, so growing children do not make the box (and
  // the boxes around it) ask for room it cannot take.
  auto policy = [](bool fixed_length, bool grow) {
    if (fixed_length) return QSizePolicy::Fixed;
    return grow ? QSizePolicy::Expanding : QSizePolicy::Preferred;
  };
  setSizePolicy(held_policy_.value_or(
      QSizePolicy(policy(w.has_value() && !gives_way, grow_w), policy(h.has_value(), grow_h))));

  const auto& pad = s.padding;
  const auto& bt = s.border_top;
  auto edge = [](const std::optional<double>& p, const app::theme::BorderSide& b,
                 const std::optional<double>& m) {
    return px(p.value_or(0) + b.width.value_or(0) + m.value_or(0));
  };
  setContentsMargins(edge(pad.left, s.border_left, s.margin.left), edge(pad.top, bt, s.margin.top),
                     edge(pad.right, s.border_right, s.margin.right),
                     edge(pad.bottom, s.border_bottom, s.margin.bottom));
  if (layout_) {
    const double gap = axis_ == Axis::Column ? s.row_gap.value_or(0) : s.column_gap.value_or(0);
    if (auto* flow = dynamic_cast<FlowLayout*>(layout_)) {
      flow->set_gaps(px(s.column_gap.value_or(0)), px(s.row_gap.value_or(0)));
      flow->set_grow(s.flex_wrap == app::theme::FlexWrap::Wrap);
    } else {
      layout_->setSpacing(px(gap));
    }
    Qt::Alignment a;
    if (s.justify_content == app::theme::JustifyContent::Center)
      a |= axis_ == Axis::Column ? Qt::AlignVCenter : Qt::AlignHCenter;
    if (s.align_items == app::theme::AlignItems::Center)
      a |= axis_ == Axis::Column ? Qt::AlignHCenter : Qt::AlignVCenter;
    if (s.justify_content == app::theme::JustifyContent::End)
      a |= axis_ == Axis::Column ? Qt::AlignBottom : Qt::AlignRight;
    layout_->setAlignment(a);
  }
  if (s.position == app::theme::Position::Absolute) {
    if (QWidget* parent = parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(this);
    move(px(s.inset.left.value_or(0)), px(s.inset.top.value_or(0)));
    if (w && h) resize(*w, *h);
    // Raised once, when it leaves the flow: a restyle (a hover, a theme change) must not lift
    // it over absolute siblings added after it, or a menu's click catcher covers its card.
    if (!absolute_) raise();
    absolute_ = true;
  } else {
    absolute_ = false;
  }
  // A style that hides the view shows it again once it no longer does; views hidden by
  // anything else are left hidden.
  if (s.display == app::theme::Display::None) {
    hide();
    hidden_by_style_ = true;
  } else if (hidden_by_style_) {
    hidden_by_style_ = false;
    // Without a parent, showing would open a window: drop the explicit hide instead, so the
    // layout that takes the view shows it.
    if (parentWidget()) {
      show();
    } else {
      setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
  }
  setCursor(cursor_shape(s.cursor.value_or(app::theme::Cursor::Default)));

  QFont f = font();
  bool font_changed = false;
  // A size that is not a positive finite number is left to the inherited font.
  if (s.font_size && std::isfinite(*s.font_size) && *s.font_size > 0) {
    f.setPixelSize(std::max(1, px(*s.font_size)));
    font_changed = true;
  }
  if (s.font_weight) {
    f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
    font_changed = true;
  }
  if (s.font_family) {
    f.setFamilies({QString::fromStdString(*s.font_family)});
    font_changed = true;
  }
  if (s.italic) {
    f.setItalic(*s.italic);
    font_changed = true;
  }
  if (font_changed && f != font()) setFont(f);
  updateGeometry();
}

void View::apply_paint(const app::theme::StyleRecord& s) {
  const QColor bg = s.background ? to_qcolor(*s.background) : QColor(0, 0, 0, 0);
  const QColor bc = s.border_top.color ? to_qcolor(*s.border_top.color) : QColor(0, 0, 0, 0);
  const QColor fg = s.color ? to_qcolor(*s.color) : QColor();
  const double ms = s.color_transition_ms.value_or(0);
  // A view whose scope is gone (a rebuilt child waiting for deletion that still sees its
  // focus leave) has nothing left to run its colours: they jump.
  const bool run = painted_once_ && ms > 0 && (bg_.to != bg || fg_.to != fg || border_.to != bc) &&
                   fg.isValid() == fg_.to.isValid() && kick_.is_alive();
  for (auto [ch, target] : {std::pair{&bg_, bg}, std::pair{&fg_, fg}, std::pair{&border_, bc}}) {
    ch->from = run ? ch->now : target;
    ch->to = target;
    if (!run) ch->now = target;
  }
  if (run) {
    run_start_ = app::animation::now();
    run_ms_ = ms;
    if (!animating_) {
      animating_ = true;
      app::animation::request_frame();
    }
    kick_.notify();
  }
  if (fg_.now.isValid()) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, fg_.now);
    pal.setColor(QPalette::Text, fg_.now);
    pal.setColor(QPalette::ButtonText, fg_.now);
    setPalette(pal);
  }
  update();
}

void View::step_transition() {
  kick_.track();
  if (!animating_) return;
  app::animation::read_frame();
  const double elapsed =
      std::chrono::duration<double, std::milli>(app::animation::now() - run_start_).count();
  const double t = run_ms_ <= 0 ? 1 : std::min(1.0, elapsed / run_ms_);
  const double e = ease_out_bezier(t);
  for (ColourRun* ch : {&bg_, &fg_, &border_}) {
    ch->now = (ch->from.isValid() && ch->to.isValid()) ? mix(ch->from, ch->to, e) : ch->to;
  }
  if (fg_.now.isValid()) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, fg_.now);
    pal.setColor(QPalette::Text, fg_.now);
    setPalette(pal);
  }
  update();
  if (t >= 1) {
    animating_ = false;
    app::animation::release_frame();
  }
}

QColor View::text_colour() const { return palette().color(QPalette::WindowText); }

QSize View::sizeHint() const {
  const QMargins m = contentsMargins();
  QSize inner = layout_ ? layout_->sizeHint() : QSize(0, 0);
  const QSize content = content_size_hint();
  inner = inner.expandedTo(content);
  QSize hint = QSize(inner.width() + m.left() + m.right(), inner.height() + m.top() + m.bottom())
                   .expandedTo(minimumSize())
                   .boundedTo(maximumSize());
  // A width that gives way is still the width asked for while there is room.
  if (shrinks_below_width(base_)) hint.setWidth(maximumWidth());
  // Wrapped text asks for the lines it takes at the width it is hinted (a fixed or maximum
  // width narrower than its one line), not for one line: a box placed by its hint, such as
  // a layer's card, is then as tall as its wrapped texts.
  if (hasHeightForWidth()) {
    const int tall = heightForWidth(hint.width());
    if (tall > hint.height()) hint.setHeight(std::min(tall, maximumHeight()));
  }
  return hint;
}

QSize View::minimumSizeHint() const {
  if (shrinks_below_width(base_)) return {minimumWidth(), sizeHint().height()};
  if (base_.width && base_.width->unit == app::theme::Length::Unit::Px) return sizeHint();
  if (layout_) return QWidget::minimumSizeHint();
  // A text cut with an ellipsis, or wrapped, may shrink to its own minimum width, as it
  // would in CSS.
  const bool shrinks = base_.text_overflow == app::theme::TextOverflow::Ellipsis ||
                       base_.text_overflow == app::theme::TextOverflow::Wrap;
  const bool least_set = base_.min_width && base_.min_width->unit == app::theme::Length::Unit::Px;
  if (shrinks && least_set) {
    const QSize hint = sizeHint();
    return {std::min(hint.width(), px(base_.min_width->value)), hint.height()};
  }
  // A text cut with an ellipsis never widens its box past the room there is: a long title
  // or a long unbroken word shows its start and the ellipsis.
  if (base_.text_overflow == app::theme::TextOverflow::Ellipsis) {
    const QSize hint = sizeHint();
    const QMargins m = contentsMargins();
    const int ellipsis = static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(QChar(0x2026))));
    return {std::min(hint.width(), ellipsis + m.left() + m.right()), hint.height()};
  }
  return sizeHint();
}

void View::paintEvent(QPaintEvent*) {
  // Colours run only once there is something on screen to run from: a view's first styles
  // (set while it is built) are drawn at once, not faded in.
  painted_once_ = true;
  QPainter p(this);
  const auto& m = effective_.margin;
  const QRectF r = QRectF(rect()).adjusted(m.left.value_or(0), m.top.value_or(0), -m.right.value_or(0),
                                           -m.bottom.value_or(0));
  if (!shadows_) shadows_ = std::make_unique<ShadowCache>();
  paint_box(p, r, effective_, {bg_.now, border_.now}, *shadows_);
}

void View::enterEvent(QEnterEvent* event) {
  // Hovered once the pointer moves here: a view shown under a resting pointer is not.
  hold_until_pointer_moves(this, this, [this] {
    live_.hovered = true;
    restyle();
  });
  QWidget::enterEvent(event);
}

void View::leaveEvent(QEvent* event) {
  drop_pointer_hold(this);
  live_.hovered = false;
  live_.pressed = false;
  restyle();
  QWidget::leaveEvent(event);
}

void View::mousePressEvent(QMouseEvent* event) {
  // Only the primary button clicks; any other press goes on to the views around, where a
  // menu may open on it.
  if (!on_click_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  press_inside_ = true;
  live_.pressed = true;
  restyle();
  event->accept();
}

void View::mouseReleaseEvent(QMouseEvent* event) {
  if (!on_click_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const bool click = press_inside_ && rect().contains(event->position().toPoint());
  press_inside_ = false;
  live_.pressed = false;
  restyle();
  event->accept();
  if (click) dispatch_click();
}

void View::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: the first one's click has acted, and a click acts once.
  // What that click opened under the pointer (a dialog's backdrop, a popover's catcher) takes
  // no click from it either.
  if (!on_click_ || event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  press_inside_ = false;
  event->accept();
}

namespace {
QPointer<View>& clicking_now() {
  static QPointer<View> view;
  return view;
}
}  // namespace

View* View::clicking() { return clicking_now(); }

void View::dispatch_click() {
  for (View* v = this; v;) {
    QPointer<View> before = clicking_now();
    clicking_now() = v;
    const bool stop = v->on_click_ && v->on_click_() == EventFlow::Stop;
    clicking_now() = before;
    if (stop) return;
    QWidget* up = v->parentWidget();
    v = nullptr;
    for (; up; up = up->parentWidget()) {
      if (auto* next = qobject_cast<View*>(up); next && next->on_click_) {
        v = next;
        break;
      }
    }
  }
}

bool View::focusNextPrevChild(bool next) { return move_tab_focus(this, next); }

void View::keyPressEvent(QKeyEvent* event) {
  if (on_key_ && on_key_(*event) == EventFlow::Stop) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vek::app::ui::toolkit
