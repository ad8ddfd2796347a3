#pragma once
// The closes a rolling correlation works on, as floating-point values: each decimal's
// integer part plus its fraction, rounded at the decimal's own scale (1.25 stays 1.25).

#include <optional>
#include <vector>

#include "core/decimal.h"

namespace vek::app::correlation {

// Same length and order; an absent close stays absent.
std::vector<std::optional<double>> optional_closes_as_f64(
    const std::vector<std::optional<core::Decimal>>& closes);
std::vector<std::optional<double>> closes_as_f64(const std::vector<core::Decimal>& closes);

}  // namespace vek::app::correlation
