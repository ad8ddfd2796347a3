/*
 * Describes the fixed pane layouts twice: placements gives each pane's grid cell, and neighbor
 * gives the pane reached by a step in one direction. Both number panes in the same order, so a
 * change to one preset must be made in both.
 */
#include "core/chart/layout.h"

#include <span>

namespace vek::core {

// Each cell reads row, column, row span, column span. In Three, {0, 0, 2, 1} is the left pane
// covering both rows of column 0.
std::vector<PaneLayout> placements(LayoutPreset preset) {
  switch (preset) {
    case LayoutPreset::Single: return {{0, 0, 1, 1}};
    case LayoutPreset::TwoHorizontal: return {{0, 0, 1, 1}, {0, 1, 1, 1}};
    case LayoutPreset::TwoVertical: return {{0, 0, 1, 1}, {1, 0, 1, 1}};
    case LayoutPreset::Three: return {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    case LayoutPreset::TwoByTwo: return {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};
  }
  return {{0, 0, 1, 1}};
}

std::optional<size_t> neighbor(LayoutPreset preset, size_t pane, PaneDirection direction) {
  using D = PaneDirection;
  constexpr int kNone = -1;
  // Up, down, left, right for each pane.
  struct Row {
    int up, down, left, right;
  };
  static constexpr Row kSingle[] = {{kNone, kNone, kNone, kNone}};
  static constexpr Row kTwoHorizontal[] = {{kNone, kNone, kNone, 1}, {kNone, kNone, 0, kNone}};
  static constexpr Row kTwoVertical[] = {{kNone, 1, kNone, kNone}, {0, kNone, kNone, kNone}};
  // Going right from the tall pane picks the upper right pane, 1; pane 2 is reached from there by
  // going down. Left from either returns to 0.
  static constexpr Row kThree[] = {{kNone, kNone, kNone, 1}, {kNone, 2, 0, kNone}, {1, kNone, 0, kNone}};
  static constexpr Row kTwoByTwo[] = {
      {kNone, 2, kNone, 1}, {kNone, 3, 0, kNone}, {0, kNone, kNone, 3}, {1, kNone, 2, kNone}};
  std::span<const Row> rows;
  switch (preset) {
    case LayoutPreset::Single: rows = kSingle; break;
    case LayoutPreset::TwoHorizontal: rows = kTwoHorizontal; break;
    case LayoutPreset::TwoVertical: rows = kTwoVertical; break;
    case LayoutPreset::Three: rows = kThree; break;
    case LayoutPreset::TwoByTwo: rows = kTwoByTwo; break;
  }
  // A preset outside the enum leaves `rows` empty, so this test also covers that case.
  if (pane >= rows.size()) return std::nullopt;
  const Row& r = rows[pane];
  int to = kNone;
  switch (direction) {
    case D::Up: to = r.up; break;
    case D::Down: to = r.down; break;
    case D::Left: to = r.left; break;
    case D::Right: to = r.right; break;
  }
  if (to == kNone) return std::nullopt;
  return static_cast<size_t>(to);
}

}  // namespace vek::core
