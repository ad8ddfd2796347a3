#pragma once
// Amounts as a person reads them beside each other: rows shown under a total add up to the
// total as written, and a gain shown beside a value and a cost is the one less the other as
// written. The exact figures stay as they are for sums and sorts; only what is written
// changes. The allocation page's weights and a tag's members' weights are shared the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/currency.h"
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

// The same at the currency's own decimals (JPY none); each rounded on its own when they
// cannot be shared.
std::vector<Decimal> shown_amounts(std::span<const Decimal> amounts, Currency currency);
// Their texts through the money formatter.
std::vector<std::string> shown_texts(std::span<const Decimal> amounts, Currency currency);

// An amount as the money formatter writes it: rounded half to even at the currency's decimals.
Decimal as_shown(const Decimal& amount, Currency currency);

// A gain beside a value and a cost that are shown: the shown value less the shown cost, and
// its percent of the shown cost (none for a zero cost). None out of the decimal range.
struct ShownGain {
  Decimal gain;
  std::optional<Decimal> percent;
  friend bool operator==(const ShownGain&, const ShownGain&) = default;
};
std::optional<ShownGain> shown_gain(const Decimal& shown_value, const Decimal& shown_cost);

}  // namespace vek::core::money_shares
