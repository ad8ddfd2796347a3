#pragma once
// Compact number text of comparables cells and research inputs.

#include <string>
#include <string_view>

#include "core/decimal.h"

namespace vek::core::num_fmt {

// What a cell shows where a figure does not apply or is not known, never a made-up zero.
inline constexpr std::string_view kNoFigure = "\u2014";

// Divided by 1e12, 1e9, 1e6 or 1e3 (T, B, M, K) by the unrounded magnitude, rounded half
// to even to two places, trailing zeros dropped: 1234567 gives 1.23M, 1500 gives 1.5K,
// 999.999 gives 1000, zero of any scale gives 0.
std::string compact(const Decimal& value);

}  // namespace vek::core::num_fmt
