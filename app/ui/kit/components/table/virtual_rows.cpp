/*
 * Builds, moves and drops the views of the lines in the viewport as a plan directs, and turns
 * scroll offsets into their positions. Control runs in a loop: a scroll or resize places the built
 * views and reports the visible rectangle to the listeners, and `apply` later brings the plan for
 * the new window. Every change of content size goes through `update_ranges` before `place`,
 * because setting a range can clamp the offsets that `place` reads. Built lines live in a map
 * keyed by display line, each with a scope below the one captured at construction. The free
 * functions at the end wire a body to viewport signals and answer questions about built bodies.
 */
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/reveal.h"

namespace vek::app::ui::components::table {

namespace {
// Rounds to the nearest pixel, halves away from zero: 20.5 becomes 21.
int row_px(double v) { return static_cast<int>(std::lround(v)); }

constexpr int kSidewaysStep = 24;

// The most lines the body asks room for.
constexpr double kNaturalLines = 24;

// Tells the body when the footer's content changed its size.
class FooterWatch final : public QObject {
 public:
  FooterWatch(QObject* parent, std::function<void()> changed)
      : QObject(parent), changed_(std::move(changed)) {}

 protected:
  // Qt sends LayoutRequest to a widget when its layout needs redoing. The event is only observed:
  // the base returns false, so the footer still handles it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) changed_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
};

// Work posted to run after the next paint.
class AfterPaint final : public QEvent {
 public:
  // The type is registered once, on first use, and shared by every instance; `VirtualRows::event`
  // relies on it to cast back to this class.
  static QEvent::Type kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  explicit AfterPaint(std::function<void()> fn) : QEvent(kind()), fn(std::move(fn)) {}
  std::function<void()> fn;
};

// A render (a grab of the window) sends the viewport its pending resize with its updates off
// for that moment, unasked: a line built then takes them over and would never paint. Lines
// under a widget whose updates were turned off on purpose wait for that widget instead.
void keep_updates(QWidget* view, const QWidget* parent) {
  // Qt marks a widget disabled by an explicit call with WA_ForceUpdatesDisabled, while
  // WA_UpdatesDisabled alone may be inherited from a parent. Finding the first on any ancestor
  // means the pause is deliberate, so the line keeps it.
  for (const QWidget* w = parent; w; w = w->parentWidget())
    if (w->testAttribute(Qt::WA_ForceUpdatesDisabled)) return;
  if (view->updatesEnabled()) return;
  view->setAttribute(Qt::WA_UpdatesDisabled, false);
  for (QWidget* child : view->findChildren<QWidget*>())
    if (!child->testAttribute(Qt::WA_ForceUpdatesDisabled))
      child->setAttribute(Qt::WA_UpdatesDisabled, false);
}

// Below the paint request's own low priority.
constexpr int kAfterPaintPriority = Qt::LowEventPriority - 1;
}  // namespace

// The scope is taken here because `apply` may run inside some other scope, such as an effect's,
// and lines must not end with that one.
VirtualRows::VirtualRows(double line_height, Listeners listeners, QWidget* parent)
    : QAbstractScrollArea(parent),
      line_height_(line_height),
      listeners_(std::move(listeners)),
      scope_(reactive::Scope::current()) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(std::max(1, row_px(line_height)));
  // A wheel notch moves three steps: about a narrow column.
  horizontalScrollBar()->setSingleStep(kSidewaysStep);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  toolkit::theme_scroll_bars(this);
}

VirtualRows::~VirtualRows() {
  // Deleted while shown, the rows see the pointer leave as it goes: while their scopes stand.
  if (isVisible()) hide();
  // The scopes may already have ended along with their parent, hence the check. The views are
  // children of the viewport, so Qt deletes them.
  for (auto& [_, line] : lines_) {
    if (line.scope.is_alive()) line.scope.dispose();
  }
}

void VirtualRows::drop(Line& line) { toolkit::retire(line.view, line.scope); }

void VirtualRows::apply(const app::components::table::BodyUpdate& update, const Build& build) {
  const auto& plan = update.plan;
  for (const size_t at : plan.removed) {
    if (auto it = lines_.find(at); it != lines_.end()) {
      drop(it->second);
      lines_.erase(it);
    }
  }
  // All moving lines leave their old places before any takes a new one: one line's new
  // place may be another's old.
  std::vector<std::pair<size_t, Line>> moving;
  for (const auto& m : plan.moved) {
    if (auto it = lines_.find(m.from); it != lines_.end()) {
      moving.emplace_back(m.to, std::move(it->second));
      lines_.erase(it);
    }
  }
  for (auto& [to, line] : moving) lines_[to] = std::move(line);
  for (const size_t at : plan.added) {
    Line line;
    line.scope = scope_.child();
    // Running in the line's scope ties whatever the builder creates to that line's life.
    // Untracked, the signals it reads do not become dependencies of the effect that called
    // `apply`.
    QWidget* view = line.scope.run([&] { return reactive::untrack([&] { return build(at); }); });
    line.view = view;
    if (view) {
      view->setParent(viewport());
      keep_updates(view, viewport());
      view->show();
    }
    // A line still standing at this place is dropped first, so that its scope ends rather than
    // being overwritten. A null view is recorded as well, and then counts as built.
    if (auto it = lines_.find(at); it != lines_.end()) drop(it->second);
    lines_[at] = std::move(line);
  }
  total_ = update.window.total;
  // Setting the ranges can clamp the offset and call `scrollContentsBy` before returning; the flag
  // tells it to put off its report.
  applying_ = true;
  update_ranges();
  applying_ = false;
  place();
  updateGeometry();
}

void VirtualRows::apply(const app::components::table::BodyUpdate& update, const Build& build,
                        app::components::table::LineTops tops) {
  // Stored first, since the other overload already places lines by them. They stay in force until
  // this overload is called again.
  tops_ = std::move(tops);
  apply(update, build);
}

void VirtualRows::set_row_width(double width) {
  if (row_width_ == width) return;
  row_width_ = width;
  update_ranges();
  place();
  updateGeometry();
}

void VirtualRows::set_footer(QWidget* footer) {
  footer_ = footer;
  if (!footer) return;
  footer->setParent(viewport());
  // The footer's height is part of the scroll range and the size hint, so both follow its layout.
  // The watcher is a child of the body and goes with it.
  footer->installEventFilter(new FooterWatch(this, [this] {
    update_ranges();
    place();
    updateGeometry();
  }));
  footer->show();
  update_ranges();
  place();
}

void VirtualRows::set_max_body_height(std::optional<double> height) {
  max_height_ = height;
  // The limit binds the widget itself as well as its hint; QWIDGETSIZE_MAX lifts it again.
  setMaximumHeight(height ? row_px(*height) : QWIDGETSIZE_MAX);
  updateGeometry();
}

void VirtualRows::reveal(double top, double bottom) {
  // The offset and viewport height are read when the timer fires, so changes of lines or size made
  // in the meantime count. With `this` as context, the call lapses if the body is deleted.
  QTimer::singleShot(0, this, [this, top, bottom] {
    QScrollBar* bar = verticalScrollBar();
    const double next =
        app::components::table::reveal_offset(bar->value(), viewport()->height(), top, bottom);
    bar->setValue(row_px(next));
  });
}

void VirtualRows::scroll_to(double top) {
  const int value = row_px(top);
  // The bar clamps to its present range: while that is still 0 to 0, a request for 500 lands on 0,
  // and the repeat below reaches 500 once the range allows it.
  verticalScrollBar()->setValue(value);
  QTimer::singleShot(0, this, [this, value] { verticalScrollBar()->setValue(value); });
}

QWidget* VirtualRows::line_view(size_t line) const {
  const auto it = lines_.find(line);
  return it == lines_.end() ? nullptr : it->second.view.data();
}

void VirtualRows::after_paint(std::function<void()> fn) {
  // Qt takes ownership of the event, and discards it if the body is destroyed before delivery.
  QCoreApplication::postEvent(this, new AfterPaint(std::move(fn)), kAfterPaintPriority);
}

bool VirtualRows::event(QEvent* event) {
  if (event->type() == AfterPaint::kind()) {
    if (auto& fn = static_cast<AfterPaint*>(event)->fn) fn();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

// Works from the present offset, not the last plan, so it turns false as soon as a scroll uncovers
// a line without an entry.
bool VirtualRows::window_built() const {
  const double top = verticalScrollBar()->value();
  app::components::table::LineWindow window;
  if (tops_) {
    window = app::components::table::line_window(top, top + viewport()->height(), *tops_);
  } else {
    // Without a positive height there is no line count to derive. Otherwise the rounding below
    // absorbs floating-point error: a quotient of 4.9999999 still gives 5 lines.
    if (!(line_height_ > 0)) return true;
    const auto count = static_cast<size_t>(std::lround(total_ / line_height_));
    window = app::components::table::line_window(top, top + viewport()->height(), line_height_, count);
  }
  for (size_t at = window.first; at < window.end; ++at)
    if (!lines_.contains(at)) return false;
  return true;
}

double VirtualRows::footer_height() const {
  // `isHidden` is false for a footer whose window is merely not shown yet, so its height counts in
  // the first layout too.
  if (!footer_ || footer_->isHidden()) return 0;
  const int w = viewport()->width();
  return footer_->hasHeightForWidth() ? footer_->heightForWidth(w) : footer_->sizeHint().height();
}

QSize VirtualRows::sizeHint() const {
  // A layout that grants whatever a view asks would otherwise build every line.
  double height = std::min(total_, kNaturalLines * line_height_) + footer_height();
  // For 1000 lines of 30 and no footer, the content is 30000, the 24-line limit makes it 720, and
  // a maximum of 400 makes it 400. The frame's margins come on top.
  if (max_height_) height = std::min(height, *max_height_);
  const QMargins m = contentsMargins();
  return {row_px(row_width_) + m.left() + m.right(), row_px(height) + m.top() + m.bottom()};
}

QSize VirtualRows::minimumSizeHint() const { return {0, 0}; }

void VirtualRows::update_ranges() {
  const QSize view = viewport()->size();
  QScrollBar* v = verticalScrollBar();
  v->setPageStep(view.height());
  // Rounding up keeps a last partial pixel within reach: content of 1000.4 in a view of 300
  // scrolls to 701. Content that fits gives a range of 0, and the bar goes away.
  v->setRange(0, std::max(0, row_px(std::ceil(total_ + footer_height())) - view.height()));
  QScrollBar* h = horizontalScrollBar();
  h->setPageStep(view.width());
  h->setRange(0, std::max(0, row_px(std::ceil(row_width_)) - view.width()));
}

void VirtualRows::place() {
  const int dx = horizontalScrollBar()->value();
  const int dy = verticalScrollBar()->value();
  const int width = row_px(row_width_);
  const int height = row_px(line_height_);
  for (auto& [at, line] : lines_) {
    if (!line.view) continue;
    // A line needs the next top to know its height, so the list holds one entry more than there
    // are lines. Both edges are rounded before subtracting, which makes neighbours meet: tops 0,
    // 20.5 and 41 give heights 21 and 20.
    if (tops_ && at + 1 < tops_->size()) {
      const int top = row_px((*tops_)[at]);
      line.view->setGeometry(-dx, top - dy, width, row_px((*tops_)[at + 1]) - top);
    } else {
      line.view->setGeometry(-dx, row_px(static_cast<double>(at) * line_height_) - dy, width, height);
    }
  }
  if (footer_ && !footer_->isHidden()) {
    // Left at x 0 and not at the sideways offset, as it is only as wide as the viewport.
    footer_->setGeometry(0, row_px(total_) - dy, viewport()->width(), row_px(footer_height()));
  }
}

void VirtualRows::report_scroll() {
  // A dropped body waits for deletion with its signals already gone.
  if (!listeners_.scrolled || !scope_.is_alive()) return;
  const double x = horizontalScrollBar()->value();
  const double y = verticalScrollBar()->value();
  const QSize view = viewport()->size();
  listeners_.scrolled({x, y, x + view.width(), y + view.height()});
}

void VirtualRows::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Ranges come first, so that the reports below carry offsets already clamped to the new size.
  update_ranges();
  const QSize view = viewport()->size();
  if (listeners_.resized && scope_.is_alive())
    listeners_.resized({0, 0, static_cast<double>(view.width()), static_cast<double>(view.height())});
  report_scroll();
  place();
}

void VirtualRows::scrollContentsBy(int, int) {
  place();
  // A range that shrank under a new plan moves the offset while the body is running: the
  // body hears of it on the next turn instead of from inside its own run.
  if (applying_) {
    QTimer::singleShot(0, this, [this] { report_scroll(); });
    return;
  }
  report_scroll();
}

namespace {
VirtualRows* rows_with(double line_height, const app::components::table::ViewportSignals& viewport,
                       std::function<double()> content_width) {
  namespace t = app::components::table;
  // The content width is a function, so each resize asks for the value of that moment.
  auto* body = new VirtualRows(
      line_height, {[viewport](const VirtualRows::VisibleRect& r) { t::on_body_scroll(viewport, r); },
                    [viewport, content_width = std::move(content_width)](const VirtualRows::VisibleRect& r) {
                      t::on_body_resize(viewport, r, content_width());
                    }});
  QPointer<VirtualRows> guard(body);
  // Reading the signal before testing the guard keeps the effect subscribed; the guard covers a
  // body deleted while the effect still stands.
  reactive::create_effect([guard, width = viewport.row_width] {
    const double w = width.get();
    if (guard) guard->set_row_width(w);
  });
  return body;
}
}  // namespace

VirtualRows* viewport_rows(double line_height, const app::components::table::ViewportSignals& viewport,
                           double content_width) {
  return rows_with(line_height, viewport, [content_width] { return content_width; });
}

VirtualRows* viewport_rows(double line_height, const app::components::table::ViewportSignals& viewport,
                           reactive::Memo<double> content_width) {
  // Read untracked, so a resize handled inside a reactive run does not subscribe that run to the
  // measured width.
  VirtualRows* body =
      rows_with(line_height, viewport, [content_width] { return content_width.get_untracked(); });
  // The first resize reads the width of the time; a later change takes the view's width then.
  QPointer<VirtualRows> guard(body);
  auto first = std::make_shared<bool>(true);
  // The width is read before the early return because that read is what subscribes the effect; the
  // first run does nothing more. The fitting is untracked, so signals it reads do not start this
  // effect again.
  reactive::create_effect([guard, viewport, content_width, first] {
    const double least = content_width.get();
    if (std::exchange(*first, false) || !guard) return;
    const double view = guard->viewport()->width();
    reactive::untrack([&] { app::components::table::fit_row_width(viewport, view, least); });
  });
  return body;
}

QPoint menu_corner(const VirtualRows& body, std::optional<size_t> line) {
  const QWidget* port = body.viewport();
  QWidget* view = line ? body.line_view(*line) : nullptr;
  QPoint at;
  if (view) {
    // In a viewport 600 high, a corner at 620 is held at 599. The inner `max` keeps the bounds in
    // order when the viewport has no size. Without a view, the point stays at 0, 0.
    const QPoint corner = view->mapTo(port, QPoint(0, view->height()));
    at = QPoint(std::clamp(corner.x(), 0, std::max(0, port->width() - 1)),
                std::clamp(corner.y(), 0, std::max(0, port->height() - 1)));
  }
  return port->mapTo(port->window(), at);
}

bool windows_built(const QWidget& root) {
  const auto bodies = root.findChildren<VirtualRows*>();
  // Hidden bodies do not hold up the answer, and a root with no bodies below it gives true.
  return std::all_of(bodies.begin(), bodies.end(),
                     [](const VirtualRows* body) { return !body->isVisible() || body->window_built(); });
}

}  // namespace vek::app::ui::components::table
