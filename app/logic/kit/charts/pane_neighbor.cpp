#include "app/logic/kit/charts/pane_neighbor.h"

#include "core/chart/layout.h"

namespace vek::app::charts {

std::optional<size_t> pane_neighbor(core::LayoutPreset layout, size_t pane,
                                    core::keymap::PaneDirection direction) {
  // The two direction enums list Up, Down, Left, Right alike.
  return core::neighbor(layout, pane, static_cast<core::PaneDirection>(direction));
}

std::optional<state::PaneSelection> move_pane_selection(core::LayoutPreset layout,
                                                        const std::optional<state::PaneSelection>& selection,
                                                        core::keymap::PaneDirection direction, bool extend) {
  const state::PaneSelection from = selection.value_or(state::single_pane(0));
  const std::optional<size_t> to = pane_neighbor(layout, from.primary, direction);
  if (!to) return std::nullopt;
  if (!extend) return state::single_pane(*to);
  // Extending keeps the primary pane and toggles the neighbour; the last pane stays.
  state::PaneSelection out = from;
  if (!out.selected.erase(*to)) out.selected.insert(*to);
  if (out.selected.empty()) out.selected.insert(*to);
  return out;
}

}  // namespace vek::app::charts
