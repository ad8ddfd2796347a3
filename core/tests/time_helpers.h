#pragma once
// Short ways to write the dates and instants of the core tests.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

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

// The person's time zone for the life of the guard; the one before comes back after.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTest() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace vek::core::time_testing
