#pragma once
// The time window of get_performance: the range an agent names, read with the chart's
// range labels, and the test every view applies to a dated point.

#include <cstdint>
#include <optional>
#include <string_view>

#include "agent/reply.h"
#include "agent/tools/params.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"

namespace vek::agent::tools {

// Absent: one year. A label is read with the chart's labels; "1mo", "3mo" and "6mo" (in
// any case, blanks around) are read as one, three and six months as well, because the
// agents' instructions offer them. A custom window is taken as sent, in either order.
AgentResult<vek::core::TimeRange> parse_range(const std::optional<RangeParam>& range);

// "1D", "5D", "1M", "3M", "6M", "YTD", "1Y", "3Y", "5Y", "MAX" or "Custom".
std::string_view range_label(const vek::core::TimeRange& range);

// Whole Unix seconds, both ends inclusive: a preset has no end, All no start, a custom
// window runs from 00:00:00 of its first day to 23:59:59 of its last.
struct PerfWindow {
  std::optional<int64_t> start;
  std::optional<int64_t> end;

  bool contains(int64_t unix_seconds) const;
  bool contains(vek::core::LocalDateTime t) const;
  bool contains(vek::core::Instant t) const;
};
PerfWindow window_of(const vek::core::TimeRange& range, vek::core::Instant now);

}  // namespace vek::agent::tools
