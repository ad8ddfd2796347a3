#pragma once
// A look-through weight as the TOML files write it. Weights are exact decimals: a TOML
// integer, a float taken through its shortest text (0.6 is six tenths, not the nearest
// binary value), or a string in plain or scientific notation.

#include <string>

#include "core/config/config.h"
#include "core/decimal.h"
#include "core/result.h"

namespace vek::data::regions {

// Any other TOML type, a string that is no decimal or a float that is not finite fails
// with a short reason.
Result<core::Decimal, std::string> weight_value(const core::config::ConfigValue& value);

}  // namespace vek::data::regions
