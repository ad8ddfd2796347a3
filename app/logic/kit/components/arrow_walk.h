#pragma once
// Where an arrow key goes among the items of a group laid out in lines (a list's rows, a
// wrapping grid of cards): Left and Right to the item before or after in reading order (line
// by line, each line from the left); Up and Down to the nearest item on the line above or
// below, the one closest across. None at an edge.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/logic/kit/geometry.h"

namespace vek::app::components {

enum class ArrowStep : uint8_t { Left, Right, Up, Down };

// `items` in any order, in one coordinate space; an item shares a line with the items it
// overlaps vertically.
std::optional<size_t> arrow_target(const std::vector<Rect>& items, size_t from, ArrowStep step);

}  // namespace vek::app::components
