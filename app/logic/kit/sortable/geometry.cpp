/*
 * Plain arithmetic on corner-based rectangles, where a width or height is simply the difference of
 * two edges.
 */
#include "app/logic/kit/sortable/geometry.h"

#include <algorithm>
#include <cmath>

namespace vek::app::sortable {

double length(Point p) { return std::hypot(p.x, p.y); }

Point min_corner(const Rect& r) { return {r.x0, r.y0}; }
Point centre(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
double width(const Rect& r) { return r.x1 - r.x0; }
double height(const Rect& r) { return r.y1 - r.y0; }

Rect view_rect(Point position, Point size) {
  const double x = position.x, y = position.y, w = size.x, h = size.y;
  // Taking min and max per axis keeps x0 <= x1: position 10 with size -4 gives 6 to 10.
  return {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

}  // namespace vek::app::sortable
