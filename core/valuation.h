#pragma once
// The portfolio's past rebuilt from today's holdings and the transaction log: its value
// on each day with price bars, the trade flows between those days, and the
// time-weighted growth index that chains the two.

#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/decimal_column.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/records.h"
#include "core/returns.h"
#include "core/time_column.h"

namespace vek::core {

namespace valuation {

using SecurityMap = std::unordered_map<SecurityId, Security>;
using BarsMap = std::map<SecurityId, std::vector<PriceBar>>;

// A security's bars as the valuation reads them, ascending by time: each bar's time, the
// price it is valued at (the adjusted close when it has one, else the close), and its
// close where some close is not its price. Flat arrays, two words a bar, where a list of
// bars holds every field of every bar.
struct PriceSeries {
  TimeColumn ts;
  DecimalColumn price;
  DecimalColumn close;  // empty while every close is its price

  size_t size() const { return ts.size(); }
  bool empty() const { return ts.empty(); }
  Decimal close_at(size_t i) const { return close.empty() ? price[i] : close[i]; }
  void reserve(size_t n);
  // Appends one bar; the times must not go down (or, until reverse(), not go up).
  void push_back(Instant t, const Decimal& bar_price, const Decimal& bar_close);
  void push_back(const PriceBar& bar) { push_back(bar.ts, bar.price(), bar.close); }
  // A series filled newest first (each time at or before the last) turned round.
  void reverse();
  void shrink_to_fit();

  friend bool operator==(const PriceSeries&, const PriceSeries&) = default;
};
using SeriesMap = std::map<SecurityId, PriceSeries>;

// A list of bars in any order as a series: sorted by time, bars of equal times kept in
// list order.
PriceSeries price_series(std::span<const PriceBar> bars);
SeriesMap series_map(const BarsMap& bars);

// The holdings the history values: all but those of cash-like securities (a holding
// whose security is unknown is kept).
std::vector<Holding> value_history_holdings(std::span<const Holding> holdings, const SecurityMap& securities);

// One point per day with bars (at that day's latest bar time), from the first day with
// activity on, valued in `base`. Quantities are today's, with later transactions undone.
// A day on which nothing could be priced has no point.
std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const BarsMap& bars,
                                                const FxRates& fx, Currency base);
std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const SeriesMap& bars,
                                                const FxRates& fx, Currency base);

// The days the history values, found in one pass over every bar: each UTC day with a bar
// of any security, at that day's latest bar time. Several histories over the same bars
// (the portfolio's and each account's) share one.
using DateAxis = std::map<Date, Instant>;
DateAxis date_axis(const SeriesMap& bars);
// The history over an axis found before; the same points as without it.
std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const SeriesMap& bars,
                                                const DateAxis& axis, const FxRates& fx, Currency base);

// Several holders' histories over one axis, each the same points as the history over
// that holder's own holdings and transactions alone, found in one walk back over the
// days: each security's bar of the day and each day's rates are found once for all.
struct Holder {
  std::span<const Holding> holdings;
  std::span<const Transaction> transactions;
  // The same rows as pointers into a list held elsewhere, in its order, where
  // `transactions` is empty: the walk reads the rows, never their place.
  std::span<const Transaction* const> rows = {};
};
std::vector<std::vector<ValuePoint>> portfolio_value_histories(std::span<const Holder> holders,
                                                               const SecurityMap& securities,
                                                               const SeriesMap& bars, const DateAxis& axis,
                                                               const FxRates& fx, Currency base);

// Whether each holder's history above has any point, from the same walk, each holder's
// stopping at its newest point: what tells which histories there are without valuing
// every day of each.
std::vector<bool> have_value_histories(std::span<const Holder> holders, const SecurityMap& securities,
                                       const SeriesMap& bars, const DateAxis& axis, const FxRates& fx,
                                       Currency base);

// Shares moved in (positive) or out (negative) at their market value on the transfer's
// day, in `base` at that day's rate: the quantity at the price the row carries, else at
// the price the history values that security with (the last bar on or before the day).
// None for a row that moves no shares, or without a price or a rate.
// `bars` are the security's, in `bars_currency`; none without them.
std::optional<Decimal> transfer_value_in_base(const Transaction& t, const PriceSeries* bars,
                                              Currency bars_currency, const FxRates& fx, Currency base);

// Buys and sells of the given securities as flows in `base`, with their stored sign,
// and shares moved in or out as `transfer_value_in_base` values them. Each flow is dated
// at 00:00 of the first valuation date on or after its trade date.
std::vector<DatedFlow> trade_flows(std::span<const Transaction> transactions,
                                   const std::unordered_set<SecurityId>& flow_securities,
                                   const std::set<Date>& valuation_dates, const SecurityMap& securities,
                                   const BarsMap& bars, const FxRates& fx, Currency base);
std::vector<DatedFlow> trade_flows(std::span<const Transaction> transactions,
                                   const std::unordered_set<SecurityId>& flow_securities,
                                   const std::set<Date>& valuation_dates, const SecurityMap& securities,
                                   const SeriesMap& bars, const FxRates& fx, Currency base);

// Ascending by time; flows of one time keep their order.
void sort_flows_by_time(std::vector<DatedFlow>& flows);

}  // namespace valuation

// The growth index of a value series, starting at 1: each step is the value over the
// previous value plus the flows of the step's day (counted once, at the day's first
// point). A step whose base is zero or below keeps the previous level.
std::vector<ValuePoint> time_weighted_return_with_flows(std::span<const ValuePoint> points,
                                                        std::span<const DatedFlow> flows);

// Each point's step base in that index: the previous value plus the flows of the point's
// day; the first point's is its day's flows alone, so that series starting later can be
// added to one begun before. A sum out of range is zero (its step keeps the level).
std::vector<Decimal> twr_step_bases(std::span<const ValuePoint> points, std::span<const DatedFlow> flows);

// The index from 1 at the first step, each later step times its value over its base; a
// base at or below zero, or arithmetic out of range, keeps the level. The lists are of one
// length: summed over several series, the steps of their values and bases together.
std::vector<Decimal> linked_growth(std::span<const Decimal> values, std::span<const Decimal> bases);

}  // namespace vek::core
