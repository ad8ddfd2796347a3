#include "core/chart/time_range.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"

namespace vek::core::time_range {

namespace time_range_detail {
namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 11> kRangeNames = {
    "Day1", "Day5", "Month1", "Month3", "Month6", "Ytd", "Year1", "Year3", "Year5", "All", "Custom"};
constexpr std::array<std::string_view, 4> kIntradayNames = {"OneMinute", "FiveMinute", "FifteenMinute",
                                                            "OneHour"};

struct Label {
  std::string_view text;
  TimeRange::Kind kind;
};
constexpr std::array<Label, 11> kLabels = {{{"1D", TimeRange::Kind::Day1},
                                            {"5D", TimeRange::Kind::Day5},
                                            {"1M", TimeRange::Kind::Month1},
                                            {"3M", TimeRange::Kind::Month3},
                                            {"6M", TimeRange::Kind::Month6},
                                            {"YTD", TimeRange::Kind::Ytd},
                                            {"1Y", TimeRange::Kind::Year1},
                                            {"3Y", TimeRange::Kind::Year3},
                                            {"5Y", TimeRange::Kind::Year5},
                                            {"MAX", TimeRange::Kind::All},
                                            {"ALL", TimeRange::Kind::All}}};

int64_t whole_seconds(Instant t) { return floor<seconds>(t).time_since_epoch().count(); }

// The calendar date moved back whole months, the day held to the target month's last.
std::optional<Date> months_back(Date day, int months) {
  year_month_day moved = day - std::chrono::months(months);
  if (!moved.ok()) moved = moved.year() / moved.month() / last;
  if (!moved.ok()) return std::nullopt;
  return moved;
}

}  // namespace
}  // namespace time_range_detail

std::string_view name(TimeRange::Kind kind) {
  return time_range_detail::kRangeNames[static_cast<size_t>(kind)];
}
std::string_view name(Interval::Kind kind) { return kind == Interval::Kind::Daily ? "Daily" : "Intraday"; }
std::string_view name(IntradayInterval interval) {
  return time_range_detail::kIntradayNames[static_cast<size_t>(interval)];
}

std::optional<TimeRange> parse_label(std::string_view label) {
  const std::string text = unicode::ascii_upper(unicode::trim(label));
  for (const auto& l : time_range_detail::kLabels) {
    if (l.text == text) return TimeRange{l.kind};
  }
  return std::nullopt;
}

bool is_custom(const TimeRange& range) { return range.kind == TimeRange::Kind::Custom; }

std::optional<int64_t> lookback_days(const TimeRange& range, Instant now) {
  using namespace std::chrono;
  using K = TimeRange::Kind;
  switch (range.kind) {
    case K::Day1: return 1;
    case K::Day5: return 7;
    case K::Month1: return 31;
    case K::Month3: return 92;
    case K::Month6: return 183;
    case K::Year1: return 366;
    case K::Year3: return 1098;
    case K::Year5: return 1830;
    case K::All: return std::nullopt;
    case K::Ytd: {
      const year_month_day today = calendar_date(now);
      const int64_t n = (sys_days(today) - sys_days(today.year() / January / 1)).count();
      return std::max<int64_t>(n, 1);
    }
    case K::Custom: {
      const int64_t n = (sys_days(range.to) - sys_days(range.from)).count();
      return std::max<int64_t>(n < 0 ? -n : n, 1);
    }
  }
  return std::nullopt;
}

std::optional<int64_t> lookback_days(const TimeRange& range) { return lookback_days(range, now_utc()); }

std::optional<Date> first_day(const TimeRange& range, Date today) {
  using namespace std::chrono;
  using time_range_detail::months_back;
  using K = TimeRange::Kind;
  std::optional<Date> first;
  switch (range.kind) {
    case K::Day1: first = Date{sys_days(today) - days(1)}; break;
    case K::Day5: first = Date{sys_days(today) - days(5)}; break;
    case K::Month1: first = months_back(today, 1); break;
    case K::Month3: first = months_back(today, 3); break;
    case K::Month6: first = months_back(today, 6); break;
    case K::Year1: first = months_back(today, 12); break;
    case K::Year3: first = months_back(today, 36); break;
    case K::Year5: first = months_back(today, 60); break;
    case K::All: return std::nullopt;
    case K::Ytd: first = today.year() / January / 1; break;
    case K::Custom: first = range.from; break;
  }
  if (!first || !first->ok()) return std::nullopt;
  return first;
}

std::optional<double> start_time(const TimeRange& range, Instant now) {
  using time_range_detail::whole_seconds;
  using K = TimeRange::Kind;
  // The last 24 and 120 hours, which begin on the first day's hour of now.
  if (range.kind == K::Day1) return static_cast<double>(whole_seconds(now) - 86400);
  if (range.kind == K::Day5) return static_cast<double>(whole_seconds(now) - 432000);
  const std::optional<Date> first = first_day(range, calendar_date(now));
  if (!first) return std::nullopt;
  return static_cast<double>(utc_midnight(*first));
}

std::optional<double> opens_before(const TimeRange& range, Instant now) {
  using K = TimeRange::Kind;
  if (range.kind == K::Day1 || range.kind == K::Day5) return std::nullopt;
  const std::optional<double> start = start_time(range, now);
  if (!start) return std::nullopt;
  return *start + 86400;
}

std::optional<double> end_time(const TimeRange& range, Instant now) {
  using K = TimeRange::Kind;
  using std::chrono::days;
  using std::chrono::sys_days;
  if (range.kind == K::All) return std::nullopt;
  if (range.kind == K::Day1 || range.kind == K::Day5)
    return static_cast<double>(time_range_detail::whole_seconds(now));
  const int64_t today_end = utc_midnight(sys_days(calendar_date(now)) + days(1));
  if (range.kind != K::Custom) return static_cast<double>(today_end);
  if (!range.to.ok()) return std::nullopt;
  return static_cast<double>(std::min(utc_midnight(sys_days(range.to) + days(1)), today_end));
}

std::optional<double> start_time(const TimeRange& range) { return start_time(range, now_utc()); }

}  // namespace vek::core::time_range
