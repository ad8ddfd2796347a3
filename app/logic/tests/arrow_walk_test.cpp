/*
 * Checks arrow_target, which picks the item an arrow key leads to, over a wrapping grid and a
 * plain list. One table holds the cases as a start index, a step and the index expected, or no
 * index when the walk has nowhere to go.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/arrow_walk.h"

namespace vek::app::components {
namespace {

// A wrapping grid of six cards, three to a line, and a list of three rows; the items given
// out of order, as a window's children come.
TEST(ArrowWalk, ArrowsGoAlongTheLinesAndAcrossThem) {
  const std::vector<Rect> grid = {
      {0, 60, 100, 110},   {110, 0, 210, 50}, {0, 0, 100, 50},
      {110, 60, 230, 110}, {220, 0, 320, 50}, {240, 60, 330, 110},
  };
  const std::vector<Rect> list = {{0, 30, 300, 60}, {0, 0, 300, 30}, {0, 60, 300, 90}};
  struct Case {
    const char* what;
    const std::vector<Rect>* items;
    size_t from;
    ArrowStep step;
    std::optional<size_t> to;
  };
  // Down from 4 (220 to 320 across) could meet 3 (110 to 230) or 5 (240 to 330); the overlap is 10
  // against 80, so 5 is expected.
  const Case cases[] = {
      {"right along the line", &grid, 2, ArrowStep::Right, 1},
      {"right from a line's end to the next line", &grid, 4, ArrowStep::Right, 0},
      {"left from a line's start to the line above", &grid, 0, ArrowStep::Left, 4},
      {"left from the first", &grid, 2, ArrowStep::Left, std::nullopt},
      {"right from the last", &grid, 5, ArrowStep::Right, std::nullopt},
      {"down to the card below", &grid, 1, ArrowStep::Down, 3},
      {"down to the nearest across", &grid, 4, ArrowStep::Down, 5},
      {"up to the card above", &grid, 3, ArrowStep::Up, 1},
      {"down from the last line", &grid, 0, ArrowStep::Down, std::nullopt},
      {"up from the first line", &grid, 2, ArrowStep::Up, std::nullopt},
      {"down a list", &list, 1, ArrowStep::Down, 0},
      {"right down a list", &list, 0, ArrowStep::Right, 2},
      {"up a list", &list, 2, ArrowStep::Up, 0},
      {"from nothing", &list, 7, ArrowStep::Down, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(arrow_target(*c.items, c.from, c.step), c.to);
  }
}

}  // namespace
}  // namespace vek::app::components
