#pragma once
// A sum of amounts that names one currency: amounts in two currencies add up to no figure in
// either.

#include <optional>

#include "core/decimal.h"
#include "core/money.h"

namespace vek::agent::tools {

struct OneCurrencySum {
  std::optional<vek::core::Currency> currency;
  vek::core::Decimal amount;
  bool mixed = false;

  // False when the sum leaves the decimal range.
  bool add(const vek::core::Decimal& more, vek::core::Currency in) {
    mixed = mixed || (currency && *currency != in);
    currency = in;
    if (mixed) return true;
    const auto next = amount.checked_add(more);
    if (next) amount = *next;
    return next.has_value();
  }
  std::optional<vek::core::Decimal> value() const { return mixed ? std::nullopt : std::optional(amount); }
};

}  // namespace vek::agent::tools
