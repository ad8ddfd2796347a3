/*
 * Turns two dates or two instants into an age in whole calendar days.
 */
#include "core/data_age.h"

#include <algorithm>
#include <chrono>

namespace vek::core {

int64_t days_old(Date of, Date today) {
  // An unreal date on either side reads as 0, just as today does.
  if (!of.ok() || !today.ok()) return 0;
  return std::max<int64_t>((std::chrono::sys_days(today) - std::chrono::sys_days(of)).count(), 0);
}

int64_t days_old(Instant at, Instant now) { return days_old(calendar_date(at), calendar_date(now)); }

}  // namespace vek::core
