/*
 * Resolves an optional range parameter to a TimeRange, names it, and turns it into a window of
 * whole Unix seconds. A range goes from parse_range to window_of, and PerfWindow::contains then
 * tests times against the result. Bounds and tested times are floored to seconds so that they
 * compare on one scale.
 */
#include "agent/tools/perf_range.h"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "agent/log_text.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace perf_range_detail {

using vek::core::TimeRange;

// The month forms the agents' instructions name, which the chart's labels do not know.
constexpr std::array<std::pair<std::string_view, TimeRange::Kind>, 3> kMonthForms = {
    {{"1MO", TimeRange::Kind::Month1}, {"3MO", TimeRange::Kind::Month3}, {"6MO", TimeRange::Kind::Month6}}};

// Indexed by the numeric value of TimeRange::Kind, so this order must match the enum's.
constexpr std::array<std::string_view, 11> kLabels = {"1D", "5D", "1M", "3M",  "6M",    "YTD",
                                                      "1Y", "3Y", "5Y", "MAX", "Custom"};

// floor rounds toward minus infinity: half a second before the epoch gives -1, where duration_cast
// would give 0.
int64_t seconds_of(std::chrono::nanoseconds since_epoch) {
  return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
}

}  // namespace perf_range_detail
}  // namespace

AgentResult<vek::core::TimeRange> parse_range(const std::optional<RangeParam>& range) {
  using vek::core::TimeRange;
  if (!range) return TimeRange{TimeRange::Kind::Year1};
  if (!range->label) return TimeRange{TimeRange::Kind::Custom, range->from, range->to};
  if (auto parsed = vek::core::time_range::parse_label(*range->label)) return *parsed;
  // Reached only when parse_label finds nothing: " 3mo " becomes "3MO" and yields Month3.
  const std::string upper = vek::core::unicode::ascii_upper(vek::core::unicode::trim(*range->label));
  for (const auto& [form, kind] : perf_range_detail::kMonthForms)
    if (upper == form) return TimeRange{kind};
  return Err(AgentError::invalid_params("invalid range '" + log_text(*range->label) +
                                        "', expected one of 1d,5d,1m,3m,6m,ytd,1y,3y,5y,all or {from,to}"));
}

std::string_view range_label(const vek::core::TimeRange& range) {
  return perf_range_detail::kLabels[static_cast<size_t>(range.kind)];
}

// Both bounds are inclusive, and an unset one leaves that side open.
bool PerfWindow::contains(int64_t unix_seconds) const {
  if (start && unix_seconds < *start) return false;
  if (end && unix_seconds > *end) return false;
  return true;
}

bool PerfWindow::contains(vek::core::LocalDateTime t) const {
  return contains(perf_range_detail::seconds_of(t.time_since_epoch()));
}

bool PerfWindow::contains(vek::core::Instant t) const {
  return contains(perf_range_detail::seconds_of(t.time_since_epoch()));
}

PerfWindow window_of(const vek::core::TimeRange& range, vek::core::Instant now) {
  using namespace std::chrono;
  PerfWindow w;
  if (auto start = vek::core::time_range::start_time(range, now))
    w.start = static_cast<int64_t>(std::floor(*start));
  // Midnight of `to` plus 86399 is its last second: 1970-01-02 gives 86400 + 86399 = 172799. A
  // preset or an invalid `to` leaves the end open.
  if (vek::core::time_range::is_custom(range) && range.to.ok())
    w.end = perf_range_detail::seconds_of(sys_days(range.to).time_since_epoch()) + 86399;
  return w;
}

}  // namespace vek::agent::tools
