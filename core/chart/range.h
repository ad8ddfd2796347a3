#pragma once
// Time spans of the chart as short labels.

#include <cstdint>
#include <string>

namespace vek::core::range {

// "5d", "3w", "2m", "1y", "1y 6m", "10y": days up to 20, weeks up to 60 days, months up
// to 364 days, then years and months (years alone from ten on). At least one day.
std::string span_label(int64_t seconds);

}  // namespace vek::core::range
