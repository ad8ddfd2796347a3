/*
 * Keeps a pane selection that toggling never empties and whose primary is a selected pane.
 */
#include "app/logic/kit/state/pane_selection.h"

namespace vek::app::state {

PaneSelection single_pane(size_t index) { return PaneSelection{index, {index}}; }

void toggle_pane(PaneSelection& selection, size_t index) {
  auto it = selection.selected.find(index);
  if (it == selection.selected.end()) {
    selection.selected.insert(index);
    selection.primary = index;
    return;
  }
  if (selection.selected.size() == 1) return;
  selection.selected.erase(it);
  // Removing the primary hands the role to the set's first remaining pane.
  if (selection.primary == index) selection.primary = *selection.selected.begin();
}

}  // namespace vek::app::state
