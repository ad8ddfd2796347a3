#pragma once
// Moving a chart workspace's pane selection with the arrow keys: the pane next to the
// current one in the layout, and the selection after the move.

#include <cstddef>
#include <optional>

#include "app/logic/kit/state/pane_selection.h"
#include "core/chart/workspace.h"
#include "core/keymap/keymap.h"

namespace vek::app::charts {

// The pane next to `pane` in that direction of the workspace's layout (the layout's own
// neighbour rule); none at the layout's edge and for a pane the layout lacks.
std::optional<size_t> pane_neighbor(core::LayoutPreset layout, size_t pane,
                                    core::keymap::PaneDirection direction);

// The selection after moving from its primary pane: the neighbour alone as the primary, or
// with `extend` the same primary with the neighbour toggled in or out (the last pane is never
// removed). None when there is no neighbour (the selection stays). No selection counts as
// pane 0.
std::optional<state::PaneSelection> move_pane_selection(core::LayoutPreset layout,
                                                        const std::optional<state::PaneSelection>& selection,
                                                        core::keymap::PaneDirection direction, bool extend);

}  // namespace vek::app::charts
