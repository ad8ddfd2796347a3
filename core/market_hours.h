#pragma once
// The US regular equity session (09:30 to 16:00 Eastern, 13:00 on early-close days).
//
// Eastern time follows its own fixed rule rather than the time-zone database: daylight
// time runs on whole dates, from the second Sunday of March up to the first Sunday of
// November, and the date that decides is the UTC instant minus five hours. Both
// switches therefore happen at 05:00 UTC on a Sunday, while the market is closed.

#include "core/datetime.h"

namespace vek::core::market_hours {

inline constexpr int kOpenSecs = 34200;        // 09:30, inclusive
inline constexpr int kCloseSecs = 57600;       // 16:00, exclusive
inline constexpr int kEarlyCloseSecs = 46800;  // 13:00, exclusive

// Eastern wall-clock time of a UTC instant; nanoseconds are kept.
LocalDateTime utc_to_eastern(Instant utc);
bool is_eastern_dst(Date date);
// An exchange holiday (observed date) of the date's own year.
bool is_holiday(Date date);
// The day after Thanksgiving, and 24 December on a weekday.
bool is_early_close(Date date);
// A weekday that is not a holiday.
bool is_trading_day(Date date);
bool is_regular_session_open(Instant utc);
// The most recent session close at or before the instant (seconds precision).
Instant last_session_close(Instant utc);

}  // namespace vek::core::market_hours
