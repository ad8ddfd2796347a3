/*
 * Translates pointer events into calls on the drag state and tells the caller whether the event
 * travels on. A press goes to begin_drag, moves to drag_move and a release to end_drag, while
 * presses that never became drags are dropped here directly.
 */
#include "app/logic/kit/sortable/listeners.h"

#include <utility>

namespace vek::app::sortable {

EventFlow begin_drag_on_pointer_down(SortableState& state, const std::string& id, bool allowed,
                                     const components::CardPointerEvent& event, Point card_origin,
                                     std::optional<Point> grid_origin) {
  using components::PointerButton;
  using components::PointerPhase;
  if (!allowed || event.phase != PointerPhase::Down || event.button != PointerButton::Primary)
    return EventFlow::Continue;
  const Point grid = grid_origin.value_or(Point{});
  // A card at (300, 200) in a grid at (100, 50), pressed at (10, 8) inside the card, gives (210,
  // 158).
  begin_drag(state, id, Point{card_origin.x - grid.x + event.x, card_origin.y - grid.y + event.y});
  return EventFlow::Continue;
}

reactive::Effect reflow_on_order_change(std::shared_ptr<SortableState> state, std::function<void()> order,
                                        reactive::Signal<bool> enabled) {
  // The effect holds the state weakly, so it does not keep a dropped grid alive.
  return reactive::create_effect([weak = std::weak_ptr<SortableState>(state), order = std::move(order),
                                  enabled, first = true]() mutable {
    // Both reads come before the first-run return and the enabled test, so every run, the first
    // included, subscribes to the order and the switch.
    if (order) order();
    const bool on = enabled.get();
    if (std::exchange(first, false)) return;
    // The reflow reads the cards' rectangles; those are not what this effect follows.
    if (const auto live = weak.lock(); live && on) reactive::untrack([&] { animate_reflow(*live); });
  });
}

PointerMoveOutcome on_pointer_move(SortableState& state, Point pointer) {
  switch (drag_move(state, pointer)) {
    case DragMove::Started: return {EventFlow::Stop, true};
    case DragMove::Continued: return {EventFlow::Stop, false};
    case DragMove::NoDrag:
    case DragMove::Press: break;
  }
  return {};
}

EventFlow on_pointer_up(SortableState& state) {
  // Read before end_drag, which clears dragging_id.
  const bool dragging = state.dragging_id.get_untracked().has_value();
  end_drag(state);
  return dragging ? EventFlow::Stop : EventFlow::Continue;
}

EventFlow release_press_on_leave(SortableState& state) {
  // An active drag must survive this, since only end_drag commits its order and sends the cards
  // home.
  if (state.drag && !state.drag->active) state.drag.reset();
  return EventFlow::Continue;
}

EventFlow release_press_on_pointer_up(SortableState& state) {
  if (!state.dragging_id.get_untracked()) return release_press_on_leave(state);
  return EventFlow::Continue;
}

}  // namespace vek::app::sortable
