#pragma once
// Short money texts for chart axes and read-outs: $1.5K, €2.5M, CHF 1.5K, 1.5Kp.

#include <cstdint>
#include <string>

#include "core/currency.h"
#include "core/decimal.h"

namespace vek::core::money_fmt {

// The text written before an amount: the currency's symbol, with one space after a
// symbol made only of ASCII letters ("CHF ", "kr "); nothing for GBX.
std::string currency_prefix(Currency currency);

// Digits of a magnitude rounded half away from zero to exactly `decimals` places, with
// "," between groups of three integer digits; no sign, no symbol.
std::string format_grouped(const Decimal& magnitude, uint32_t decimals);

// From 1e3 up the magnitude divided by 1e3, 1e6, 1e9 or 1e12 with two places at every
// magnitude and K, M, B or T ($1.50K, $998.50M, $1.02B; $1.00M for 999,995, never
// $1000.00K), midpoints away from zero; below, the whole magnitude grouped with the
// currency's decimals and rounded as `Money::fmt` rounds (halves to even), so it reads as the
// full text does. "-" leads a negative amount that is not zero; GBX takes "p" after the number.
std::string format_money_compact(const Decimal& amount, Currency currency);

// A count (shares, employees) in the same short form: under 1,000 as it is ("850"), from
// 1,000 up as money's units at two places ("1.50K", "1.00M" for 999,999).
std::string format_count_compact(uint64_t count);

}  // namespace vek::core::money_fmt
