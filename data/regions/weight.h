#pragma once
// A look-through weight as the TOML files write it. Weights are exact decimals: a TOML
// integer, a float taken through its shortest text (0.6 is six tenths, not the nearest
// binary value), or a string in plain or scientific notation.

#include <string>

#include "core/config/config.h"
#include "core/decimal.h"
#include "core/result.h"

namespace vek::data::regions {

// Why a value is not a weight: a short reason ("weight must be a number or a string").
struct WeightError {
  std::string message;
  friend bool operator==(const WeightError&, const WeightError&) = default;
};

// Any other TOML type, a string that is no decimal or a float that is not finite fails.
Result<core::Decimal, WeightError> weight_value(const core::config::ConfigValue& value);

}  // namespace vek::data::regions
