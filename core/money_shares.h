#pragma once
// Shares of a whole written so that they add up to it as written, as the allocation page's
// weights add up to 100.0 %. Amounts are not shared: each is rounded once from its own
// exact value.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/decimal.h"

namespace vek::core::money_shares {

// The amounts at `places` fraction digits so that they add up to their exact sum rounded
// half to even at `places` (the total as written once): each is rounded half to even, then
// the units still over or under go one each to the rows the rounding moved furthest the
// other way (largest remainder, signs kept). Equal amounts take a unit together or leave it
// to the next row, so they read alike; the earlier row takes what no whole tie could.
// None when an amount or the sum leaves the decimal range.
//
// `total` makes them add up to that figure instead (a weight written cut, as its tag's or
// slice's is); `settled` names a row that keeps its own rounding and takes no unit. None too
// when the units over or under are more than the rows can take one each.
struct Sharing {
  std::optional<Decimal> total;
  std::optional<size_t> settled;
};
std::optional<std::vector<Decimal>> shared_amounts(std::span<const Decimal> amounts, uint32_t places,
                                                   const Sharing& sharing = {});

}  // namespace vek::core::money_shares
