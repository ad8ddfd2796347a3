#pragma once
// The selected panes of one chart workspace: a non-empty set and, among it, the primary
// pane that single-pane commands act on. Indices are not checked against the pane count.

#include <cstddef>
#include <set>

namespace vek::app::state {

struct PaneSelection {
  size_t primary = 0;
  std::set<size_t> selected{0};  // never empty; holds `primary`
  friend bool operator==(const PaneSelection&, const PaneSelection&) = default;
};

// Only that pane, as the primary.
PaneSelection single_pane(size_t index);

// Adds the pane and makes it primary, or removes it; the last pane is never removed, and
// when the primary goes the smallest remaining pane takes its place.
void toggle_pane(PaneSelection& selection, size_t index);

}  // namespace vek::app::state
