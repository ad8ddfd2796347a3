/*
 * Tells whether the US regular session is open at a UTC instant, and when it last closed, from
 * calendar arithmetic alone. An instant becomes an Eastern date and seconds after midnight; the
 * date goes through the weekday and holiday tests, then the seconds are compared with that day's
 * hours. The holiday list is rebuilt from the date's year on each query, so calls share no state.
 * Weekdays count from Monday as 0, so 4 or below means Monday to Friday.
 */
#include "core/market_hours.h"

#include <array>
#include <optional>

namespace vek::core::market_hours {

namespace market_hours_detail {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Monday 0 … Sunday 6.
int weekday_number(Date d) { return static_cast<int>(std::chrono::weekday(sys_days(d)).iso_encoding()) - 1; }

Date add_days(Date d, int n) { return Date(sys_days(d) + days(n)); }

Date ymd(int y, unsigned m, unsigned d) {
  return Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

// Day of the month of the first Monday (w = 0) … Sunday (w = 6) of a month.
unsigned first_weekday_of_month(int year, unsigned month, int w) {
  const int first = weekday_number(ymd(year, month, 1));
  // Adding 7 keeps the remainder from going negative, so the result is 1 to 7. March 2024 starts
  // on a Friday (4); for Sunday, (6 - 4 + 7) % 7 = 2 gives the 3rd.
  return static_cast<unsigned>(1 + ((w - first + 7) % 7));
}

// Saturday moves to the Friday before, Sunday to the Monday after.
Date observed(Date d) {
  switch (weekday_number(d)) {
    case 5: return add_days(d, -1);
    case 6: return add_days(d, 1);
    default: return d;
  }
}

// Anonymous Gregorian algorithm (Meeus/Jones/Butcher).
std::optional<Date> easter_sunday(int year) {
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int n = h + l - 7 * m + 114;
  const int month = n / 31, day = n % 31 + 1;
  // Both are cast to unsigned below, so they are checked first. For 2024, n is 123: month 3, day
  // 123 % 31 + 1 = 31, so 31 March.
  if (month < 1 || day < 1) return std::nullopt;
  Date date = ymd(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  if (!date.ok()) return std::nullopt;
  return date;
}

// The fourth Thursday: three weeks after the first, so the 22nd to the 28th.
Date thanksgiving(int year) { return ymd(year, 11, first_weekday_of_month(year, 11, 3) + 21); }

struct HolidayList {
  std::array<Date, 10> dates{};
  size_t size = 0;
  // No bounds check: holidays_of pushes at most ten dates, exactly the array's size, so another
  // holiday needs a larger array.
  void push(Date d) { dates[size++] = d; }
};

HolidayList holidays_of(int year) {
  HolidayList list;
  // New Year's Day; a Saturday one is observed on 31 December of the year before.
  list.push(observed(ymd(year, 1, 1)));
  list.push(ymd(year, 1, first_weekday_of_month(year, 1, 0) + 14));         // MLK Day
  list.push(ymd(year, 2, first_weekday_of_month(year, 2, 0) + 14));         // Washington's Birthday
  if (auto easter = easter_sunday(year)) list.push(add_days(*easter, -2));  // Good Friday
  const Date may31 = ymd(year, 5, 31);
  // Steps back to the last Monday: 31 May 2024 is a Friday (4), which gives the 27th.
  list.push(add_days(may31, -weekday_number(may31)));       // Memorial Day
  if (year >= 2022) list.push(observed(ymd(year, 6, 19)));  // Juneteenth
  list.push(observed(ymd(year, 7, 4)));
  list.push(ymd(year, 9, first_weekday_of_month(year, 9, 0)));  // Labor Day
  list.push(thanksgiving(year));
  list.push(observed(ymd(year, 12, 25)));
  return list;
}

// Callers test is_trading_day first: when Christmas is a Saturday, Friday the 24th is both an
// early close and the observed holiday.
int close_secs(Date d) { return is_early_close(d) ? kEarlyCloseSecs : kCloseSecs; }

struct EasternParts {
  Date date;
  long long secs;  // seconds after local midnight
};

EasternParts eastern_parts(Instant utc) {
  const LocalDateTime local = utc_to_eastern(utc);
  const auto day_start = std::chrono::floor<days>(local);
  const auto secs = std::chrono::floor<std::chrono::seconds>(local - day_start).count();
  return {Date(std::chrono::local_days(day_start)), secs};
}

}  // namespace
}  // namespace market_hours_detail

bool is_eastern_dst(Date date) {
  namespace md = market_hours_detail;
  const int year = static_cast<int>(date.year());
  const Date start = md::ymd(year, 3, md::first_weekday_of_month(year, 3, 6) + 7);
  const Date end = md::ymd(year, 11, md::first_weekday_of_month(year, 11, 6));
  return date >= start && date < end;
}

LocalDateTime utc_to_eastern(Instant utc) {
  using namespace std::chrono_literals;
  // On 10 March 2024, 04:59 UTC is still decided by the 9th and reads 23:59; a minute later the
  // 10th decides and it reads 01:00.
  const Date decider = utc_date(utc - 5h);
  const auto offset = is_eastern_dst(decider) ? -4h : -5h;
  return LocalDateTime((utc + offset).time_since_epoch());
}

bool is_holiday(Date date) {
  const auto list = market_hours_detail::holidays_of(static_cast<int>(date.year()));
  for (size_t i = 0; i < list.size; ++i) {
    if (list.dates[i] == date) return true;
  }
  return false;
}

bool is_early_close(Date date) {
  namespace md = market_hours_detail;
  const int year = static_cast<int>(date.year());
  if (date == md::add_days(md::thanksgiving(year), 1)) return true;
  return date.month() == std::chrono::December && date.day() == std::chrono::day(24) &&
         md::weekday_number(date) <= 4;
}

bool is_trading_day(Date date) { return market_hours_detail::weekday_number(date) <= 4 && !is_holiday(date); }

bool is_regular_session_open(Instant utc) {
  namespace md = market_hours_detail;
  const auto [date, secs] = md::eastern_parts(utc);
  return is_trading_day(date) && secs >= kOpenSecs && secs < md::close_secs(date);
}

Instant last_session_close(Instant utc) {
  namespace md = market_hours_detail;
  auto [day, secs] = md::eastern_parts(utc);
  if (!(is_trading_day(day) && secs >= md::close_secs(day))) {
    // Steps back at least one day, since today's session has not closed or never took place.
    do {
      day = md::add_days(day, -1);
    } while (!is_trading_day(day));
  }
  const int offset = is_eastern_dst(day) ? 14400 : 18000;
  // 16:00 becomes 20:00 UTC in daylight time and 21:00 otherwise. The sum stays below a day, so
  // the close falls on the same date in UTC.
  const int utc_secs = (md::close_secs(day) + offset) % 86400;
  return Instant(std::chrono::sys_days(day)) + std::chrono::seconds(utc_secs);
}

}  // namespace vek::core::market_hours
