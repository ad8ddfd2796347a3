#include "core/chart/layout.h"

namespace vek::core {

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

}  // namespace vek::core
