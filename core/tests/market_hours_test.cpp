#include <gtest/gtest.h>

#include <string>

#include "core/market_hours.h"

namespace vek::core {
namespace {

namespace mh = market_hours;

Instant checked_instant(const std::string& rfc3339) {
  auto r = parse_rfc3339(rfc3339);
  EXPECT_TRUE(r.ok()) << rfc3339;
  return r.ok() ? r.value() : Instant{};
}

Date checked_date(const std::string& text) {
  auto r = parse_date(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : Date{};
}

TEST(MarketHours, EasternClockSwitchesOnSundaysAtFiveUtc) {
  struct Case {
    const char* utc;
    const char* eastern;
  };
  const Case cases[] = {
      // Second Sunday of March 2024 is 10 March.
      {"2024-03-10T04:59:59Z", "2024-03-09T23:59:59"},
      {"2024-03-10T05:00:00Z", "2024-03-10T01:00:00"},
      // First Sunday of November 2024 is 3 November: 00:59:59 is followed by 00:00 again.
      {"2024-11-03T04:59:59Z", "2024-11-03T00:59:59"},
      {"2024-11-03T05:00:00Z", "2024-11-03T00:00:00"},
      // Nanoseconds survive, and the date rolls back across midnight.
      {"2024-01-16T03:15:00.123456789Z", "2024-01-15T22:15:00.123456789"},
      {"2024-06-10T13:30:00Z", "2024-06-10T09:30:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_local_datetime(mh::utc_to_eastern(checked_instant(c.utc))), c.eastern) << c.utc;
  }
}

TEST(MarketHours, DaylightTimeRunsOnWholeDates) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-03-09", false},
      {"2024-03-10", true},
      {"2024-11-02", true},
      {"2024-11-03", false},
      // 2026: 1 March is a Sunday, so the second Sunday is 8 March; 1 November is a Sunday.
      {"2026-03-07", false},
      {"2026-03-08", true},
      {"2026-10-31", true},
      {"2026-11-01", false},
      {"2024-01-15", false},
      {"2024-07-04", true},
  };
  for (const auto& [d, dst] : cases) EXPECT_EQ(mh::is_eastern_dst(checked_date(d)), dst) << d;
}

TEST(MarketHours, HolidayCalendar) {
  const std::pair<const char*, bool> cases[] = {
      // New Year on a Saturday: the Friday before belongs to the next year's list, so
      // 31 December 2021 stays a trading day.
      {"2021-12-31", false},
      // New Year on a Sunday: observed Monday.
      {"2023-01-02", true},
      {"2023-01-01", false},
      {"2024-01-01", true},
      {"2024-01-15", true},
      {"2024-01-22", false},  // MLK: third Monday
      {"2024-02-19", true},   // Washington's Birthday
      {"2024-03-29", true},
      {"2025-04-18", true},  // Good Friday (Easter 31 Mar / 20 Apr)
      {"2024-04-01", false},
      {"2024-05-27", true},
      {"2021-05-31", true},  // Memorial Day; 31 May itself a Monday
      {"2021-06-18", false},
      {"2021-06-21", false},  // Juneteenth only from 2022
      {"2022-06-20", true},   // 19 June 2022 a Sunday
      {"2026-06-19", true},
      {"2026-07-03", true},
      {"2026-07-04", false},  // 4 July 2026 a Saturday
      {"2024-09-02", true},   // Labor Day
      {"2024-11-28", true},
      {"2024-11-29", false},  // Thanksgiving, then an early close
      {"2021-12-24", true},   // Christmas 2021 on a Saturday
      {"2022-12-26", true},   // Christmas 2022 on a Sunday
      {"2024-12-25", true},
      {"2024-12-24", false},
  };
  for (const auto& [d, holiday] : cases) EXPECT_EQ(mh::is_holiday(checked_date(d)), holiday) << d;
}

TEST(MarketHours, EarlyCloses) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-11-29", true},                          // day after Thanksgiving
      {"2024-12-24", true},                          // Tuesday
      {"2022-12-24", false},                         // Saturday
      {"2023-11-24", true},  {"2024-07-03", false},  // no other early closes
      {"2024-11-28", false},
  };
  for (const auto& [d, early] : cases) EXPECT_EQ(mh::is_early_close(checked_date(d)), early) << d;
}

TEST(MarketHours, SessionBoundaries) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-01-15T14:00:00Z", false},  // MLK Day
      {"2024-01-16T14:29:59Z", false},
      {"2024-01-16T14:30:00Z", true},  // 09:30 EST
      {"2024-01-16T20:59:59.999999999Z", true},
      {"2024-01-16T21:00:00Z", false},  // 16:00 EST
      {"2024-06-10T13:29:59Z", false},
      {"2024-06-10T13:30:00Z", true},  // 09:30 EDT
      {"2024-06-10T19:59:59Z", true},
      {"2024-06-10T20:00:00Z", false},
      {"2024-11-29T17:59:59Z", true},
      {"2024-11-29T18:00:00Z", false},  // 13:00 EST on an early close
      {"2024-12-24T17:59:59Z", true},
      {"2024-12-24T18:00:00Z", false},
      {"2024-01-13T16:00:00Z", false},  // Saturday
      {"2024-03-29T15:00:00Z", false},  // Good Friday
      // Friday before the spring switch still runs on standard time.
      {"2024-03-08T20:59:59Z", true},
      {"2024-03-08T21:00:00Z", false},
      // Monday after it is on daylight time.
      {"2024-03-11T13:29:59Z", false},
      {"2024-03-11T13:30:00Z", true},
      {"2024-03-11T20:00:00Z", false},
      // Monday after the autumn switch is back on standard time.
      {"2024-11-04T14:29:59Z", false},
      {"2024-11-04T14:30:00Z", true},
  };
  for (const auto& [u, open] : cases) EXPECT_EQ(mh::is_regular_session_open(checked_instant(u)), open) << u;
}

TEST(MarketHours, LastSessionClose) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-01-15T15:00:00Z", "2024-01-12T21:00:00Z"},  // holiday Monday: Friday's close
      {"2024-01-16T22:00:00Z", "2024-01-16T21:00:00Z"},
      {"2024-01-16T21:00:00Z", "2024-01-16T21:00:00Z"},  // exactly at the close
      {"2024-01-16T20:59:59Z", "2024-01-12T21:00:00Z"},  // still open, Monday a holiday
      {"2024-01-16T20:00:00Z", "2024-01-12T21:00:00Z"},
      {"2024-06-11T03:00:00Z", "2024-06-10T20:00:00Z"},  // summer close at 20:00 UTC
      {"2024-11-29T18:00:00Z", "2024-11-29T18:00:00Z"},  // early close at 13:00 EST
      {"2024-11-29T17:00:00Z", "2024-11-27T21:00:00Z"},  // skips Thanksgiving
      {"2024-03-11T12:00:00Z", "2024-03-08T21:00:00Z"},  // across the spring switch
      {"2024-11-04T12:00:00Z", "2024-11-01T20:00:00Z"},  // across the autumn switch
      {"2024-12-26T10:00:00Z", "2024-12-24T18:00:00Z"},
  };
  for (const auto& [u, close] : cases) {
    EXPECT_EQ(format_rfc3339_z(mh::last_session_close(checked_instant(u))),
              format_rfc3339_z(checked_instant(close)))
        << u;
  }
}

}  // namespace
}  // namespace vek::core
