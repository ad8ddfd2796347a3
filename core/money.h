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

// Halves to even at two fractional digits.
Decimal round_to_cents(const Decimal& value);

}  // namespace vek::core
