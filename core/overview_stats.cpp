/*
 * Each function tries its figures in a fixed order and returns the first usable one, so the order
 * of the tests is the precedence.
 */
#include "core/overview_stats.h"

namespace vek::core::overview {

std::optional<Decimal> trailing_pe(const std::optional<Decimal>& provider_pe,
                                   const std::optional<Decimal>& price,
                                   const std::optional<Decimal>& trailing_eps) {
  if (provider_pe) return provider_pe;
  // A price of 50 and an EPS of -2 give -25.
  if (price && price->is_positive() && trailing_eps && !trailing_eps->is_zero()) {
    return price->checked_div(*trailing_eps);
  }
  return std::nullopt;
}

std::optional<Decimal> dividend_yield(const std::optional<Decimal>& dividend_rate,
                                      const std::optional<Decimal>& trailing_annual_rate,
                                      const std::optional<Decimal>& trailing_annual_yield,
                                      const std::optional<Decimal>& yield,
                                      const std::optional<Decimal>& price, bool summary_has_entries) {
  if (!dividend_rate && !trailing_annual_rate && !trailing_annual_yield && !yield) {
    return summary_has_entries ? std::optional<Decimal>(Decimal(0)) : std::nullopt;
  }
  // Presence alone picks the rate: a negative dividend rate is not replaced by the trailing annual
  // one, and the yields below are tried instead.
  const auto& rate = dividend_rate ? dividend_rate : trailing_annual_rate;
  if (rate && !rate->is_negative() && price && price->is_positive()) return rate->checked_div(*price);
  if (trailing_annual_yield && !trailing_annual_yield->is_negative()) return trailing_annual_yield;
  if (yield && !yield->is_negative()) {
    // 1.5 becomes 0.015, while exactly 0.25 stays as it is.
    return *yield > dec("0.25") ? *yield / Decimal(100) : *yield;
  }
  return std::nullopt;
}

}  // namespace vek::core::overview
