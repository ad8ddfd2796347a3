#pragma once
// Pane layouts of a chart workspace and the grid cells each one places.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vek::core {

enum class LayoutPreset : uint8_t {
  Single,
  TwoHorizontal,  // two panes side by side
  TwoVertical,    // two panes one above the other
  Three,          // a tall left pane and two stacked right panes
  TwoByTwo,
};

// A pane's cell in the layout grid, counted from 0.
struct PaneLayout {
  uint32_t row = 0;
  uint32_t col = 0;
  uint32_t row_span = 1;
  uint32_t col_span = 1;
  friend bool operator==(const PaneLayout&, const PaneLayout&) = default;
};

// The cells of a preset, in pane order.
std::vector<PaneLayout> placements(LayoutPreset preset);

enum class PaneDirection : uint8_t { Up, Down, Left, Right };

// The pane next to `pane` in that direction, for moving the pane selection with the keys;
// none at the layout's edge (no wrap-around) and for a pane the layout does not have.
std::optional<size_t> neighbor(LayoutPreset preset, size_t pane, PaneDirection direction);

}  // namespace vek::core
