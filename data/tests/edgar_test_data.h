#pragma once
// The recorded filer answers under tests/data/edgar and the dates the filings tests write.

#include <chrono>
#include <string>

#include "core/datetime.h"
#include "test_data.h"

namespace vek::data::edgar_testing {

inline std::string fixture(const std::string& name) { return testing::test_data("edgar/" + name); }

inline core::Date day(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

}  // namespace vek::data::edgar_testing
