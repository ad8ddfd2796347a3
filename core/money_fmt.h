#pragma once
// Number texts of the research tiles and key statistics.

#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"

namespace vek::core::money_fmt {

// A run of digits with "," before every digit that has a positive multiple of three
// digits after it: 1234567 gives 1,234,567; 123 stays 123.
std::string group_digits(std::string_view digits);

// The decimal's text with "," between groups of three integer digits, the fraction kept
// as it stands and "-" for a negative value: 1234.56 gives 1,234.56; -1234567.8 gives
// -1,234,567.8.
std::string group_thousands(const Decimal& value);
// Only the whole-number part (fraction dropped, not rounded), grouped the same way:
// 1234567.891 gives 1,234,567; -0.4 gives -0.
std::string group_thousands_whole(const Decimal& value);

// Tile text of an optional amount: "—" when absent; from 1e3 up the value ÷ 1e3, 1e6, 1e9
// or 1e12 with exactly two decimals and K, M, B or T (-2.50B); below that the value
// rounded half to even to a whole number and grouped (999.5 gives 1,000).
std::string compact_value(const std::optional<Decimal>& value);

}  // namespace vek::core::money_fmt
