#pragma once
// Point and rectangle arithmetic of the sortable grids, in logical pixels.

#include "app/logic/kit/geometry.h"

namespace vek::app::sortable {

using app::Point;
using app::Rect;

double length(Point p);

Point min_corner(const Rect& r);
Point centre(const Rect& r);
double width(const Rect& r);
double height(const Rect& r);

// The rectangle of a view at `position` with `size`; a negative size still gives an
// ordered rectangle.
Rect view_rect(Point position, Point size);

}  // namespace vek::app::sortable
