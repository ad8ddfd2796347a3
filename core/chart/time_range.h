#pragma once
// The time axis of a chart: the bar interval and the span of history shown, with the
// arithmetic other pages do on a span (labels, look-back length, start instant).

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
// Where the range that has come ends, counted the same way: at the midnight after today, or
// after a custom range's last day when that is earlier, so a range is a whole number of days
// long; now for 1D and 5D. None for All.
std::optional<double> end_time(const TimeRange& range, Instant now);

}  // namespace time_range
}  // namespace vek::core
