/*
 * Cuts a series to a time range by index, then rebases, measures and thins a copy of that slice in
 * this order, so the source points stay as they were. The end of a custom range is found by binary
 * search, which needs the points sorted by x. Bounds are in the units of the returned points,
 * percent when rebased.
 */
#include "app/logic/kit/charts/frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/logic/kit/charts/downsample.h"

namespace vek::app::charts::frame {

SeriesFrame frame_for_range(std::span<const Point> pts, const core::TimeRange& range, bool rebase_to_percent,
                            uint32_t budget, std::atomic<uint64_t>& counter, core::Instant now) {
  SeriesFrame f;
  // Taken before the empty check below, so a frame without points uses up an id too.
  f.id = counter.fetch_add(1);
  auto count_before = [&](double x, bool inclusive) {
    auto it =
        inclusive
            ? std::upper_bound(pts.begin(), pts.end(), x, [](double v, const Point& p) { return v < p.x; })
            : std::lower_bound(pts.begin(), pts.end(), x, [](const Point& p, double v) { return p.x < v; });
    return static_cast<size_t>(it - pts.begin());
  };
  // From the point the range's figures open at, so a line rebased to percent reads them.
  size_t begin = core::time_range::opening_index(
      pts.size(), [&](size_t i) { return pts[i].x; }, core::time_range::start_time(range, now),
      core::time_range::opens_before(range, now));
  size_t end = pts.size();
  // A `to` of day 1 after the epoch gives 86400 + 86399 = 172799, and a point at that very second
  // is kept. The max keeps `end` from falling before `begin`, so a range that ends too early comes
  // out empty.
  if (core::time_range::is_custom(range)) {
    const auto days = std::chrono::sys_days(range.to).time_since_epoch().count();
    const double last_second = static_cast<double>(days) * 86400.0 + 86399.0;
    end = std::max(count_before(last_second, true), begin);
  }
  if (end <= begin) {
    // Returning here leaves the bounds at 0 rather than at the infinities set below.
    f.points = share_points({});
    return f;
  }
  PointList copy(pts.begin() + static_cast<std::ptrdiff_t>(begin),
                 pts.begin() + static_cast<std::ptrdiff_t>(end));
  if (rebase_to_percent) {
    const double y0 = copy.front().y;
    // With y0 = 50 a value of 55 becomes 10. A first value of 0 has no percent change, so the
    // whole line is set to 0.
    for (Point& p : copy) p.y = y0 == 0 ? 0.0 : (p.y / y0 - 1) * 100;
  }
  f.x_min = f.y_min = std::numeric_limits<double>::infinity();
  f.x_max = f.y_max = -std::numeric_limits<double>::infinity();
  for (const Point& p : copy) {
    if (!std::isnan(p.x)) {
      f.x_min = std::min(f.x_min, p.x);
      f.x_max = std::max(f.x_max, p.x);
    }
    if (!std::isnan(p.y)) {
      f.y_min = std::min(f.y_min, p.y);
      f.y_max = std::max(f.y_max, p.y);
    }
  }
  f.source_count = copy.size();
  // Widened to 64 bits so that 128 × b can't overflow. With a budget of 10, 1280 points stay as
  // they are and 1281 are thinned to 640.
  const uint64_t b = budget;
  if (copy.size() > 128 * b) copy = downsample::lttb(copy, static_cast<size_t>(64 * b));
  f.points = share_points(std::move(copy));
  return f;
}

}  // namespace vek::app::charts::frame
