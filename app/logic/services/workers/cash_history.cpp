/*
 * Adds to a value series the cash the accounts held on each day. with_cash() first gathers, per
 * account and currency, today's cash and the dated moves, then estimates each day's cash by a
 * forward and a backward walk over the moves. The estimates are converted to the base currency and
 * summed into one figure per axis day. That figure is added to the existing points, and days
 * before the first point get points made of cash alone. Decimal steps that yield no result keep a
 * fallback value instead of failing the whole series.
 */
#include "app/logic/services/workers/cash_history.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

namespace vek::app::services {

namespace {
struct Move {
  core::Date day;
  core::Currency currency = core::Currency::USD;
  core::Decimal amount;  // money in positive
};

// Floors so that times before 1970 fall on their own UTC day: -1 second gives day -1, 1969-12-31,
// where truncation would give 1970-01-01.
core::Date day_of(double seconds) {
  const auto days = static_cast<int64_t>(std::floor(seconds / 86400.0));
  return core::Date(std::chrono::sys_days(std::chrono::days(days)));
}

double seconds_of(core::Instant t) {
  return static_cast<double>(std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

// When the checked sum has no result, the amount is left out and the sum stays as it was.
void add_to(core::Decimal& sum, const core::Decimal& amount) {
  if (auto next = sum.checked_add(amount)) sum = *next;
}
}  // namespace

std::vector<SeriesPoint> with_cash(
    std::span<const SeriesPoint> values, std::span<const core::Account* const> accounts,
    const core::ledger_cash::OutsideMoney& outside, std::span<const core::Holding> holdings,
    std::span<const core::Transaction* const> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::DateAxis& axis, const core::FxRates& fx, core::Currency base) {
  // Account id → currency → today's cash and the cash moves, oldest first.
  struct Bucket {
    core::Decimal today;
    std::vector<Move> moves;
  };
  std::map<std::string, std::map<core::Currency, Bucket>> buckets;
  for (const core::Account* a : accounts) {
    if (outside.accounts.count(a->id.str())) continue;
    // The entry is made even without a balance, because the loops below take a missing entry to
    // mean the account is not followed.
    auto& own = buckets[a->id.str()];
    if (a->cash_balance.is_positive()) add_to(own[a->cash_currency].today, a->cash_balance);
  }
  for (const core::Holding& h : holdings) {
    auto it = buckets.find(h.account_id.str());
    if (it == buckets.end()) continue;
    const auto s = securities.find(h.security_id);
    if (s == securities.end() || !core::sweep::is_cash_like_security(s->second)) continue;
    const core::Money& cost = h.basis_reported ? *h.basis_reported : h.cost_basis;
    add_to(it->second[cost.currency].today, h.cost_basis.amount);
  }
  std::optional<core::Date> first;
  bool any = false;
  for (const core::Transaction* row : transactions) {
    const core::Transaction& t = *row;
    auto it = buckets.find(t.account_id.str());
    if (it == buckets.end()) continue;
    // Taken before the cash test, so a transaction that moves no cash can still set the first day;
    // a split cannot.
    if (t.kind != core::TransactionKind::Split && (!first || t.trade_date < *first)) first = t.trade_date;
    if (!core::ledger_cash::moves_cash(t, securities)) continue;
    core::Decimal amount = core::transaction::listing_amount(t.kind, t.amount.amount);
    if (const auto part = outside.rows.find(t.id.str()); part != outside.rows.end())
      amount = amount.checked_add(part->second).value_or(amount);
    // A row wholly offset by outside money leaves no move: an effect of -1000 with a part of 1000
    // gives 0.
    if (amount.is_zero()) continue;
    it->second[t.amount.currency].moves.push_back({t.trade_date, t.amount.currency, amount});
    any = true;
  }
  for (const auto& [id, own] : buckets)
    for (const auto& [currency, bucket] : own) any = any || !bucket.today.is_zero();
  // With no moves and no cash today the series goes back untouched, without zero points put in
  // front of it.
  if (!any) return {values.begin(), values.end()};

  std::optional<core::Date> from = first;
  if (!values.empty()) {
    const core::Date first_point = day_of(values.front().x);
    if (!from || first_point < *from) from = first_point;
  }
  std::vector<std::pair<core::Date, core::Instant>> days;
  for (auto it = from ? axis.lower_bound(*from) : axis.begin(); it != axis.end(); ++it) days.push_back(*it);
  if (days.empty()) return {values.begin(), values.end()};

  // Each day's cash in each currency is what both the record's two ends allow: walking back
  // from today's cash undoing later moves, and walking forward from nothing through the
  // moves without going below zero (money spent that no deposit brought was never cash
  // held), plus what today's cash holds beyond the forward walk. A ledger that explains
  // its cash gives the same figure both ways.
  std::vector<double> cash(days.size(), 0.0);
  // Shared by all buckets without a reset, since each bucket overwrites every element; `cash` is
  // the one that accumulates.
  std::vector<core::Decimal> backward(days.size());
  std::vector<core::Decimal> forward(days.size());
  for (auto& [id, own] : buckets) {
    for (auto& [currency, bucket] : own) {
      // Both walks need the moves in day order. Order within a day matters too, as the forward
      // walk stops at zero: from 0, +100 then -100 ends at 0, but -100 then +100 ends at 100.
      std::stable_sort(bucket.moves.begin(), bucket.moves.end(), [](const Move& a, const Move& b) {
        return core::ledger_cash::walks_before(a.day, a.amount, b.day, b.amount);
      });
      core::Decimal f;
      size_t next = 0;
      auto step = [&](const Move& m) { f = std::max(f.checked_add(m.amount).value_or(f), core::Decimal()); };
      for (size_t i = 0; i < days.size(); ++i) {
        // A move on a day the axis lacks counts from the next axis day.
        for (; next < bucket.moves.size() && bucket.moves[next].day <= days[i].first; ++next)
          step(bucket.moves[next]);
        forward[i] = f;
      }
      // Moves after the last axis day still count towards the final figure that is compared with
      // today's cash.
      for (; next < bucket.moves.size(); ++next) step(bucket.moves[next]);
      // Cash no move explains: 800 today against a walk ending at 500 gives 300, which is allowed
      // on every day.
      const core::Decimal gap =
          std::max(bucket.today.checked_sub(f).value_or(core::Decimal()), core::Decimal());
      core::Decimal b = bucket.today;
      size_t undone = bucket.moves.size();
      for (size_t i = days.size(); i-- > 0;) {
        // Only moves after the day are undone, so the figure includes the day's own moves, as the
        // forward one does.
        for (; undone > 0 && bucket.moves[undone - 1].day > days[i].first; --undone)
          b = b.checked_sub(bucket.moves[undone - 1].amount).value_or(b);
        backward[i] = b;
      }
      for (size_t i = 0; i < days.size(); ++i) {
        const core::Decimal allowed = forward[i].checked_add(gap).value_or(forward[i]);
        // Say today holds 100 after -200 on day 1 and +100 on day 2. Walking back gives 200 for
        // day 0, but the forward walk allows 0, so 0 is held. The outer max covers a backward
        // figure below zero.
        const core::Decimal held = std::max(std::min(backward[i], allowed), core::Decimal());
        if (held.is_zero()) continue;
        std::optional<core::Decimal> in_base = held;
        if (currency != base) {
          const auto rate = fx.cross_rate_on(currency, base, days[i].first);
          // Without a rate for that day this currency's cash is left out of the day's sum, not
          // added unconverted.
          in_base = rate ? held.checked_mul(*rate) : std::nullopt;
        }
        if (in_base) cash[i] += in_base->to_double();
      }
    }
  }

  std::vector<SeriesPoint> out;
  out.reserve(values.size() + days.size());
  const std::optional<core::Date> first_point =
      values.empty() ? std::nullopt : std::optional(day_of(values.front().x));
  // Without any values there is no first point, and every day gets a point.
  for (size_t i = 0; i < days.size() && (!first_point || days[i].first < *first_point); ++i)
    out.push_back({seconds_of(days[i].second), cash[i]});
  size_t i = 0;
  // One pass over both lists, which relies on `values` being ascending. Points sharing a day get
  // the same cash; a point on a day outside `days` gets none.
  for (const SeriesPoint& p : values) {
    const core::Date day = day_of(p.x);
    while (i < days.size() && days[i].first < day) ++i;
    out.push_back({p.x, p.y + (i < days.size() && days[i].first == day ? cash[i] : 0.0)});
  }
  return out;
}

}  // namespace vek::app::services
