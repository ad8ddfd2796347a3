#pragma once
// A series cut to a chart time range before a page hands it to a chart: optionally rebased
// to percent change from the range's first value, thinned when the range is long.

#include <atomic>
#include <cstdint>
#include <span>

#include "app/logic/kit/charts/line_chart.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"

namespace vek::app::charts::frame {

struct SeriesFrame {
  SharedPoints points;
  double y_min = 0;  // bounds of the range's points before thinning
  double y_max = 0;
  double x_min = 0;
  double x_max = 0;
  uint64_t source_count = 0;  // points of the range before thinning
  uint64_t id = 0;
};

// The points of `range` (a custom range includes the whole of its last day, UTC), from the
// one its figures open at (core::time_range::opening_index): the value standing at the close
// of its first day, else its first point inside it. More than
// 128 × `budget` points are thinned to 64 × `budget`. Each call takes the next id from
// `counter`; `now` anchors the ranges that count back from today.
SeriesFrame frame_for_range(std::span<const Point> points, const core::TimeRange& range,
                            bool rebase_to_percent, uint32_t budget, std::atomic<uint64_t>& counter,
                            core::Instant now);

}  // namespace vek::app::charts::frame
