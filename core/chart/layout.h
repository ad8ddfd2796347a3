#pragma once
// Pane layouts of a chart workspace and the grid cells each one places.

#include <cstdint>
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

}  // namespace vek::core
