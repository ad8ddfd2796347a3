/*
 * Turns an account's balance, cash-like holdings and ledger rows into a cash figure for each day,
 * then lays those figures over a value series. account_cash gathers today's cash and sorted moves
 * by currency, cash_days picks the days, cash_on_days works out each day's amount, and add_cash
 * merges the sums into the points; the two with_cash overloads run these steps in that order.
 * Days, moves and points must all ascend, because the walks step through them by index and do not
 * go back. Amounts stay decimal until a day's figure is converted to base, and an overflow or a
 * missing rate leaves an amount out instead of failing the series.
 */
#include "data/history/cash_history.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

namespace vek::data::history {

namespace {
// Floors rather than truncates, so a time before 1970 lands on its own day: -1 gives day -1, where
// a cast alone would give day 0.
core::Date day_of(double seconds) {
  const auto days = static_cast<int64_t>(std::floor(seconds / 86400.0));
  return core::Date(std::chrono::sys_days(std::chrono::days(days)));
}

double seconds_of(core::Instant t) {
  return static_cast<double>(std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

// On overflow the sum keeps its old value and the amount is dropped.
void add_to(core::Decimal& sum, const core::Decimal& amount) {
  if (auto next = sum.checked_add(amount)) sum = *next;
}
}  // namespace

std::optional<AccountCash> account_cash(const core::Account& account,
                                        const core::ledger_cash::OutsideMoney& outside,
                                        std::span<const core::Holding> holdings,
                                        std::span<const core::Transaction* const> rows,
                                        const core::valuation::SecurityMap& securities) {
  if (outside.accounts.count(account.id.str())) return std::nullopt;
  std::map<core::Currency, AccountCash::Held> own;
  // A negative balance adds nothing, so borrowed money does not lower the cash.
  if (account.cash_balance.is_positive()) add_to(own[account.cash_currency].today, account.cash_balance);
  for (const core::Holding& h : holdings) {
    if (h.account_id != account.id) continue;
    const auto s = securities.find(h.security_id);
    if (s == securities.end() || !core::sweep::is_cash_like_security(s->second)) continue;
    // What it holds is its stored cost, in that cost's currency, as the totals count it: a
    // basis the broker reports in another currency names neither.
    add_to(own[h.cost_basis.currency].today, h.cost_basis.amount);
  }
  AccountCash out;
  const auto cash_like = core::ledger_cash::cash_like_ids(securities);
  for (const core::Transaction* row : rows) {
    const core::Transaction& t = *row;
    // The earliest date is found by comparison, so it does not depend on the order of the rows.
    // Rows that move no cash count here too, since this comes before the moves_cash check.
    if (t.kind != core::TransactionKind::Split && (!out.first || t.trade_date < *out.first))
      out.first = t.trade_date;
    if (!core::ledger_cash::moves_cash(t, cash_like)) continue;
    core::Decimal amount = core::transaction::listing_amount(t.kind, t.amount.amount);
    // The part is signed and added: a row of -100 with a part of 60 moves -40. If the two cancel,
    // the row leaves no move and does not set `any`.
    if (const auto part = outside.rows.find(t.id.str()); part != outside.rows.end())
      amount = amount.checked_add(part->second).value_or(amount);
    if (amount.is_zero()) continue;
    own[t.amount.currency].moves.push_back({t.trade_date, amount});
    out.any = true;
  }
  for (auto& [currency, held] : own) {
    out.any = out.any || !held.today.is_zero();
    // cash_on_days needs the moves by day, and the order within a day matters as well, because its
    // forward walk stops at zero: +100 then -100 ends at 0, while -100 then +100 ends at 100.
    std::stable_sort(held.moves.begin(), held.moves.end(),
                     [](const AccountCash::Move& a, const AccountCash::Move& b) {
                       return core::ledger_cash::walks_before(a.day, a.amount, b.day, b.amount);
                     });
    // An entry made through own[] starts with the default USD, so the currency has to be set from
    // the key.
    held.currency = currency;
    out.held.push_back(std::move(held));
  }
  return out;
}

CashDays cash_days(std::span<const SeriesPoint> values, std::optional<core::Date> first,
                   const core::valuation::DateAxis& axis) {
  std::optional<core::Date> from = first;
  if (!values.empty()) {
    const core::Date first_point = day_of(values.front().x);
    if (!from || first_point < *from) from = first_point;
  }
  CashDays days;
  // With neither a first row nor a value, the whole axis is taken.
  for (auto it = from ? axis.lower_bound(*from) : axis.begin(); it != axis.end(); ++it) days.push_back(*it);
  return days;
}

// Each day's cash in each currency is what both the record's two ends allow: walking back
// from today's cash undoing later moves, and walking forward from nothing through the
// moves without going below zero (money spent that no deposit brought was never cash
// held), plus what today's cash holds beyond the forward walk. A ledger that explains
// its cash gives the same figure both ways.
std::vector<std::vector<double>> cash_on_days(const AccountCash& cash, const CashDays& days,
                                              const core::FxRates& fx, core::Currency base) {
  std::vector<std::vector<double>> out;
  out.reserve(cash.held.size());
  std::vector<core::Decimal> backward(days.size());
  std::vector<core::Decimal> forward(days.size());
  for (const AccountCash::Held& held : cash.held) {
    std::vector<double>& each = out.emplace_back(days.size(), 0.0);
    core::Decimal f;
    size_t next = 0;
    auto step = [&](const AccountCash::Move& m) {
      f = std::max(f.checked_add(m.amount).value_or(f), core::Decimal());
    };
    for (size_t i = 0; i < days.size(); ++i) {
      // A move counts on its own day. The backward walk undoes only moves of strictly later days,
      // so both figures stand for the end of the same day.
      for (; next < held.moves.size() && held.moves[next].day <= days[i].first; ++next)
        step(held.moves[next]);
      forward[i] = f;
    }
    // Moves after the last day still have to be walked before the gap is taken; otherwise a later
    // deposit already in today's cash would pass for unexplained money and loosen the limit on
    // every day.
    for (; next < held.moves.size(); ++next) step(held.moves[next]);
    // For example, with 100 today and moves of +500 and then -450, the walk ends at 50 and the gap
    // is 50. Between the moves the limit is 500 + 50 and the backward figure is 100 + 450, both
    // 550.
    const core::Decimal gap = std::max(held.today.checked_sub(f).value_or(core::Decimal()), core::Decimal());
    core::Decimal b = held.today;
    size_t undone = held.moves.size();
    for (size_t i = days.size(); i-- > 0;) {
      for (; undone > 0 && held.moves[undone - 1].day > days[i].first; --undone)
        b = b.checked_sub(held.moves[undone - 1].amount).value_or(b);
      backward[i] = b;
    }
    for (size_t i = 0; i < days.size(); ++i) {
      const core::Decimal allowed = forward[i].checked_add(gap).value_or(forward[i]);
      // The backward figure can fall below zero, as when 50 is held today and 80 came in later;
      // such a day counts as 0.
      const core::Decimal kept = std::max(std::min(backward[i], allowed), core::Decimal());
      if (kept.is_zero()) continue;
      std::optional<core::Decimal> in_base = kept;
      if (held.currency != base) {
        const auto rate = fx.cross_rate_on(held.currency, base, days[i].first);
        in_base = rate ? kept.checked_mul(*rate) : std::nullopt;
      }
      // Without a rate, or when the product overflows, the day keeps the 0.0 it was filled with.
      if (in_base) each[i] = in_base->to_double();
    }
  }
  return out;
}

std::vector<SeriesPoint> add_cash(std::span<const SeriesPoint> values, const CashDays& days,
                                  std::span<const std::vector<double>* const> parts) {
  // Adding a day's zero changes no sum: none of them is a negative zero.
  std::vector<double> cash(days.size(), 0.0);
  for (const std::vector<double>* part : parts)
    for (size_t i = 0; i < days.size() && i < part->size(); ++i) cash[i] += (*part)[i];
  std::vector<SeriesPoint> out;
  out.reserve(values.size() + days.size());
  const std::optional<core::Date> first_point =
      values.empty() ? std::nullopt : std::optional(day_of(values.front().x));
  // With no values at all, every day becomes a point of cash alone.
  for (size_t i = 0; i < days.size() && (!first_point || days[i].first < *first_point); ++i)
    out.push_back({seconds_of(days[i].second), cash[i]});
  size_t i = 0;
  for (const SeriesPoint& p : values) {
    const core::Date day = day_of(p.x);
    while (i < days.size() && days[i].first < day) ++i;
    // The index stays on a matching day, so several points of one date each get that day's cash. A
    // point whose date is not among the days keeps its value.
    out.push_back({p.x, p.y + (i < days.size() && days[i].first == day ? cash[i] : 0.0)});
  }
  return out;
}

std::vector<SeriesPoint> with_cash(std::span<const SeriesPoint> values,
                                   std::span<const AccountCash* const> accounts,
                                   const core::valuation::DateAxis& axis, const core::FxRates& fx,
                                   core::Currency base) {
  std::optional<core::Date> first;
  bool any = false;
  for (const AccountCash* a : accounts) {
    any = any || a->any;
    if (a->first && (!first || *a->first < *first)) first = a->first;
  }
  // Returning here also keeps leading zero points from appearing for accounts that have rows but
  // no cash.
  if (!any) return {values.begin(), values.end()};
  const CashDays days = cash_days(values, first, axis);
  if (days.empty()) return {values.begin(), values.end()};
  std::vector<std::vector<double>> parts;
  for (const AccountCash* a : accounts)
    for (auto& part : cash_on_days(*a, days, fx, base)) parts.push_back(std::move(part));
  std::vector<const std::vector<double>*> order;
  // The pointers are taken only once `parts` is complete, since a growing vector would move its
  // elements and leave them dangling.
  for (const auto& part : parts) order.push_back(&part);
  return add_cash(values, days, order);
}

std::vector<SeriesPoint> with_cash(
    std::span<const SeriesPoint> values, std::span<const core::Account* const> accounts,
    const core::ledger_cash::OutsideMoney& outside, std::span<const core::Holding> holdings,
    std::span<const core::Transaction* const> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::DateAxis& axis, const core::FxRates& fx, core::Currency base) {
  // By account id, as the parts are summed.
  std::map<std::string, const core::Account*> by_id;
  // Floating-point sums depend on their order, so going by id gives the same result however the
  // caller lists the accounts. An id listed twice counts once, with its first entry.
  for (const core::Account* a : accounts) by_id.try_emplace(a->id.str(), a);
  std::map<std::string, std::vector<const core::Transaction*>> rows;
  for (const core::Transaction* t : transactions)
    if (by_id.count(t->account_id.str())) rows[t->account_id.str()].push_back(t);
  std::vector<AccountCash> cash;
  for (const auto& [id, a] : by_id) {
    const auto own = rows.find(id);
    // An account without rows still goes through with an empty span, as its cash today counts on
    // its own.
    auto found = account_cash(*a, outside, holdings,
                              own == rows.end() ? std::span<const core::Transaction* const>() : own->second,
                              securities);
    if (found) cash.push_back(std::move(*found));
  }
  std::vector<const AccountCash*> each;
  for (const auto& c : cash) each.push_back(&c);
  return with_cash(values, each, axis, fx, base);
}

}  // namespace vek::data::history
