/*
 * Maps a series of values to pixel positions for a line, and closes that line into a polygon for
 * the fill. The polygon is built from the line's finished points, so both share the same edge.
 */
#include "app/logic/kit/components/sparkline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek::app::components {

bool sparkline_drawable(size_t count, double width, double height) {
  return count >= 2 && width > 0 && height > 0;
}

std::vector<Point> sparkline_points(std::span<const Point> series, double width, double height) {
  const size_t n = series.size();
  if (n < 2) return {};
  double lo = series[0].y, hi = series[0].y;
  for (const Point& p : series) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  const double range = hi - lo;
  // A box under 2 px wide gives zero here instead of a negative span that would mirror the line.
  const double iw = std::max(width - 2, 0.0);
  const double ih = std::max(height - 2, 0.0);
  // A flat series takes its own path because its range would be a zero or near-zero divisor below.
  const bool flat = range <= std::numeric_limits<double>::epsilon();
  std::vector<Point> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = 1 + iw * static_cast<double>(i) / static_cast<double>(n - 1);
    // Screen y grows downward, hence the 1 minus. Values 2, 4, 3 in a 12 × 12 box land at (1, 11),
    // (6, 1) and (11, 6).
    const double y = flat ? 1 + ih / 2 : 1 + ih * (1 - (series[i].y - lo) / range);
    out.push_back({x, y});
  }
  return out;
}

std::vector<Point> area_line_points(std::span<const Point> series, double width, double height) {
  return sparkline_points(series, width - 2, height);
}

std::vector<Point> area_fill_polygon(std::span<const Point> line, double height) {
  if (line.empty()) return {};
  std::vector<Point> out(line.begin(), line.end());
  out.push_back({line.back().x, height});
  out.push_back({line.front().x, height});
  return out;
}

bool spark_size_changed(double old_width, double old_height, double width, double height) {
  return std::abs(old_width - width) > 0.5 || std::abs(old_height - height) > 0.5;
}

}  // namespace vek::app::components
