/*
 * Turns prices into the stored previous close, day change and implausible flag, and currency bars
 * into a rate and a date; the functions share no state.
 */
#include "data/yahoo/day_change.h"

#include <chrono>

namespace vek::data::yahoo {

DayChange day_change(std::optional<core::Decimal> reported_previous_close,
                     std::optional<core::Decimal> bar_previous_close, const core::Decimal& price) {
  std::optional<core::Decimal> previous;
  if (bar_previous_close && bar_previous_close->is_positive()) previous = bar_previous_close;
  if (reported_previous_close && reported_previous_close->is_positive()) previous = reported_previous_close;
  if (!previous) return {};
  DayChange out;
  out.previous_close = previous;
  // Prices of one answer never overflow a difference; a checked one keeps a wild value
  // from stopping the program.
  out.change = price.checked_sub(*previous).value_or(core::Decimal());
  // The previous close is above 0 here, so this never divides by zero. From 100, a price of 175
  // gives exactly 0.75 and passes; 176 or 24 is flagged.
  auto ratio = out.change.abs().checked_div(*previous);
  out.implausible = !ratio || *ratio > core::dec("0.75");
  return out;
}

std::optional<core::Decimal> fx_rate_from_close(const core::Decimal& close, bool invert) {
  if (!close.is_positive()) return std::nullopt;
  if (!invert) return close;
  return core::Decimal(1).checked_div(close);
}

core::Date fx_bar_date(core::Instant at) {
  // 19:00 UTC on the 5th becomes 01:00 on the 6th.
  return core::Date(std::chrono::floor<std::chrono::days>(at + std::chrono::hours(6)));
}

}  // namespace vek::data::yahoo
