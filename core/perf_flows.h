#pragma once
// The money of a performance window, from the transactions: deposits and withdrawals as
// dated flows with their net, the window's dividend income, the total gain and the
// money-weighted return; and `window_figures`, the window's whole set of figures for a
// scope of accounts, which the Performance page, the Overview's widgets and the agent's
// performance tool all read.

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/ledger_cash.h"
#include "core/perf_window.h"
#include "core/records.h"
#include "core/returns.h"
#include "core/valuation.h"

namespace vek::core::performance {

// What a flow reads of a transaction. Stored amounts are positive when cash leaves the
// account, so a flow is the stored base amount negated: money in positive. A flow is money
// that moved: its base amount is in whole units of the base currency's smallest coin,
// rounded once (half to even, as amounts are shown) where it was converted, so that the
// deposits, the withdrawals and their net add up to the cent as they are shown. A dividend is
// income: its exact converted amount, so that the window's dividends are rounded once.
struct FlowRow {
  std::string account_id;
  TransactionKind kind = TransactionKind::Other;
  Date trade_date{};
  std::optional<Decimal> amount_in_base;  // signed as stored
  friend bool operator==(const FlowRow&, const FlowRow&) = default;
};

struct WindowFlows {
  bool computed = false;  // false without both ends of the window
  Decimal net_contributions;
  std::optional<Decimal> dividends;  // absent when the window holds none
  // From the window's first point on, at 00:00 of the trade date, in row order: the
  // money-weighted return's, which puts the first point's value in.
  std::vector<DatedFlow> flows;
  friend bool operator==(const WindowFlows&, const WindowFlows&) = default;
};

// The days whose flows a window counts, as instants at 00:00 UTC of a trade date, both ends
// included (none: no bound): from the window's first stored value, the flows before it being
// held in that value, or from the first flow when the window starts with the history; up
// to its last stored value, or with no end where that is the history's last, which holds
// every later row. The performance figures and the contributions widget both count by it,
// so their nets agree over one range.
struct FlowSpan {
  std::optional<double> from;
  std::optional<double> to;
  friend bool operator==(const FlowSpan&, const FlowSpan&) = default;
};
bool in_span(const FlowSpan& span, Date trade_date);
// The span of a window from `start` (none: the whole history) to the history's end over the
// portfolio's stored values (ascending), from the value the window opens at
// (time_range::opening_index with `opens_before`, as window_metrics opens it). Without
// values, from the start's day on.
FlowSpan flow_span(std::span<const DatedPoint> values, std::optional<double> start,
                   std::optional<double> opens_before = std::nullopt);
// Where the money of a window opening at the value at `first` begins: there, unless that
// value stands from before the range's `start` and no value of the window follows it (the
// prices stopped before the range began): then at the start's day, the money of the months
// between being no more the range's than their prices are.
double flows_start(double first, std::optional<double> start, bool later_value);

// Whether the scope counts the account's rows: All every account, the others their own,
// compared accounts together.
bool counts(const AccountScope& scope, std::string_view account_id);

// The Transfer and Dividend rows with a base amount dated within [start, end] (00:00 UTC of
// the trade date, both ends included), or up to `end` from the first when `flows_from` is
// minus infinity (a window that starts with the history starts from nothing). With
// `ends_with_history` the window's last point is the history's, which holds the rows dated
// after it (an import past the last price day): their flows count too, taken at that point.
WindowFlows window_flows(std::span<const FlowRow> rows, const AccountScope& scope, bool has_start,
                         bool has_end, Currency currency, double start, double end,
                         std::optional<double> flows_from = std::nullopt, bool ends_with_history = false);

// A base amount as a flow carries it: in whole smallest units of `base`.
Decimal flow_amount(const Decimal& amount_in_base, Currency base);

// Whether it is a transfer of shares of a known security that is not cash-like (a cash-like
// holding's units are cash, and a security not known is taken as one): shares moved in or
// out, which move no cash.
bool moves_held_shares(const Transaction& t, const Security* security);

// Whether the ledger lists a cash amount for a row: a split moves no cash whatever it was
// stored with, and shares moved in or out carry a cost, not money; both list none ("—").
bool lists_amount(TransactionKind kind, bool moves_shares);
// The cash effect the ledger lists for a transaction, money in positive
// (transaction::listing_amount); none where lists_amount says none.
std::optional<Decimal> listed_amount(const Transaction& t, const Security* security);

// What a transaction's flows read in the base currency: its amount on the trade date (none
// without a rate); whether it moves shares of a known security that is not cash-like (a
// cash-like holding's units are cash, and a security not known is taken as one), and then
// their value that day (valuation::transfer_value_in_base, at the close `bars` holds where
// the row has no price), signed as a stored amount: money in negative.
struct BaseAmounts {
  std::optional<Decimal> amount_in_base;
  std::optional<Decimal> moved_value_in_base;
  bool moves_shares = false;
};
BaseAmounts base_amounts(const Transaction& t, const Security* security, const valuation::SeriesMap* bars,
                         const FxRates& fx, Currency base);

// A transaction with what flow_rows reads of it, for a reader without the window's rows.
struct FlowSource {
  std::string id;
  std::string account_id;
  std::string security_id;
  TransactionKind kind = TransactionKind::Other;
  Date trade_date{};
  Decimal quantity;
  Decimal amount;
  std::optional<Decimal> amount_in_base;
  std::optional<Decimal> moved_value_in_base;
  bool moves_shares = false;
};
FlowSource flow_source(const Transaction& t, const Security* security, const valuation::SeriesMap* bars,
                       const FxRates& fx, Currency base);

// The rows the window's flows read, with the fields they use, from rows that carry a
// transaction's id, account_id, security_id, kind, trade_date, quantity, amount, its
// amount_in_base and moved_value_in_base and whether it moves_shares (a transaction row of
// the window, or its agent's): the Dividend rows and the deposits and withdrawals with a
// base amount as they are; shares moved in or out as their market value that day arriving
// or leaving, and none between two of the portfolio's accounts (both legs take one value, so
// they cancel where both are counted); for an account in `outside.accounts` each trade,
// income and fee as money from or to elsewhere (a buy is put in, a sale's proceeds and a
// dividend taken out); the part of a row in `outside.rows` as money put in (or,
// negative, taken out) on its day, at the row's own rate; and each of `outside.arrivals`
// with a value and of `outside.appeared` as money put in on its day. Each amount in `base` as a flow carries
// it (flow_amount), a dividend's exact.
template <class Row>
std::vector<FlowRow> flow_rows(std::span<const Row> rows, const ledger_cash::OutsideMoney& outside,
                               Currency base);

// Each account's earliest trade date among the rows (any with account_id and trade_date).
template <class Row>
FirstActivityDates first_activity_dates(std::span<const Row> rows);
// As above, and for an account kept by snapshots the first day `outside.appeared` shows it
// from nothing when that is earlier: its series' zeros before then are no value it had, so
// its line, its annualized and money-weighted returns start there.
template <class Row>
FirstActivityDates first_activity_dates(std::span<const Row> rows, const ledger_cash::OutsideMoney& outside);

// The period change (exact to the float's last binary digit) less the net contributions:
// start + net + gain = end. Absent without both values, without computed flows, or for a
// change beyond the decimal.
std::optional<Decimal> market_gain(const PerformanceMetrics& metrics, const WindowFlows& flows);
// The money-weighted annual return of the window: the start value put in, the flows, the
// end value taken out at the last point, over the days the points span as the annualized
// return is. Absent without both ends, when it has no answer, or over
// fewer stored days than the annualized return needs too (a day's move as a yearly rate
// means nothing).
std::optional<Decimal> money_weighted_return(const PerformanceMetrics& metrics, const WindowFlows& flows,
                                             Currency base);

// What a window's figures are worked out from: the value history's series and the accounts
// that have them, each account's first activity, the rows the flows read (flow_rows) and
// the benchmark's closes.
struct WindowInputs {
  const SeriesTable& series;
  SeriesAccounts accounts;
  const FirstActivityDates& first;
  std::span<const FlowRow> flow_rows;
  const DatedSeries& benchmark;
};

// The window's metrics (window_metrics over the scope's lists from its metric start) with
// its money: net contributions and total gain (absent without both ends of the window),
// dividends and the money-weighted return. `value` and `growth` are the points the figures
// read, the first and last of `value` the days they cover.
struct WindowFigures {
  PerformanceMetrics metrics;
  DatedSeries value;
  DatedSeries growth;
  std::optional<double> range_end;
  bool flows_computed = false;
};
// `whole`: the scope's lists (scope_series) when the caller has them already.
WindowFigures window_figures(const WindowInputs& in, const AccountScope& scope, const TimeRange& range,
                             Instant now, Currency base, const RiskSettings& risk,
                             const ScopeSeries* whole = nullptr);

// ---------------------------------------------------------------------------------------

namespace perf_flows_detail {

// Shares moved between two of the portfolio's accounts: one account's move out and
// another's move in of as many shares of the security on one day. Both legs take one
// value, so the whole portfolio sees no flow while each account sees its own.
template <class Row>
std::unordered_map<const Row*, Decimal> paired_moves(std::span<const Row> rows) {
  using Key = std::tuple<std::string_view, Date, Decimal>;
  std::map<Key, std::vector<const Row*>> outs;
  for (const Row& row : rows)
    if (row.moves_shares && row.quantity.is_negative())
      outs[{row.security_id, row.trade_date, row.quantity.abs()}].push_back(&row);
  std::unordered_map<const Row*, Decimal> out;
  if (outs.empty()) return out;
  for (const Row& row : rows) {
    if (!row.moves_shares || row.quantity.is_negative()) continue;
    auto it = outs.find({row.security_id, row.trade_date, row.quantity});
    if (it == outs.end()) continue;
    auto& legs = it->second;
    const auto leg = std::find_if(legs.begin(), legs.end(), [&](const Row* o) {
      return o->account_id != row.account_id && !out.count(o);
    });
    if (leg == legs.end()) continue;
    const std::optional<Decimal>& value =
        (*leg)->moved_value_in_base ? (*leg)->moved_value_in_base : row.moved_value_in_base;
    if (!value) continue;
    out.emplace(*leg, value->abs());
    out.emplace(&row, -value->abs());
  }
  return out;
}

}  // namespace perf_flows_detail

template <class Row>
std::vector<FlowRow> flow_rows(std::span<const Row> rows, const ledger_cash::OutsideMoney& outside,
                               Currency base) {
  std::vector<FlowRow> out;
  // `stored` signed as a stored amount: positive when money leaves for elsewhere.
  auto add = [&](const Row& row, TransactionKind kind, const Decimal& stored) {
    out.push_back({row.account_id, kind, row.trade_date, flow_amount(stored, base)});
  };
  const auto paired = perf_flows_detail::paired_moves(rows);
  for (const Row& row : rows) {
    if (row.moves_shares) {
      const auto pair = paired.find(&row);
      const std::optional<Decimal>& value =
          pair != paired.end() ? std::optional(pair->second) : row.moved_value_in_base;
      if (value && !value->is_zero()) add(row, row.kind, *value);
      continue;
    }
    if (!row.amount_in_base) continue;
    const Decimal& amount = *row.amount_in_base;
    const bool untracked = outside.accounts.count(row.account_id) > 0;
    switch (row.kind) {
      case TransactionKind::Dividend:
        // Income, not money moved: summed exact, rounded once where the sum is shown.
        out.push_back({row.account_id, row.kind, row.trade_date, amount});
        if (untracked) add(row, TransactionKind::Transfer, transaction::listing_amount(row.kind, amount));
        break;
      case TransactionKind::Transfer: add(row, row.kind, amount); break;
      case TransactionKind::Buy:
      case TransactionKind::Sell:
      case TransactionKind::Interest:
      case TransactionKind::Fee:
        if (untracked) add(row, TransactionKind::Transfer, transaction::listing_amount(row.kind, amount));
        break;
      default: break;
    }
    if (untracked) continue;
    if (const auto part = outside.rows.find(row.id); part != outside.rows.end() && !row.amount.is_zero())
      if (auto share = part->second.checked_div(row.amount.abs()))
        if (auto in_base = amount.abs().checked_mul(*share))
          add(row, TransactionKind::Transfer, -*in_base);  // money put in is stored negative
  }
  // Shares that came with no buy behind them, put in at their value on their day.
  for (const ledger_cash::Arrival& a : outside.arrivals)
    if (a.value_in_base && !a.value_in_base->is_zero())
      out.push_back({a.account_id, TransactionKind::Transfer, a.day, flow_amount(-*a.value_in_base, base)});
  for (const ledger_cash::Appearance& a : outside.appeared)
    if (!a.value_in_base.is_zero())
      out.push_back({a.account_id, TransactionKind::Transfer, a.day, flow_amount(-a.value_in_base, base)});
  return out;
}

template <class Row>
FirstActivityDates first_activity_dates(std::span<const Row> rows) {
  // Hashed while scanning: a ledger has many rows and few accounts.
  std::unordered_map<std::string_view, Date> earliest;
  for (const Row& row : rows) {
    auto [it, fresh] = earliest.try_emplace(row.account_id, row.trade_date);
    if (!fresh && row.trade_date < it->second) it->second = row.trade_date;
  }
  FirstActivityDates out;
  for (const auto& [id, date] : earliest) out.emplace(std::string(id), date);
  return out;
}

template <class Row>
FirstActivityDates first_activity_dates(std::span<const Row> rows, const ledger_cash::OutsideMoney& outside) {
  FirstActivityDates out = first_activity_dates(rows);
  for (const ledger_cash::Appearance& a : outside.appeared) {
    auto [it, fresh] = out.try_emplace(a.account_id, a.day);
    if (!fresh && a.day < it->second) it->second = a.day;
  }
  return out;
}

}  // namespace vek::core::performance
