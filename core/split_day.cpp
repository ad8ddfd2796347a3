/*
 * Recomputes a quote's previous close and day change against a split-adjusted close. The first
 * function turns the ledger into a lookup by security and day, and the second reads it without
 * changing it. Whenever an input or an intermediate result is unusable, the quote is returned as
 * it came.
 */
#include "core/split_day.h"

#include <chrono>

#include "core/market_hours.h"

namespace vek::core::split_day {

SplitDays split_days(std::span<const Transaction> transactions) {
  SplitDays out;
  for (const Transaction& t : transactions)
    if (t.kind == TransactionKind::Split && t.quantity.is_positive())
      out[t.security_id].try_emplace(t.trade_date, t.quantity);
  return out;
}

Quote on_split_day(Quote quote, const SplitDays& splits) {
  if (!quote.previous_close || !quote.previous_close->is_positive()) return quote;
  const auto of = splits.find(quote.security_id);
  if (of == splits.end()) return quote;
  const Date day = utc_date(quote.ts);
  // For a Monday quote this starts at Sunday and steps back to Friday; upper_bound then leaves out
  // a split dated Friday itself.
  std::chrono::sys_days session = std::chrono::sys_days{day} - std::chrono::days{1};
  // The session the previous close is of; ten days bound a run of holidays.
  for (int i = 0; i < 10 && !market_hours::is_trading_day(Date{session}); ++i)
    session -= std::chrono::days{1};
  Decimal ratio(1);
  for (auto it = of->second.upper_bound(Date{session}); it != of->second.end() && it->first <= day; ++it)
    ratio = ratio.checked_mul(it->second).value_or(ratio);
  if (ratio == Decimal(1)) return quote;
  const std::optional<Decimal> adjusted = quote.previous_close->checked_div(ratio);
  if (!adjusted) return quote;
  const std::optional<Decimal> move = quote.last.checked_sub(*adjusted);
  const std::optional<Decimal> stored_move = quote.last.checked_sub(*quote.previous_close);
  // With a 2:1 split, close 100 and last 51, the move 1 beats −49.
  if (!move || !stored_move || !(move->abs() < stored_move->abs())) return quote;
  quote.previous_close = *adjusted;
  quote.day_change = *move;
  return quote;
}

}  // namespace vek::core::split_day
