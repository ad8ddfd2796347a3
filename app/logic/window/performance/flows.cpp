#include "app/logic/window/performance/flows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"

namespace vek::app::performance {

namespace {
using Kind = AccountScope::Kind;

bool counts(const AccountScope& scope, const std::string& account_id) {
  switch (scope.kind) {
    case Kind::All: return true;
    case Kind::One: return !scope.ids.empty() && scope.ids.front() == account_id;
    case Kind::Separate:
    case Kind::Aggregate: return std::find(scope.ids.begin(), scope.ids.end(), account_id) != scope.ids.end();
  }
  return false;
}

// The date and time of day of Unix seconds, the time of day taken positive; none outside
// the years a date-time holds.
std::optional<core::LocalDateTime> local_time_of(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  const double days = std::floor(seconds / 86400.0);
  if (std::abs(days) > 1e7) return std::nullopt;
  const core::Date date{std::chrono::sys_days(std::chrono::days(static_cast<int64_t>(days)))};
  const auto midnight = core::start_of_day(date);
  if (!midnight) return std::nullopt;
  const double of_day = seconds - days * 86400.0;
  return *midnight +
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(of_day));
}
bool moves_shares(const state::TransactionRow& row) { return row.moves_shares; }

// Shares moved between two of the portfolio's accounts: one account's move out and
// another's move in of as many shares of the security on one day. Both legs take one
// value, so the whole portfolio sees no flow while each account sees its own.
std::unordered_map<const state::TransactionRow*, core::Decimal> paired_moves(
    std::span<const state::TransactionRow> rows) {
  using Key = std::tuple<std::string_view, core::Date, core::Decimal>;
  std::map<Key, std::vector<const state::TransactionRow*>> outs;
  for (const state::TransactionRow& row : rows)
    if (moves_shares(row) && row.quantity.is_negative())
      outs[{row.security_id, row.trade_date, row.quantity.abs()}].push_back(&row);
  std::unordered_map<const state::TransactionRow*, core::Decimal> out;
  if (outs.empty()) return out;
  for (const state::TransactionRow& row : rows) {
    if (!moves_shares(row) || row.quantity.is_negative()) continue;
    auto it = outs.find({row.security_id, row.trade_date, row.quantity});
    if (it == outs.end()) continue;
    auto& legs = it->second;
    const auto leg = std::find_if(legs.begin(), legs.end(), [&](const state::TransactionRow* o) {
      return o->account_id != row.account_id && !out.count(o);
    });
    if (leg == legs.end()) continue;
    const std::optional<core::Decimal>& value =
        (*leg)->moved_value_in_base ? (*leg)->moved_value_in_base : row.moved_value_in_base;
    if (!value) continue;
    out.emplace(*leg, value->abs());
    out.emplace(&row, -value->abs());
  }
  return out;
}
}  // namespace

bool in_span(const FlowSpan& span, core::Date trade_date) {
  const double at = static_cast<double>(charts::utc_midnight(trade_date));
  return (!span.from || at >= *span.from) && (!span.to || at <= *span.to);
}

FlowSpan flow_span(std::span<const state::DatedPoint> values, std::optional<double> start) {
  const auto first = start
                         ? std::find_if(values.begin(), values.end(),
                                        [&](const state::DatedPoint& p) { return double(p.time) >= *start; })
                         : values.begin();
  if (first == values.end()) {
    if (!start) return {};
    return {std::floor(*start / 86400.0) * 86400.0, std::nullopt};
  }
  FlowSpan span;
  span.to = double(values.back().time);
  if (first != values.begin()) span.from = double(first->time);
  return span;
}

WindowFlows window_flows(std::span<const FlowRow> rows, const AccountScope& scope, bool has_start,
                         bool has_end, core::Currency currency, double start, double end,
                         std::optional<double> flows_from) {
  WindowFlows out;
  if (!has_start || !has_end) return out;
  out.computed = true;
  const bool from_nothing = flows_from && std::isinf(*flows_from) && *flows_from < 0;
  // From nothing every flow is the window's; else those before its first point are held in
  // its start value.
  const FlowSpan span{from_nothing ? std::nullopt : std::optional(start), end};
  for (const FlowRow& row : rows) {
    const bool dividend = row.kind == core::TransactionKind::Dividend;
    if (!dividend && row.kind != core::TransactionKind::Transfer) continue;
    if (!row.amount_in_base || !counts(scope, row.account_id)) continue;
    if (!in_span(span, row.trade_date)) continue;
    const double at = static_cast<double>(charts::utc_midnight(row.trade_date));
    if (dividend) {
      out.dividends = out.dividends.value_or(core::Decimal()) + row.amount_in_base->abs();
      continue;
    }
    const core::Decimal amount = -*row.amount_in_base;
    out.net_contributions += amount;
    // The first value holds the flows before it (a flow on its day too, should it be
    // stamped at 00:00): the money-weighted return starts there.
    if (from_nothing && at <= start) continue;
    const auto midnight = core::start_of_day(row.trade_date);
    if (midnight) out.flows.push_back({*midnight, core::Money{amount, currency}});
  }
  return out;
}

std::vector<FlowRow> flow_rows(std::span<const state::TransactionRow> rows,
                               const core::ledger_cash::OutsideMoney& outside) {
  using core::TransactionKind;
  std::vector<FlowRow> out;
  // `stored` signed as a stored amount: positive when money leaves for elsewhere.
  auto add = [&](const state::TransactionRow& row, TransactionKind kind, const core::Decimal& stored) {
    out.push_back({row.account_id, kind, row.trade_date, stored});
  };
  const std::unordered_map<const state::TransactionRow*, core::Decimal> paired = paired_moves(rows);
  for (const state::TransactionRow& row : rows) {
    if (moves_shares(row)) {
      const auto pair = paired.find(&row);
      const std::optional<core::Decimal>& value =
          pair != paired.end() ? std::optional(pair->second) : row.moved_value_in_base;
      if (value && !value->is_zero()) add(row, row.kind, *value);
      continue;
    }
    if (!row.amount_in_base) continue;
    const core::Decimal& amount = *row.amount_in_base;
    const bool untracked = outside.accounts.count(row.account_id) > 0;
    switch (row.kind) {
      case TransactionKind::Dividend:
        add(row, row.kind, amount);
        if (untracked)
          add(row, TransactionKind::Transfer, core::transaction::listing_amount(row.kind, amount));
        break;
      case TransactionKind::Transfer: add(row, row.kind, amount); break;
      case TransactionKind::Buy:
      case TransactionKind::Sell:
      case TransactionKind::Interest:
      case TransactionKind::Fee:
        if (untracked)
          add(row, TransactionKind::Transfer, core::transaction::listing_amount(row.kind, amount));
        break;
      default: break;
    }
    if (untracked) continue;
    if (const auto part = outside.rows.find(row.id); part != outside.rows.end() && !row.amount.is_zero())
      if (auto share = part->second.checked_div(row.amount.abs()))
        if (auto in_base = amount.abs().checked_mul(*share))
          add(row, TransactionKind::Transfer, -*in_base);  // money put in is stored negative
  }
  return out;
}

FirstActivityDates first_activity_dates(std::span<const state::TransactionRow> rows) {
  // Hashed while scanning: a ledger has many rows and few accounts.
  std::unordered_map<std::string_view, core::Date> earliest;
  for (const state::TransactionRow& row : rows) {
    auto [it, fresh] = earliest.try_emplace(row.account_id, row.trade_date);
    if (!fresh && row.trade_date < it->second) it->second = row.trade_date;
  }
  FirstActivityDates out;
  for (const auto& [id, date] : earliest) out.emplace(std::string(id), date);
  return out;
}

std::optional<core::Decimal> market_gain(const PerformanceMetrics& m, const WindowFlows& flows) {
  if (!m.period_change || !flows.computed) return std::nullopt;
  const auto change = core::Decimal::from_double_exact(*m.period_change);
  if (!change) return std::nullopt;
  return *change - flows.net_contributions;
}

std::optional<core::Decimal> money_weighted_return(const PerformanceMetrics& m, const WindowFlows& flows,
                                                   core::Currency base) {
  if (!m.first_value || !m.end_value || !m.start_time || !m.end_time) return std::nullopt;
  if (!((*m.end_time - *m.start_time) / 86400 >= kShortestAnnualDays - 0.5)) return std::nullopt;
  const auto start = local_time_of(*m.start_time);
  // As the time-weighted rate: a range of set length is a rate over its own length, the
  // last stored value standing until the range's end.
  const auto end = local_time_of(m.range_end ? std::max(*m.range_end, *m.end_time) : *m.end_time);
  const auto start_value = core::Decimal::from_double_exact(*m.first_value);
  const auto end_value = core::Decimal::from_double_exact(*m.end_value);
  if (!start || !end || !start_value || !end_value) return std::nullopt;
  return core::window_money_weighted_return(*start, core::Money{*start_value, base}, *end,
                                            core::Money{*end_value, base}, flows.flows);
}

OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history,
                                              std::span<const state::TransactionRow> rows,
                                              const ReportOptions& options, const core::theme::Theme& theme,
                                              core::Instant now) {
  return overview_window_summary(snapshot, history, first_activity_dates(rows),
                                 flow_rows(rows, snapshot.outside_money), options, theme, now);
}

OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history, const FirstActivityDates& first,
                                              std::span<const FlowRow> rows, const ReportOptions& options,
                                              const core::theme::Theme& theme, core::Instant now) {
  ReportOptions all = options;
  all.scope = {};
  PerformanceReport report = compute_report(snapshot, history, all, first, theme, now);
  const PerformanceMetrics& m = report.metrics;
  const WindowFlows flows =
      window_flows(rows, all.scope, m.start_time.has_value(), m.end_time.has_value(), options.base,
                   m.start_time.value_or(0), m.end_time.value_or(0), m.flows_from);
  OverviewWindowSummary s;
  s.series = std::move(report.series);
  s.time_span = report.time_span;
  s.metrics = m;
  s.flows_computed = flows.computed;
  s.metrics.net_contributions = flows.net_contributions;
  s.metrics.market_gain = market_gain(m, flows);
  s.metrics.dividends = flows.dividends;
  s.metrics.xirr = money_weighted_return(m, flows, options.base);
  return s;
}

}  // namespace vek::app::performance
