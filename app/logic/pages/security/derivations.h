#pragma once
// Derived research values with their explanation: a ratio of two reported figures, the
// mean of a window's annual values, and where a value sits in a low-to-high range.

#include <cstddef>
#include <optional>
#include <string>

#include "core/decimal.h"
#include "core/derivation.h"
#include "core/fundamentals/period.h"

namespace vek::app::security {

struct RatioCell {
  std::optional<core::Decimal> value;  // the plain ratio: 0.245 for 24.5 %
  std::optional<core::Derivation> derivation;
  friend bool operator==(const RatioCell&, const RatioCell&) = default;
};

// numerator / denominator; no value when either is missing, the denominator is zero or the
// quotient leaves the decimal range. The derivation ("{} / {} = {}" with the signed
// percent, one input per operand with its compact value, source and period end) only when
// both periods are known.
RatioCell ratio_cell(const std::string& label, const std::string& numerator_name,
                     const std::optional<core::Decimal>& numerator,
                     const core::FundamentalPeriod* numerator_period, const std::string& denominator_name,
                     const std::optional<core::Decimal>& denominator,
                     const core::FundamentalPeriod* denominator_period);

// "mean of {} annual values in {}" with the one input "Sample size".
core::Derivation mean_derivation(const std::string& label, size_t samples, const std::string& window);

// (value - low) / (high - low) clamped to 0..1; none when an input is missing or the range
// is empty or inverted.
std::optional<double> position_in_range(const std::optional<core::Decimal>& low,
                                        const std::optional<core::Decimal>& high,
                                        const std::optional<core::Decimal>& value);

}  // namespace vek::app::security
