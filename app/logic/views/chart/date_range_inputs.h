#pragma once
// The calendar days a chart's time range covers, and the time window a pane shows for it.

#include <cstdint>
#include <optional>
#include <utility>

#include "app/logic/state/portfolio_snapshot.h"
#include "core/chart/time_range.h"

namespace vek::app::date_range_inputs {

// First and last day of the range as of `today`: presets count back from today (calendar
// months keep the day, clamped to the month's end) and end today; All has no start;
// Custom gives its own dates.
std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range,
                                                                  core::Date today);
// The same as of the local today.
std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range);

// Unix seconds, both ends included.
struct SecondsWindow {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const SecondsWindow&, const SecondsWindow&) = default;
};

// A range with days: from 00:00:00 UTC of its first day to 23:59:59 UTC of its last. All:
// the explicit window when there is one, else the first and last bar ((0, 0) without bars).
SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window, core::Date today);
SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window);

}  // namespace vek::app::date_range_inputs
