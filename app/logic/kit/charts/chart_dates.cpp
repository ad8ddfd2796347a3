#include "app/logic/kit/charts/chart_dates.h"

#include "data/clock.h"

namespace vek::app::charts {

int64_t utc_midnight(core::Date date) {
  return static_cast<int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400;
}

core::Date utc_date_of(int64_t seconds) {
  constexpr int64_t kDay = 86400;
  int64_t days = seconds / kDay;
  if (seconds % kDay < 0) --days;
  // Far past the years an instant holds: no calendar arithmetic on a wild day count.
  constexpr int64_t kLimit = 400LL * 366;
  if (days > kLimit * 3 || days < -kLimit * 3) return data::local_today();
  const core::Date date{std::chrono::sys_days(std::chrono::days(days))};
  return core::in_time_range(date) ? date : data::local_today();
}

}  // namespace vek::app::charts
