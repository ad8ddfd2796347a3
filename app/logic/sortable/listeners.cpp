/*
 * Feeds pointer events into the drag held in SortableState and tells the caller whether to pass
 * each event on. A press that has not become a drag lets events through; once drag_move reports a
 * start, moves and the final release are stopped.
 */
#include "app/logic/sortable/listeners.h"

namespace vek::app::sortable {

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
  // Read before end_drag, so the answer describes the drag this release ends.
  const bool dragging = state.dragging_id.get_untracked().has_value();
  end_drag(state);
  return dragging ? EventFlow::Stop : EventFlow::Continue;
}

EventFlow release_press_on_leave(SortableState& state) {
  if (state.drag && !state.drag->active) state.drag.reset();
  return EventFlow::Continue;
}

EventFlow release_press_on_pointer_up(SortableState& state) {
  if (!state.dragging_id.get_untracked()) return release_press_on_leave(state);
  return EventFlow::Continue;
}

}  // namespace vek::app::sortable
