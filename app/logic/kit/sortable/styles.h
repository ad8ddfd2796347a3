#pragma once
// Styles that read a grid's drag state: each card's displacement and lift, the drop
// placeholder, the overview grid with its card frames and tiles, and the performance page's
// metric card frame. Each reads the state's change counter, so it follows every drag step
// and animation frame.

#include <map>
#include <string>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::sortable {

// The card translated by its current offset (the pointer's movement while it is the
// dragged card); while lifted above 0.001 also scaled up to 3 %, raised to z-index 150 and
// given a shadow that grows with the lift.
theme::StyleRecord item_offset(theme::StyleRecord style, const SortableState& state, const std::string& id);

// The dragged card's future slot while a drag is active: a focus-coloured outline over a
// faint accent fill, moving with the placeholder's motion; not displayed otherwise.
theme::StyleRecord placeholder_style(const SortableState& state);

// The overview's card frame, placed at its cell when the placement map has one (otherwise
// it flows into the next free cell). Emphasised cards take the strong border and the focus
// border on hover; the dragged card the focus border on the raised background.
theme::StyleRecord item_style(const SortableState& state, const std::string& id,
                              reactive::Signal<std::map<std::string, GridCell>> placements, bool emphasis);

// A compact tile inside the overview grid, on the theme's own primary background (no
// fallback chain); the pointing hand while `interactive` holds.
theme::StyleRecord grid_item_style(const SortableState& state, const std::string& id,
                                   reactive::Signal<bool> interactive);

// The performance page's metric card: the focus border while it is dragged, then its offset
// and lift.
theme::StyleRecord metric_card_style(theme::StyleRecord style, const SortableState& state,
                                     const std::string& id);

// An active drag of this id.
bool is_dragged(const SortableState& state, const std::string& id);

}  // namespace vek::app::sortable
