#pragma once
// Points and rectangles of the sortable grids, in logical pixels.

namespace vek::app::sortable {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Min corner first: x0 <= x1 and y0 <= y1.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

Point operator+(Point a, Point b);
Point operator-(Point a, Point b);
Point operator*(Point a, double k);
double length(Point p);

Point min_corner(const Rect& r);
Point centre(const Rect& r);
double width(const Rect& r);
double height(const Rect& r);

// The rectangle of a view at `position` with `size`; a negative size still gives an
// ordered rectangle.
Rect view_rect(Point position, Point size);

}  // namespace vek::app::sortable
