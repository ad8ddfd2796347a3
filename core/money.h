#pragma once
// Exact money amounts and their display text.
//
// Sign of stored transaction amounts: an amount is positive when cash leaves the
// account (a purchase, a fee) and negative when cash arrives (a sale, a dividend).
// Statement import, the value history's flows and every store use this one convention.

#include <string>

#include "core/currency.h"
#include "core/decimal.h"

namespace vek::core {

struct Money {
  Decimal amount;
  Currency currency = Currency::USD;

  // Display text: $1,234.56, -€0.10, CHF 1,000.00, ¥1,235, 1,234.50p.
  std::string fmt() const;

  friend bool operator==(const Money&, const Money&) = default;
};

// What fmt() writes before the figure: the symbol, set off by a space when it is made of
// letters ("CHF ", "zł "); nothing for GBX, whose "p" goes after. A price or a per-share
// figure at more places reads with it, as the amount beside it does.
std::string amount_prefix(Currency currency);

// Halves to even at two fractional digits.
Decimal round_to_cents(const Decimal& value);

// The amount in whole smallest units of its currency, rounded once from the exact value:
// 9699.5875862 USD gives 9699.59, 1234.5 JPY gives 1234, and an amount already within them
// keeps its own decimals (100 stays 100). Halves to even, as fmt() rounds a sum; a figure
// the window rounds away from zero asks for that.
Decimal round_to_minor(const Decimal& amount, Currency currency, RoundingMode mode = RoundingMode::HalfEven);

}  // namespace vek::core
