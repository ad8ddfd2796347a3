#pragma once
// Short ways to write the dates and instants of the core tests.

#include <chrono>
#include <cstdint>

#include "core/datetime.h"

namespace vek::core::time_testing {

inline Date ymd(int y, unsigned m, unsigned d) {
  return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Day 1 is Monday 2024-01-01.
inline Date day(int d) {
  using namespace std::chrono;
  return sys_days(2024y / January / 1d) + days(d - 1);
}

inline Instant at_secs(int64_t s) { return Instant(std::chrono::seconds(s)); }

}  // namespace vek::core::time_testing
