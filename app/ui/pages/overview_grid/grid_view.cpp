/*
 * Places the overview's cards by hand from reactive state and turns mouse events into calls on the
 * sortable engine. The layout and the grid's width feed the placements, the visible items feed a
 * keyed list that builds the cards, and place() combines placements with the drag state into each
 * card's geometry. An event filter on the cards and their descendants routes presses, moves and
 * releases to pointer(), because the widgets inside a card receive them first. Bodies built before
 * the first width is known wait behind gates that place() has opened once it sees a width. One
 * shared map of card records ties building, placing and hit testing together.
 */
#include "app/ui/pages/overview_grid/grid_view.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/sortable/listeners.h"
#include "app/logic/kit/sortable/styles.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/reach_gates.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/renderer_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using logic::layout::GridItem;
using Options = std::map<std::string, core::json::Value>;

// Marks the part of a card whose press starts a drag outside customizing mode.
constexpr const char* kDragHandle = kDragHandleProperty;
constexpr const char* kRemoveControl = "overview-remove";
// The layer the lift's shadow goes on, above the card's own look.
constexpr int kLiftLayer = 90;

// Keeps the size and maps only the origin to the top-level window, so the grid and its slots are
// reported in one coordinate space. A slot at (10, 20) in a grid that sits at (100, 50) starts at
// (110, 70).
app::Rect window_rect(const QWidget& w, const QRect& local) {
  const QPoint o = w.mapTo(w.window(), local.topLeft());
  return app::sortable::view_rect({double(o.x()), double(o.y())},
                                  {double(local.width()), double(local.height())});
}

// The QPointer turns null when the grid is destroyed, so an engine object that still holds this
// view gets an empty rectangle.
class GridRect final : public app::sortable::LaidOutView {
 public:
  explicit GridRect(QWidget* grid) : grid_(grid) {}
  app::Rect layout_rect() const override { return grid_ ? window_rect(*grid_, grid_->rect()) : app::Rect{}; }

 private:
  QPointer<QWidget> grid_;
};

// A card's slot as last laid out, not where it is drawn while it slides or is dragged.
class SlotRect final : public app::sortable::LaidOutView {
 public:
  // The rectangle is shared with the card's record, so what place() writes there is what the
  // engine reads next, with no new registration.
  SlotRect(QWidget* grid, std::shared_ptr<const QRect> slot) : grid_(grid), slot_(std::move(slot)) {}
  app::Rect layout_rect() const override { return grid_ ? window_rect(*grid_, *slot_) : app::Rect{}; }

 private:
  QPointer<QWidget> grid_;
  std::shared_ptr<const QRect> slot_;
};

// The page's visible span, for scrolling while a card is dragged near its edges.
class PageSpan final : public app::sortable::ScrollHost {
 public:
  PageSpan(reactive::Signal<app::Point> origin, reactive::Signal<app::Point> size)
      : origin_(origin), size_(size) {}
  // The point is a span, not a position: x holds the upper edge and y the lower one. An origin of
  // 80 and a size of 600 give {80, 680}. The reads are untracked, so asking for the span
  // subscribes nobody to it.
  app::Point visible_span() const override {
    const double top = origin_.get_untracked().y;
    const double bottom = top + size_.get_untracked().y;
    return {std::min(top, bottom), std::max(top, bottom)};
  }

 private:
  reactive::Signal<app::Point> origin_;
  reactive::Signal<app::Point> size_;
};

// Position and size are rounded separately, so cards of equal size stay equal wherever they start.
// The far edge can then differ by a pixel from its own rounding: x0 = 10.4 with width 100.4 ends
// at 110, though 110.8 would round to 111.
QRect to_qrect(const app::Rect& r) {
  return QRect(int(std::lround(r.x0)), int(std::lround(r.y0)), int(std::lround(r.width())),
               int(std::lround(r.height())));
}

// Looks for the flag from the watched widget up to stop. The flag is tested before the comparison,
// so stop itself counts too. An object that is not a widget gives false.
bool flagged_upto(QObject* watched, const char* flag, const QWidget* stop) {
  for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    if (w->property(flag).toBool()) return true;
    if (w == stop) return false;
  }
  return false;
}

using toolkit::label;

// The widget as the layout holds it now, shown (the cell passes a visible copy).
data::config::WidgetPref widget_of(const state::AppState& s, const GridItem& item) {
  // Kind and size come from the item the card was built for, and only the options are read from
  // the live layout. If the id is no longer in the list, the options keep their default.
  data::config::WidgetPref pref;
  pref.id = item.id;
  pref.kind = item.kind;
  pref.size = item.size;
  s.layout.overview_layout.with_untracked([&](const std::vector<logic::layout::WidgetPref>& list) {
    for (const auto& w : list)
      if (w.id == item.id) {
        pref.options = w.options;
        break;
      }
  });
  pref.visible = true;
  return pref;
}
}  // namespace

WidgetGrid::WidgetGrid(logic::OverviewCtx ctx, logic::PageMenus menus, QWidget* parent)
    : View(toolkit::Axis::Column, parent),
      ctx_(std::move(ctx)),
      menus_(std::move(menus)),
      views_(std::make_shared<app::sortable::ItemViews>()),
      cards_(std::make_shared<std::map<std::string, Card, std::less<>>>()) {
  setObjectName(QStringLiteral("overview-grid"));
  views_->container = std::make_shared<GridRect>(this);
  scope().run([this] {
    const auto layout = ctx_.state.layout.overview_layout;
    const auto customizing = ctx_.state.layout.customize_overview;
    width_ = reactive::create_signal(0.0);
    // The order matters here: the host takes the width signal, and the sortable state is built on
    // the host.
    host_ = std::make_shared<logic::OverviewGridHost>(ctx_.state, views_, width_);
    state_ = app::sortable::new_sortable_state(host_, views_);
    app::sortable::set_scroll_host(*state_, std::make_shared<PageSpan>(ctx_.page_origin, ctx_.page_size),
                                   ctx_.scroll_delta);
    // Before the placements follow the change: the cards slide from the slots they hold.
    app::sortable::reflow_on_order_change(
        state_,
        [layout, w = width_] {
          layout.track();
          w.track();
        },
        reactive::create_signal(true));
    placements_ = reactive::create_signal(std::map<std::string, logic::layout::WidgetPlacement>());
    // The comparison keeps an equal map from being written, so the cards are not placed again when
    // a change leaves the cells as they were. The old value is read untracked, or the effect would
    // depend on the signal it writes.
    reactive::create_effect([p = placements_, layout, w = width_] {
      auto next = logic::layout::placement_map(layout, w);
      if (p.get_untracked() != next) p.set(std::move(next));
    });
    items_ = reactive::create_signal(std::vector<GridItem>());
    reactive::create_effect([items = items_, layout, customizing] {
      auto next = logic::layout::visible_items(customizing, layout);
      if (items.get_untracked() != next) items.set(std::move(next));
    });
    placeholder_ = new toolkit::View(toolkit::Axis::Row, this);
    // The placeholder is raised above the resting cards, so it must let the mouse through to them.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->hide();
    // The whole item is its own key: a widget whose kind, size or customizing flag changes counts
    // as a new item and gets a new card. Placing after a list change runs untracked, so the list
    // does not come to depend on the drag and animation signals that place() reads.
    toolkit::keyed_list<GridItem, GridItem>(
        this, [items = items_] { return logic::layout::items_snapshot(items); },
        [](const GridItem& item) { return item; }, [this](const GridItem& item) { return build_card(item); },
        [this](const std::vector<QWidget*>&) { reactive::untrack([&] { place(); }); });
    // Every drag step, animation frame and placement moves the cards.
    reactive::create_effect([this] { place(); });
  });
}

// The result is also null when a record remains but its view has been destroyed, as the record
// holds a QPointer.
toolkit::View* WidgetGrid::card(const std::string& id) const {
  const auto it = cards_->find(id);
  return it == cards_->end() ? nullptr : it->second.view.data();
}

// Builds the card for one item, registers its slot with the sortable engine and enters it in
// cards_. The geometry is left to place(), which finds the card through that entry.
QWidget* WidgetGrid::build_card(const logic::layout::GridItem& item) {
  const state::AppState& s = ctx_.state;
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->setObjectName(QStringLiteral("overview-card"));
  card->setProperty("widget-id", QString::fromStdString(item.id));
  // The menu key on a control of the card (a row, a link) opens the card's menu, as a
  // secondary press anywhere on the card does, at that control.
  toolkit::set_key_menu(card, [this, id = item.id](QPoint at) {
    if (menus_.widget)
      menus_.widget(ctx_, id, app::Point{double(at.x()), double(at.y())}, width_.get_untracked());
  });

  // The body follows the widget's options without rebuilding the card.
  const auto layout = s.layout.overview_layout;
  auto options = reactive::create_signal(Options());
  // The layout signal covers all widgets, so this narrows it to one widget's options. Editing
  // another widget runs the comparison here but leaves this body alone.
  reactive::create_effect([options, layout, id = item.id] {
    Options next = layout.with([&](const std::vector<logic::layout::WidgetPref>& list) {
      return logic::widget_options_of(list, id);
    });
    if (!logic::same_options(options.get_untracked(), next)) options.set(std::move(next));
  });
  auto* body = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(body, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    st.height = app::theme::Length::percent(100);
    return st;
  });
  // Only cards built before the first width get a gate; for later ones this stays empty and the
  // body is built at once.
  std::optional<reactive::Signal<bool>> held;
  if (first_width_pending_) {
    held = reactive::create_signal(false);
    held_.emplace_back(item.id, *held);
  }
  // The body depends on the options and the gate alone. Rendering runs untracked, so signals read
  // while the content is being built do not tear the whole body down when they change. A closed
  // gate yields an empty view, and opening it runs this builder again.
  toolkit::dyn_child(body, [this, options, item, held]() -> QWidget* {
    options.track();
    if (held && !held->get()) return new toolkit::View;
    return reactive::untrack(
        [&] { return render_widget(ctx_, widget_of(ctx_.state, item), item.customizing); });
  });
  card->add(body);

  if (item.customizing) {
    auto* remove = label(logic::kRemoveLabel, logic::remove_corner_button_style);
    remove->setObjectName(QStringLiteral("overview-remove"));
    // pointer() looks for this property and leaves such presses to the control, so pressing it
    // does not begin a drag.
    remove->setProperty(kRemoveControl, true);
    remove->set_alignment(Qt::AlignCenter);
    // The reference s is captured by value, so the handler owns its copy of the state. The removal
    // edits the layout, and the card goes away through the item list rather than by a call from
    // here.
    remove->set_on_click([s, id = item.id] {
      logic::ops::remove_widget(s, id);
      return toolkit::EventFlow::Stop;
    });
    card->add(remove);
  }

  toolkit::bind(card, [state = state_, placements = placements_, id = item.id, emphasis = item.customizing] {
    StyleRecord st = app::sortable::item_style(*state, id, placements, emphasis);
    // The grid places the card itself; only its look is the record's.
    st.grid_column.reset();
    st.grid_row.reset();
    st.translate_x.reset();
    st.translate_y.reset();
    st.scale.reset();
    st.z_index.reset();
    // place() paints the shadow on the lift layer, so leaving it in this record as well would draw
    // it twice.
    st.shadow.reset();
    st.width.reset();
    st.height.reset();
    return st;
  });

  // The slot is an empty rectangle until place() first fills it. The record and its SlotRect share
  // this one object.
  auto slot = std::make_shared<QRect>();
  Card entry{card, slot, std::make_shared<SlotRect>(this, slot), item};
  app::sortable::set_item_origin(*state_, item.id, entry.ref);
  // A newer card of the same widget keeps its record when this one goes after it.
  reactive::on_cleanup([cards = cards_, views = views_, id = item.id, ref = entry.ref] {
    app::sortable::unregister_item(*views, id, ref);
    if (auto it = cards->find(id); it != cards->end() && it->second.ref == ref) cards->erase(it);
  });
  cards_->insert_or_assign(item.id, std::move(entry));
  // This comes after the body and the remove control are added, so both are covered; children that
  // arrive later are caught by eventFilter.
  watch(card);
  return card;
}

// Filters each descendant as well, since a mouse event goes to the innermost widget first.
// Watching a widget twice does no harm: Qt moves an installed filter to the front instead of
// calling it twice.
void WidgetGrid::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

// Climbs to the nearest widget named as a card and matches it by pointer, not by id. A card whose
// record was replaced by a newer one for the same widget therefore has no owner entry and gives
// null.
const WidgetGrid::Card* WidgetGrid::owner_of(QObject* watched) const {
  for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    if (w->objectName() != QLatin1String("overview-card")) continue;
    for (const auto& [id, card] : *cards_)
      if (card.view == w) return &card;
    return nullptr;
  }
  return nullptr;
}

// Moves every card to its slot plus its current offset, then settles stacking and the grid's
// height. What should make the calling effect run again has to be read before the untrack block.
// Reads inside that block subscribe to nothing, and callers that want a single pass wrap the whole
// call in untrack.
void WidgetGrid::place() {
  const auto cells = placements_.get();
  const double w = width_.get();
  const std::optional<std::string> dragging = state_->dragging_id.get();
  std::vector<std::pair<std::string, logic::layout::WidgetPlacement>> order(cells.begin(), cells.end());
  std::vector<StyleRecord> offsets;
  offsets.reserve(order.size());
  // Offsets are stored in the same order as the cells, so offsets[i] belongs to order[i] in the
  // loop below.
  for (const auto& [id, _] : order) offsets.push_back(app::sortable::item_offset({}, *state_, id));
  const StyleRecord ph = app::sortable::placeholder_style(*state_);
  reactive::untrack([&] {
    int bottom = 0;
    toolkit::View* raised = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
      const auto it = cards_->find(order[i].first);
      if (it == cards_->end() || !it->second.view) continue;
      toolkit::View* view = it->second.view;
      const QRect slot = to_qrect(app::sortable::overview_cell_rect(order[i].second, w));
      *it->second.slot = slot;
      // QRect::bottom() is the last row inside the rectangle, hence the added one: a slot at y =
      // 200 with height 180 has bottom() 379 and ends at 380.
      bottom = std::max(bottom, slot.bottom() + 1);
      const StyleRecord& o = offsets[i];
      const QPoint at = slot.topLeft() + QPoint(int(std::lround(o.translate_x.value_or(0))),
                                                int(std::lround(o.translate_y.value_or(0))));
      // Without a lift layer the dragged card stays a child of the grid and is only raised.
      const bool lift = dragging == order[i].first && lift_layer_;
      QWidget* parent = lift ? lift_layer_.data() : this;
      // Reparenting happens only when the card enters or leaves the layer. Changing the parent
      // hides a widget, so it has to be shown again.
      if (view->parentWidget() != parent) {
        view->setParent(parent);
        view->show();
      }
      // The pointer is cleared only when the lifted card itself is back in the grid; passes over
      // other cards leave it as it is.
      lifted_ = lift ? view : (lifted_ == view ? nullptr : lifted_.data());
      // The target point is in grid coordinates, while a lifted card's parent has its own origin,
      // so the point goes through global coordinates.
      view->setGeometry(QRect(lift ? parent->mapFromGlobal(mapToGlobal(at)) : at, slot.size()));
      StyleRecord shadow;
      shadow.shadow = o.shadow;
      // The layer is set for each card on each pass, so once the offset carries no shadow an empty
      // record replaces the earlier one.
      view->set_layer(kLiftLayer, shadow);
      if (o.z_index || dragging == order[i].first) raised = view;
    }
    const bool shown = ph.display != app::theme::Display::None;
    if (shown) placeholder_->set_layer(0, ph);
    placeholder_->setVisible(shown);
    // The order gives the stacking: the placeholder goes above the resting cards, then the moving
    // card above the placeholder.
    if (shown) placeholder_->raise();
    if (raised) raised->raise();
    // While a card is lifted the grid keeps room for the lowest slot it may take.
    if (state_->drag && state_->drag->active)
      bottom = std::max(bottom, int(std::lround(logic::slots_bottom(state_->drag->slot_rects))));
    // updateGeometry makes the parent layout ask for sizeHint again, so it is called only when the
    // height has really changed.
    if (bottom != extent_) {
      extent_ = bottom;
      updateGeometry();
    }
    // The first passes can run with a width of 0, where no slot has a meaningful position, so the
    // gates wait for a real width.
    if (first_width_pending_ && w > 0) release_held(w);
  });
}

// Finds the nearest ancestor that is a scroll area's viewport and measures from the grid's top to
// its lower edge. A viewport 700 high with the grid starting 120 below its top gives 580. With no
// such ancestor the result is infinity, which puts every slot on the first screen.
double WidgetGrid::screen_bottom() const {
  for (const QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (!area || area->viewport() != p) continue;
    // Not laid out yet: nothing tells what the first screen is, so all of it is.
    if (p->height() <= 0) break;
    return p->height() - mapTo(p, QPoint(0, 0)).y();
  }
  return std::numeric_limits<double>::infinity();
}

void WidgetGrid::release_held(double w) {
  // Cleared before any gate opens: setting gates can build bodies and lead back into place(),
  // which must not start a second release. Cards built from here on get no gate.
  first_width_pending_ = false;
  const auto cells = placements_.get_untracked();
  const double bottom = screen_bottom();
  toolkit::ReachGates later;
  later.owner = this;
  // A card's body reads a few derivations whose answers build its lists: three such cards
  // opened together held the window longer than the first screen's build.
  later.one_at_a_time = true;
  reactive::batch([&] {
    for (const auto& [id, gate] : held_) {
      // A gate dies with its card's scope, so a card removed before the first width is skipped.
      if (!gate.is_alive()) continue;
      const auto cell = cells.find(id);
      toolkit::View* view = card(id);
      // A card without a cell or a view has no position to wait for, so its gate opens now like
      // those on the first screen.
      if (cell == cells.end() || !view || logic::slot_starts_above(cell->second, w, bottom)) {
        gate.set(true);
        continue;
      }
      // The gate and its view are pushed together, so both lists match by index.
      later.open.push_back(gate);
      later.places->emplace_back(view);
    }
  });
  held_.clear();
  if (!later.open.empty()) toolkit::open_after_paint(later);
}

// The width hint is zero because the width comes from the parent; only the height follows from the
// cards.
QSize WidgetGrid::sizeHint() const { return QSize(0, extent_); }

void WidgetGrid::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  const double w = width();
  // The difference is taken against the stored width, not the previous size. From 1180, a resize
  // to 1181 is ignored, and a further one to 1182 is written because it is 2 away from the stored
  // value.
  if (std::abs(w - width_.get_untracked()) > 1) width_.set(w);
}

app::Point WidgetGrid::to_grid(const QPointF& global) const {
  const QPointF p = mapFromGlobal(global);
  return {p.x(), p.y()};
}

// Returns true when the event is used up and must not reach the widget. A null card means the
// event came to the grid itself, which can continue or end a drag but not start one.
bool WidgetGrid::pointer(QMouseEvent* event, const Card* card, QObject* watched) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (!card) return false;
      if (event->button() == Qt::RightButton) {
        if (menus_.widget)
          menus_.widget(ctx_, card->item.id, toolkit::window_point(*this, *event), width_.get_untracked());
        // A secondary press on a card is consumed even when no menu is set.
        return true;
      }
      if (event->button() != Qt::LeftButton || flagged_upto(watched, kRemoveControl, card->view) ||
          flagged_upto(watched, kNoDragProperty, card->view) || !card->view)
        return false;
      const bool allowed = card->item.customizing || flagged_upto(watched, kDragHandle, card->view);
      // Remembered only when a drag may follow, because end_lift() later has to give this widget
      // the release it missed.
      if (allowed) press_target_ = qobject_cast<QWidget*>(watched);
      // The press in the card and both origins in window coordinates, as the engine takes them.
      const QPointF in_card = card->view->mapFromGlobal(event->globalPosition());
      const QPoint card_at = card->view->mapTo(window(), QPoint(0, 0));
      const QPoint grid_at = mapTo(window(), QPoint(0, 0));
      (void)app::sortable::begin_drag_on_pointer_down(
          *state_, card->item.id, allowed,
          {app::components::PointerPhase::Down, app::components::PointerButton::Primary, in_card.x(),
           in_card.y()},
          app::Point{double(card_at.x()), double(card_at.y())},
          app::Point{double(grid_at.x()), double(grid_at.y())});
      // The press still goes on to the widget, so buttons and links in the card keep working; only
      // later movement can turn it into a drag.
      return false;
    }
    case QEvent::MouseMove: {
      if (!state_->drag) return false;
      // The widget that took the press keeps the pointer until the release, also while its
      // card is lifted into the layer above the grid.
      return app::sortable::on_pointer_move(*state_, to_grid(event->globalPosition())).flow ==
             app::sortable::EventFlow::Stop;
    }
    case QEvent::MouseButtonRelease: {
      if (event->button() != Qt::LeftButton || !state_->drag) return false;
      if (!state_->dragging_id.get_untracked()) {
        // A click without a lift: the pending press is forgotten.
        app::sortable::release_press_on_pointer_up(*state_);
        return false;
      }
      // The engine ends the drag first, so that the placing in end_lift() already sees the
      // finished state.
      const bool stop = app::sortable::on_pointer_up(*state_) == app::sortable::EventFlow::Stop;
      end_lift();
      return stop;
    }
    default: return false;
  }
}

void WidgetGrid::end_lift() {
  // The widget that took the press still needs a release to leave its pressed look: one
  // outside its bounds, so it is not a click.
  if (QWidget* target = press_target_) {
    // Cleared before the event is sent, so a nested call finds no target and does not send a
    // second release.
    press_target_ = nullptr;
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    // With the filter in place the made-up release would come straight back into pointer(), so it
    // is taken off for this one event.
    target->removeEventFilter(this);
    QCoreApplication::sendEvent(target, &away);
    target->installEventFilter(this);
  }
  // Places the cards at once, outside the effect, so the dropped card returns from the lift layer
  // without waiting for a signal.
  reactive::untrack([&] { place(); });
}

bool WidgetGrid::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::ChildAdded) {
    // Bodies rebuilt for new options bring new widgets: their presses must reach the grid.
    auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
    // watch() also covers the child's own descendants, so a subtree added in one piece is filtered
    // as a whole.
    if (child && owner_of(watched)) watch(child);
    return View::eventFilter(watched, event);
  }
  // Other event types leave here, before the walk up the parents and the search through the cards.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return View::eventFilter(watched, event);
  const Card* card = owner_of(watched);
  if (!card) return View::eventFilter(watched, event);
  return pointer(static_cast<QMouseEvent*>(event), card, watched);
}

void WidgetGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!pointer(event, nullptr, this)) View::mouseMoveEvent(event);
}

void WidgetGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (!pointer(event, nullptr, this)) View::mouseReleaseEvent(event);
}

void WidgetGrid::leaveEvent(QEvent* event) {
  View::leaveEvent(event);
  // A press that has not yet become a drag is dropped when the pointer leaves the grid.
  app::sortable::release_press_on_leave(*state_);
}

toolkit::View* widget_grid(const logic::OverviewCtx& ctx, const logic::PageMenus& menus, WidgetGrid** grid) {
  auto* column = new toolkit::View(toolkit::Axis::Column);
  column->setObjectName(QStringLiteral("overview-grid-column"));
  toolkit::bind(column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  auto* cards = new WidgetGrid(ctx, menus);
  auto* slot = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(slot, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  // The flag and its effect are created in the slot's scope and so belong to it. none_of is true
  // for an empty list, so a layout with no widgets at all counts as empty too.
  const auto empty = slot->scope().run([&] {
    auto flag = reactive::create_signal(false);
    reactive::create_effect([flag, layout = ctx.state.layout.overview_layout] {
      const bool now = layout.with([](const std::vector<logic::layout::WidgetPref>& list) {
        return std::none_of(list.begin(), list.end(), [](const auto& w) { return w.visible; });
      });
      // Hiding one of two visible widgets leaves the flag false, so the slot is not rebuilt;
      // hiding the second one sets it.
      if (flag.get_untracked() != now) flag.set(now);
    });
    return flag;
  });
  toolkit::dyn_child(slot, [empty, ctx, menus]() -> QWidget* {
    if (!empty.get()) return new toolkit::View;
    auto* box = new toolkit::PressBox(toolkit::Axis::Row, [ctx, menus](QWidget& self, QMouseEvent* e) {
      // Returning false leaves other buttons unhandled here; only a secondary press is consumed,
      // with or without a background menu.
      if (e->button() != Qt::RightButton) return false;
      if (menus.background)
        reactive::untrack([&] { menus.background(ctx, toolkit::window_point(self, *e)); });
      return true;
    });
    box->setObjectName(QStringLiteral("overview-empty"));
    toolkit::bind(box, logic::empty_grid_box_style);
    box->add(label(logic::kEmptyGridMessage, logic::empty_grid_label_style));
    return box;
  });
  column->add(slot);
  column->add(cards);
  // The out pointer is optional, so a caller that does not need the grid may pass null.
  if (grid) *grid = cards;
  return column;
}

}  // namespace vek::app::ui::overview_grid
