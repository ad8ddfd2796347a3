/*
 * Turns a chart's time range into calendar days and then into a window of Unix seconds. The days
 * come first: when they have a start they settle the window, and only otherwise do the explicit
 * window and the bars count. The overloads without `today` read the local date and pass it on.
 */
#include "app/logic/views/chart/date_range_inputs.h"

#include <algorithm>

#include "app/logic/views/chart/chart_dates.h"
#include "data/clock.h"

namespace vek::app::date_range_inputs {

namespace {
namespace date_range_detail {

core::Date months_back(core::Date today, int months) {
  // Month arithmetic carries over years: three months before January is October of the year
  // before.
  const std::chrono::year_month ym =
      std::chrono::year_month(today.year(), today.month()) - std::chrono::months(months);
  // Without this clamp, one month before 31 March 2024 would be 31 February, which is not a date;
  // it becomes 29 February.
  const std::chrono::day last =
      std::chrono::year_month_day_last(ym.year(), std::chrono::month_day_last(ym.month())).day();
  return core::Date(ym.year(), ym.month(), std::min(today.day(), last));
}

core::Date days_back(core::Date today, int days) {
  // Counting on the day line crosses month and year ends without special cases.
  return core::Date(std::chrono::sys_days(today) - std::chrono::days(days));
}

}  // namespace date_range_detail
}  // namespace

std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range,
                                                                  core::Date today) {
  namespace d = date_range_detail;
  using K = core::TimeRange::Kind;
  switch (range.kind) {
    case K::Day1: return {d::days_back(today, 1), today};
    case K::Day5: return {d::days_back(today, 5), today};
    case K::Month1: return {d::months_back(today, 1), today};
    case K::Month3: return {d::months_back(today, 3), today};
    case K::Month6: return {d::months_back(today, 6), today};
    case K::Ytd: return {core::Date(today.year(), std::chrono::January, std::chrono::day(1)), today};
    case K::Year1: return {d::months_back(today, 12), today};
    case K::Year3: return {d::months_back(today, 36), today};
    case K::Year5: return {d::months_back(today, 60), today};
    case K::Custom: return {range.from, range.to};
    case K::All: break;
  }
  return {std::nullopt, today};
}

std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range) {
  return range_start_date(range, data::local_today());
}

SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window, core::Date today) {
  // Seconds in a day less one, since the window includes its end.
  constexpr int64_t kLastSecond = 86399;
  const auto [first, last] = range_start_date(range, today);
  if (first) return {chart::utc_midnight(*first), chart::utc_midnight(last) + kLastSecond};
  if (explicit_window) return *explicit_window;
  // Checked before `front` and `back`, which need at least one bar. The bars must be in time order
  // for these to be the bounds.
  if (bars.empty()) return {0, 0};
  return {bars.front().time, bars.back().time};
}

SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window) {
  return range_bounds(range, bars, explicit_window, data::local_today());
}

}  // namespace vek::app::date_range_inputs
