#include "app/ui/kit/sortable/card_strip.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "app/logic/kit/sortable/listeners.h"
#include "app/logic/kit/sortable/styles.h"

namespace vek::app::ui::sortable {

namespace {

// Where a widget sits in its window: the engine's window coordinates.
logic::Rect window_rect(const QWidget& w, const QRect& local) {
  const QPoint o = w.mapTo(w.window(), local.topLeft());
  return logic::view_rect({double(o.x()), double(o.y())}, {double(local.width()), double(local.height())});
}

class StripRect final : public logic::LaidOutView {
 public:
  explicit StripRect(QWidget* strip) : strip_(strip) {}
  logic::Rect layout_rect() const override {
    return strip_ ? window_rect(*strip_, strip_->rect()) : logic::Rect{};
  }

 private:
  QPointer<QWidget> strip_;
};

// A card's slot as last laid out, not where it is drawn while it slides.
class SlotRect final : public logic::LaidOutView {
 public:
  SlotRect(QWidget* strip, std::shared_ptr<const QRect> slot) : strip_(strip), slot_(std::move(slot)) {}
  logic::Rect layout_rect() const override { return strip_ ? window_rect(*strip_, *slot_) : logic::Rect{}; }

 private:
  QPointer<QWidget> strip_;
  std::shared_ptr<const QRect> slot_;
};

QRect to_qrect(const logic::Rect& r) {
  return QRect(int(std::lround(r.x0)), int(std::lround(r.y0)), int(std::lround(logic::width(r))),
               int(std::lround(logic::height(r))));
}

// The layer the lift's shadow goes on, above whatever the card's builder set.
constexpr int kLiftLayer = 90;

}  // namespace

CardStrip::CardStrip(CardStripSpec spec, QWidget* parent)
    : View(toolkit::Axis::Row, parent), spec_(std::move(spec)), views_(std::make_shared<logic::ItemViews>()) {
  views_->container = std::make_shared<StripRect>(this);
  auto order = spec_.order;
  auto on_reorder = spec_.on_reorder;
  host_ = std::make_shared<logic::CardGridHost>([order] { return order.get_untracked(); },
                                                [order, on_reorder](std::vector<std::string> ids) {
                                                  order.set(ids);
                                                  if (on_reorder) on_reorder(ids);
                                                },
                                                views_, spec_.layout);
  scope().run([this] {
    placeholder_ = new toolkit::View(toolkit::Axis::Row, this);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->hide();
    state_ = logic::new_sortable_state(host_, views_);
    // An order set from outside: cards come and go, the rest slide to their new slots. A
    // drop's own commit is ignored here; the engine reflows it.
    reactive::create_effect([this, first = true]() mutable {
      const auto ids = spec_.order.get();
      reactive::untrack([&] {
        scope().run([&] { sync_cards(ids); });
        if (!first) logic::animate_reflow(*state_);
      });
      first = false;
    });
    // Every drag step and animation frame moves the cards.
    reactive::create_effect([this] { place(); });
  });
}

toolkit::View* CardStrip::card(const std::string& id) const {
  const auto it = cards_.find(id);
  return it == cards_.end() ? nullptr : it->second.view.data();
}

void CardStrip::sync_cards(const std::vector<std::string>& ids) {
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (std::find(ids.begin(), ids.end(), it->first) != ids.end()) {
      ++it;
      continue;
    }
    logic::unregister_item(*views_, it->first, it->second.ref);
    if (it->second.view) it->second.view->deleteLater();
    it = cards_.erase(it);
  }
  std::vector<std::string> fresh;
  for (const auto& id : ids) {
    if (cards_.contains(id) || !spec_.card) continue;
    toolkit::View* view = spec_.card(id);
    if (!view) continue;
    view->setParent(this);
    view->adjustSize();
    auto slot = std::make_shared<QRect>(QPoint(0, 0), view->sizeHint());
    Card card{view, slot, std::make_shared<SlotRect>(this, slot)};
    logic::set_item_origin(*state_, id, card.ref);
    watch(view);
    view->show();
    cards_.emplace(id, std::move(card));
    fresh.push_back(id);
  }
  // A new card starts at its slot rather than sliding in from the corner.
  const auto rects = host_->slot_rects(ids);
  for (size_t i = 0; i < ids.size() && i < rects.size(); ++i) {
    if (std::find(fresh.begin(), fresh.end(), ids[i]) != fresh.end())
      *cards_[ids[i]].slot = to_qrect(rects[i]);
  }
}

void CardStrip::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

const std::string* CardStrip::owner_of(QObject* watched) const {
  auto* w = qobject_cast<QWidget*>(watched);
  while (w && w->parentWidget() != this) w = w->parentWidget();
  if (!w) return nullptr;
  for (const auto& [id, card] : cards_) {
    if (card.view == w) return &id;
  }
  return nullptr;
}

void CardStrip::place() {
  const auto ids = host_->ordered_ids();
  const auto rects = host_->slot_rects(ids);
  std::vector<app::theme::StyleRecord> offsets;
  for (size_t i = 0; i < ids.size() && i < rects.size(); ++i)
    offsets.push_back(logic::item_offset({}, *state_, ids[i]));
  const app::theme::StyleRecord ph = logic::placeholder_style(*state_);
  reactive::untrack([&] {
    QRect bound;
    QWidget* lifted = nullptr;
    for (size_t i = 0; i < offsets.size(); ++i) {
      const auto it = cards_.find(ids[i]);
      if (it == cards_.end() || !it->second.view) continue;
      const QRect slot = to_qrect(rects[i]);
      *it->second.slot = slot;
      bound |= slot;
      const auto& o = offsets[i];
      const QPoint shift(int(std::lround(o.translate_x.value_or(0))),
                         int(std::lround(o.translate_y.value_or(0))));
      toolkit::View* view = it->second.view;
      view->setGeometry(QRect(slot.topLeft() + shift, slot.size()));
      app::theme::StyleRecord lift;
      lift.shadow = o.shadow;
      view->set_layer(kLiftLayer, lift);
      // The dragged card stays on top even when motion is off and it never lifts.
      if (o.z_index || logic::is_dragged(*state_, ids[i])) lifted = view;
    }
    const bool shown = ph.display != app::theme::Display::None;
    if (shown) placeholder_->set_layer(0, ph);
    placeholder_->setVisible(shown);
    if (shown) placeholder_->raise();
    if (lifted) lifted->raise();
    if (bound.size() != extent_) {
      extent_ = bound.size();
      updateGeometry();
    }
  });
}

QSize CardStrip::sizeHint() const {
  const QMargins m = contentsMargins();
  return QSize(extent_.width() + m.left() + m.right(), extent_.height() + m.top() + m.bottom());
}

std::vector<double> CardStrip::card_widths() const {
  std::vector<double> out;
  for (const std::string& id : host_->ordered_ids())
    if (const auto it = cards_.find(id); it != cards_.end()) out.push_back(it->second.slot->width());
  return out;
}

QSize CardStrip::minimumSizeHint() const {
  if (spec_.layout != logic::CardGridLayout::Wrap) return sizeHint();
  // Cards that wrap need room for the widest one only: the strip laid out as one row must
  // not keep the page from narrowing.
  const QMargins m = contentsMargins();
  int widest = 0;
  for (const auto& [id, card] : cards_) widest = std::max(widest, card.slot->width());
  return QSize(widest + m.left() + m.right(), extent_.height() + m.top() + m.bottom());
}

void CardStrip::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  // Wrapping depends on the strip's width: cards slide to the slots of the new width. A
  // strip not painted since it showed (a page's first showing) has nothing on screen to
  // slide from: its cards take their slots at once, with no frames run for them.
  if (spec_.layout == logic::CardGridLayout::Wrap && state_) logic::animate_reflow(*state_, !on_screen_);
}

void CardStrip::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  on_screen_ = true;
}

void CardStrip::hideEvent(QHideEvent* event) {
  View::hideEvent(event);
  on_screen_ = false;
}

logic::Point CardStrip::to_strip(const QPointF& global) const {
  const QPointF p = mapFromGlobal(global);
  return {p.x(), p.y()};
}

bool CardStrip::pointer(QMouseEvent* event, const std::string* id) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (id && event->button() == Qt::LeftButton)
        logic::begin_drag(*state_, *id, to_strip(event->globalPosition()));
      return false;
    case QEvent::MouseMove:
      if (!state_->drag) return false;
      return logic::on_pointer_move(*state_, to_strip(event->globalPosition())).flow ==
             logic::EventFlow::Stop;
    case QEvent::MouseButtonRelease:
      if (event->button() != Qt::LeftButton || !state_->drag) return false;
      return logic::on_pointer_up(*state_) == logic::EventFlow::Stop;
    default: return false;
  }
}

bool CardStrip::eventFilter(QObject* watched, QEvent* event) {
  // A strip taken away while its cards went on to the strip built in its place still filters
  // them until it is deleted; with its scope gone it has nothing left to place them by.
  if (forwarding_ || !scope().is_alive()) return false;
  const auto type = event->type();
  if (type == QEvent::LayoutRequest) {
    // A card whose content changed its size (a value that arrived later) takes the new size.
    for (auto& [id, card] : cards_) {
      if (card.view != watched) continue;
      const QSize hint = card.view->sizeHint();
      if (card.slot->size() != hint) {
        card.slot->setSize(hint);
        place();
      }
      break;
    }
    return View::eventFilter(watched, event);
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return View::eventFilter(watched, event);
  const std::string* owner = owner_of(watched);
  if (!owner) return View::eventFilter(watched, event);
  if (type == QEvent::MouseButtonPress && watched->property(kNoDragProperty).toBool()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const bool stop = pointer(mouse, owner);
  if (stop && type == QEvent::MouseButtonRelease) {
    // The drop is not a click, but the card that took the press must still see a release
    // to leave its pressed look: one outside its bounds.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), mouse->globalPosition(), Qt::LeftButton,
                     Qt::NoButton, mouse->modifiers());
    forwarding_ = true;
    QCoreApplication::sendEvent(watched, &away);
    forwarding_ = false;
  }
  return stop;
}

void CardStrip::mousePressEvent(QMouseEvent* event) {
  // A card that ignored the press hands it here; taking it keeps the moves coming.
  event->setAccepted(state_->drag.has_value());
}

void CardStrip::mouseMoveEvent(QMouseEvent* event) { pointer(event, nullptr); }

void CardStrip::mouseReleaseEvent(QMouseEvent* event) { pointer(event, nullptr); }

void CardStrip::leaveEvent(QEvent* event) {
  View::leaveEvent(event);
  logic::release_press_on_leave(*state_);
}

}  // namespace vek::app::ui::sortable
