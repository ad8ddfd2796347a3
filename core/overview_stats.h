#pragma once
// Fall-back rules for company statistics the market-data provider may leave out.

#include <optional>

#include "core/decimal.h"

namespace vek::core::overview {

// The provider's figure, else price / EPS for a positive price and a non-zero EPS
// (negative earnings give a negative P/E).
std::optional<Decimal> trailing_pe(const std::optional<Decimal>& provider_pe,
                                   const std::optional<Decimal>& price,
                                   const std::optional<Decimal>& trailing_eps);

// A fraction (0.02 for 2 %): rate / price (the dividend rate, else the trailing annual
// rate), else the trailing annual yield, else the dividend yield (a figure above 0.25
// is taken as percent). 0 when no dividend figure is given but the summary has entries.
std::optional<Decimal> dividend_yield(const std::optional<Decimal>& dividend_rate,
                                      const std::optional<Decimal>& trailing_annual_rate,
                                      const std::optional<Decimal>& trailing_annual_yield,
                                      const std::optional<Decimal>& yield,
                                      const std::optional<Decimal>& price, bool summary_has_entries);

}  // namespace vek::core::overview
