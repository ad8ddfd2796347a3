#pragma once
// The one day count of the return figures, growth rates and span labels: actual days over
// years of 365.25 days.

#include <chrono>

#include "core/datetime.h"

namespace vek::core::day_count {

inline constexpr double kDaysPerYear = 365.25;

constexpr double year_fraction(double days) { return days / kDaysPerYear; }

inline double year_fraction(Date from, Date to) {
  return year_fraction(
      static_cast<double>((std::chrono::sys_days(to) - std::chrono::sys_days(from)).count()));
}

}  // namespace vek::core::day_count
