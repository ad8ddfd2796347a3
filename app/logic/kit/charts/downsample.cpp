/*
 * Picks points in one forward pass, each choice depending on the pick before it and on the mean of
 * the bucket after it. Both ends of the input are kept outside the buckets.
 */
#include "app/logic/kit/charts/downsample.h"

#include <algorithm>
#include <cmath>

namespace vek::app::charts::downsample {

std::vector<Point> lttb(std::span<const Point> pts, size_t n) {
  const size_t len = pts.size();
  if (n >= len || n <= 2) return {pts.begin(), pts.end()};
  std::vector<Point> out;
  out.reserve(n);
  out.push_back(pts.front());
  Point a = pts.front();
  // Points per bucket, ends excluded. With 10 points and n = 4 it is 4, so the buckets are indices
  // 1 to 4 and 5 to 8, and the last one looks ahead to index 9 alone.
  const double every = static_cast<double>(len - 2) / static_cast<double>(n - 2);
  auto bucket_edge = [&](size_t i) {
    return std::min(static_cast<size_t>(std::floor(static_cast<double>(i) * every)) + 1, len);
  };
  for (size_t i = 0; i + 2 < n; ++i) {
    const size_t next_begin = bucket_edge(i + 1);
    const size_t next_end = bucket_edge(i + 2);
    Point c = pts.back();
    if (next_end > next_begin) {
      double sx = 0;
      double sy = 0;
      for (size_t k = next_begin; k < next_end; ++k) {
        sx += pts[k].x;
        sy += pts[k].y;
      }
      const double count = static_cast<double>(next_end - next_begin);
      c = {sx / count, sy / count};
    }
    const size_t begin = bucket_edge(i);
    const size_t end = std::max(bucket_edge(i + 1), begin + 1);
    // Stays the bucket's first point when no area is a number, so the output still has n points.
    size_t best = begin;
    double best_area = std::nan("");
    for (size_t k = begin; k < end && k < len; ++k) {
      const Point& p = pts[k];
      // Twice the triangle's area; leaving out the half does not change which is largest.
      const double area = std::abs((a.x - c.x) * (p.y - a.y) - (c.y - a.y) * (a.x - p.x));
      // NaN never wins; the first comparable area does.
      if (std::isnan(area)) continue;
      if (std::isnan(best_area) || area > best_area) {
        best_area = area;
        best = k;
      }
    }
    out.push_back(pts[best]);
    a = pts[best];
  }
  out.push_back(pts.back());
  return out;
}

}  // namespace vek::app::charts::downsample
