#pragma once
// What the pointer listeners of a sortable grid do with each event: hand it to the drag
// state and say whether the event goes on to the views below.

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/kit/sortable/state.h"

namespace vek::app::sortable {

enum class EventFlow : uint8_t { Continue, Stop };

struct PointerMoveOutcome {
  EventFlow flow = EventFlow::Continue;
  bool capture_pointer = false;  // the drag just started: keep the pointer while it leaves
};

// A press on a card that may start a drag. Only a primary press on a card whose drag switch
// allows it counts; the pointer goes to the engine in the grid's coordinates: the card's
// window origin less the grid's (a grid without a view counts as 0, 0) plus the press
// inside the card. The event always goes on, so the card's other handlers still see it.
EventFlow begin_drag_on_pointer_down(SortableState& state, const std::string& id, bool allowed,
                                     const components::CardPointerEvent& event, Point card_origin,
                                     std::optional<Point> grid_origin);

// The drag-ordering view's effect: `order` reads what sets the cards' slots (the order, the
// grid's width), so it runs again whenever one changes and, while `enabled` holds, slides the
// cards from the slots they hold to their new ones (nothing while a drag is active). The
// first run only starts reading: the cards are where they belong. Create it before the
// effects that move the cards, so it still sees them in their old slots.
reactive::Effect reflow_on_order_change(std::shared_ptr<SortableState> state, std::function<void()> order,
                                        reactive::Signal<bool> enabled);

// Pointer move (container coordinates): a drag in progress stops the event; a drag that
// just started also captures the pointer.
PointerMoveOutcome on_pointer_move(SortableState& state, Point pointer);
// Pointer up: the drop. Stopped when a card was being dragged.
EventFlow on_pointer_up(SortableState& state);

// Pointer leave: a press that has not become a drag is forgotten, so coming back does not
// start one; a drag in progress is left alone.
EventFlow release_press_on_leave(SortableState& state);
// Pointer up of the hosts without their own drop: releases a pending press unless a card is
// being dragged, whose drop the grid's own handler completes.
EventFlow release_press_on_pointer_up(SortableState& state);

}  // namespace vek::app::sortable
