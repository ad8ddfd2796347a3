/*
 * Answers an arrow key by sorting the rectangles into visual lines, finding the starting item's
 * line and place in it, then stepping along that line or to a neighbouring one. The lines are
 * rebuilt from the rectangles at each call and nothing is kept between calls.
 */
#include "app/logic/kit/components/arrow_walk.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vek::app::components {

namespace {
// The items line by line, top to bottom, each line from the left.
std::vector<std::vector<size_t>> lines_of(const std::vector<Rect>& items) {
  // Indices are sorted rather than rectangles, so the answer refers to the caller's vector
  // whatever its order.
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].y0 < items[b].y0; });
  std::vector<std::vector<size_t>> lines;
  double bottom = 0;
  for (size_t i : order) {
    // A new line once an item starts at or below the bottom of everything on the line.
    if (lines.empty() || items[i].y0 >= bottom) {
      lines.emplace_back();
      bottom = items[i].y1;
    } else {
      // Items from 0 to 10, 5 to 20 and 15 to 30 form one line: the second lowers the bottom to
      // 20, and 15 is above that.
      bottom = std::max(bottom, items[i].y1);
    }
    lines.back().push_back(i);
  }
  for (std::vector<size_t>& line : lines)
    std::stable_sort(line.begin(), line.end(), [&](size_t a, size_t b) { return items[a].x0 < items[b].x0; });
  return lines;
}

double centre_x(const Rect& r) { return (r.x0 + r.x1) / 2; }
}  // namespace

std::optional<size_t> arrow_target(const std::vector<Rect>& items, size_t from, ArrowStep step) {
  // Also covers an empty group; past this point `from` is on exactly one line.
  if (from >= items.size()) return std::nullopt;
  const std::vector<std::vector<size_t>> lines = lines_of(items);
  size_t line = 0, at = 0;
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t k = 0; k < lines[l].size(); ++k)
      if (lines[l][k] == from) line = l, at = k;
  switch (step) {
    case ArrowStep::Right:
      if (at + 1 < lines[line].size()) return lines[line][at + 1];
      if (line + 1 < lines.size()) return lines[line + 1].front();
      return std::nullopt;
    case ArrowStep::Left:
      if (at > 0) return lines[line][at - 1];
      if (line > 0) return lines[line - 1].back();
      return std::nullopt;
    case ArrowStep::Up:
    case ArrowStep::Down: {
      const bool down = step == ArrowStep::Down;
      if (down ? line + 1 >= lines.size() : line == 0) return std::nullopt;
      const std::vector<size_t>& next = lines[down ? line + 1 : line - 1];
      const double x = centre_x(items[from]);
      // No line is empty, so there is an element to dereference. At equal distance the item
      // further left wins, as the first minimum is returned.
      return *std::min_element(next.begin(), next.end(), [&](size_t a, size_t b) {
        return std::abs(centre_x(items[a]) - x) < std::abs(centre_x(items[b]) - x);
      });
    }
  }
  return std::nullopt;
}

}  // namespace vek::app::components
