#pragma once
// Order statistics over decimals, all on a copy of the input.

#include <cstdint>
#include <optional>
#include <span>

#include "core/decimal.h"

namespace vek::core::stats {

// Middle value, or the exact mean of the two middle values; none when empty.
std::optional<Decimal> median(std::span<const Decimal> values);
// Nearest rank: the value at ceil(n·p/100) - 1 (index 0 when that is 0); p in 0..100.
std::optional<Decimal> percentile(std::span<const Decimal> values, uint32_t p);
// Share of values at or below v, in whole percent (half to even), 0..100. Callers pass
// a non-empty list; an empty one gives 0.
uint32_t percentile_rank(std::span<const Decimal> values, const Decimal& v);

}  // namespace vek::core::stats
