#pragma once
// The time axis of a chart: the bar interval and the span of history shown, with the
// arithmetic other pages do on a span (labels, look-back length, start instant).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/datetime.h"

namespace vek::core {

enum class IntradayInterval : uint8_t { OneMinute, FiveMinute, FifteenMinute, OneHour };

struct Interval {
  enum class Kind : uint8_t { Daily, Intraday };
  Kind kind = Kind::Daily;
  IntradayInterval intraday = IntradayInterval::OneMinute;  // Intraday only

  friend bool operator==(const Interval& a, const Interval& b) {
    return a.kind == b.kind && (a.kind != Kind::Intraday || a.intraday == b.intraday);
  }
};

struct TimeRange {
  enum class Kind : uint8_t { Day1, Day5, Month1, Month3, Month6, Ytd, Year1, Year3, Year5, All, Custom };
  Kind kind = Kind::Year1;
  Date from{};  // Custom only
  Date to{};    // Custom only

  friend bool operator==(const TimeRange& a, const TimeRange& b) {
    return a.kind == b.kind && (a.kind != Kind::Custom || (a.from == b.from && a.to == b.to));
  }
};

namespace time_range {

// Stored names, in variant order.
std::string_view name(TimeRange::Kind kind);
std::string_view name(Interval::Kind kind);
std::string_view name(IntradayInterval interval);

// "1D", "5D", "1M", "3M", "6M", "YTD", "1Y", "3Y", "5Y", "MAX"/"ALL", trimmed and with
// ASCII letters in any case. Never Custom.
std::optional<TimeRange> parse_label(std::string_view label);

bool is_custom(const TimeRange& range);

// Days of history to request: a little longer than the nominal period. None for All.
std::optional<int64_t> lookback_days(const TimeRange& range, Instant now);
std::optional<int64_t> lookback_days(const TimeRange& range);

// The first day of the window a range names as of `today`, the one day every view of that
// name starts on: 1D and 5D one and five days back, months and years whole calendar months
// back (the day held to the target month's last), YTD 1 January, a custom range its own
// first day. None for All, and when a moved date leaves the calendar. The window ends today.
std::optional<Date> first_day(const TimeRange& range, Date today);

// Whole Unix seconds of the range's start. A range of months or years, the year to date
// and a custom range are spans of days in the person's calendar (core::calendar_date): they
// start at the midnight, counted as UTC as the dated series count their days, of the day
// they start on, the same at every hour of the day. 1D and 5D are the last 24 hours and
// 5 × 24 hours. None for All, and when a moved date leaves the calendar.
std::optional<double> start_time(const TimeRange& range, Instant now);
std::optional<double> start_time(const TimeRange& range);
// Before when a window of the range opens: the midnight after its first day. A trailing
// figure is measured from the value standing at the close of its first day, the last point
// dated on or before it (as the price returns take the last close on or before it), and
// from its first point when none is that old. None for All, and for 1D and 5D, spans of
// hours that open at their first point inside them.
std::optional<double> opens_before(const TimeRange& range, Instant now);

// Of `count` points in time order (`time_of(i)` their times), the first a window opens at:
// the last before `opens_before` when there is one, else the first at or after `start` (the
// first of all without a start); `count` when none is at or after `start`, as a stale last
// point leaves a window it does not reach empty.
template <class TimeOf>
size_t opening_index(size_t count, TimeOf time_of, std::optional<double> start,
                     std::optional<double> opens_before) {
  const auto first_not = [&](auto before) {
    size_t lo = 0, hi = count;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (before(static_cast<double>(time_of(mid))))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  const size_t inside = start ? first_not([&](double t) { return t < *start; }) : 0;
  if (inside == count || !opens_before) return inside;
  const size_t past = first_not([&](double t) { return t < *opens_before; });
  return past > 0 ? past - 1 : inside;
}

// Where the range that has come ends, counted the same way: at the midnight after today, or
// after a custom range's last day when that is earlier, so a range is a whole number of days
// long; now for 1D and 5D. None for All.
std::optional<double> end_time(const TimeRange& range, Instant now);

}  // namespace time_range
}  // namespace vek::core
