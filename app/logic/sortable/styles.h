#pragma once
// Styles that read a grid's drag state: each card's displacement and lift, the drop
// placeholder, and the performance page's metric card frame. Each reads the state's change
// counter, so it follows every drag step and animation frame.

#include <string>

#include "app/logic/sortable/state.h"
#include "app/logic/theme/style_record.h"

namespace vek::app::sortable {

// The card translated by its current offset (the pointer's movement while it is the
// dragged card); while lifted above 0.001 also scaled up to 3 %, raised to z-index 150 and
// given a shadow that grows with the lift.
theme::StyleRecord item_offset(theme::StyleRecord style, const SortableState& state, const std::string& id);

// The dragged card's future slot while a drag is active: a focus-coloured outline over a
// faint accent fill, moving with the placeholder's motion; not displayed otherwise.
theme::StyleRecord placeholder_style(const SortableState& state);

// The performance page's metric card: the focus border while it is dragged, then its offset
// and lift.
theme::StyleRecord metric_card_style(theme::StyleRecord style, const SortableState& state, const std::string& id);

// An active drag of this id.
bool is_dragged(const SortableState& state, const std::string& id);

}  // namespace vek::app::sortable
