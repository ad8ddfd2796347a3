#pragma once
// What the performance page's four widgets show, computed from the window's rows: deposits
// and withdrawals by month, the movers of held positions, income by month and payer, and
// the buys and sells with their months and largest trades. Each is a pure function of its
// inputs and returns fresh lists.
//
// The month bucketing, totals, mover arithmetic and orderings are the core's
// (`core/perf_widgets.h`): flows by month is `monthly_flows` (deposits `inflow`,
// withdrawals `outflow`), the totals `flow_totals`, one mover `window_movers`, the movers'
// order `sort_movers`, the payers' order `sort_by_amount_then_name` and the trades' order
// `sort_by_amount_desc`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/perf_widgets.h"

namespace vek::app::performance::widgets {

using MonthFlow = core::perf_widgets::MonthlyFlow;
using Mover = core::perf_widgets::Mover;  // `value_change` is the gain

// In tab order; the selection signal holds the index.
enum class WidgetKind : uint8_t { Movers, Flows, Trades, Dividends };
inline constexpr size_t kWidgetCount = 4;
// In chip order.
enum class WidgetTimeframe : uint8_t { Day5, Month1, Month3, Month6, Ytd, Year1, Max };
inline constexpr size_t kTimeframeCount = 7;

// One chip label per widget, in kind order, as the window state holds them.
using WidgetTimeframes = std::array<std::string, kWidgetCount>;

// "movers", "flows", "trades", "dividends".
std::string_view widget_id(WidgetKind kind);
std::string_view widget_title(WidgetKind kind);
std::string_view widget_description(WidgetKind kind);
// The kind of a selection index; Movers for an index past the end.
WidgetKind widget_kind(uint32_t index);

// "5D" … "MAX".
std::string_view timeframe_label(WidgetTimeframe timeframe);
std::optional<WidgetTimeframe> timeframe_of_label(std::string_view label);
core::TimeRange time_range_of(WidgetTimeframe timeframe);
// "1M", "YTD", "3M", "1Y".
WidgetTimeframe default_timeframe(WidgetKind kind);
// The kind's entry; its default when the entry names no timeframe.
WidgetTimeframe timeframe_entry(const WidgetTimeframes& timeframes, WidgetKind kind);

// Whole seconds of the window's start, none for MAX.
std::optional<int64_t> window_start_seconds(WidgetTimeframe timeframe, core::Instant now);
// The UTC date of that start; none for MAX or a date the calendar cannot hold.
std::optional<core::Date> window_start_date(WidgetTimeframe timeframe, core::Instant now);

struct MoversData {
  std::vector<Mover> gainers;    // returns of 0 or more, highest first, at most 5
  std::vector<Mover> losers;     // negative returns, most negative first, at most 5
  bool history_loading = false;  // a held security's price history is still on its way
  friend bool operator==(const MoversData&, const MoversData&) = default;
};

// (name, amount): the income's display symbol (possibly empty) and its amount.
using PayerIncome = std::pair<std::string, core::Decimal>;

struct MonthIncome {
  std::vector<PayerIncome> payers;  // highest first, equal amounts by name
  core::Decimal total;
  int32_t year = 0;
  uint32_t month = 1;
  friend bool operator==(const MonthIncome&, const MonthIncome&) = default;
};

struct DividendsResult {
  std::vector<MonthIncome> months;      // every month from the first to the last with income
  std::vector<PayerIncome> top_payers;  // at most 3
  core::Decimal window_total;
  core::Decimal trailing_12m_total;  // over the 1Y timeframe's window, whatever the window
  friend bool operator==(const DividendsResult&, const DividendsResult&) = default;
};

struct TradeRow {
  std::optional<double> since;  // latest close ÷ price − 1
  std::string symbol;
  core::Decimal quantity;
  core::Decimal price;
  core::Decimal amount;  // the base amount's magnitude
  core::Date trade_date{};
  bool is_buy = true;
  friend bool operator==(const TradeRow&, const TradeRow&) = default;
};

inline constexpr size_t kMaxMovers = 5;
inline constexpr size_t kMaxPayers = 3;
inline constexpr size_t kMaxTrades = 100;

// The money put in and taken out of the selected accounts (empty: every account), as the
// performance figures count it (`performance::flow_rows`: shares moved in or out at their
// value, and what `outside` says came from or went to elsewhere, each in whole smallest
// units of `base`, so the months and their totals add up as shown), money in positive,
// summed by month over the days the figures count for the same range
// (`performance::flow_span` of the portfolio's stored `values`; without them, from the
// window's first day on).
std::vector<MonthFlow> compute_flows(std::span<const state::TransactionRow> rows,
                                     std::span<const std::string> selected, WidgetTimeframe timeframe,
                                     core::Instant now, const core::ledger_cash::OutsideMoney& outside,
                                     core::Currency base, std::span<const state::DatedPoint> values = {});

// Held positions with a name, summed per security across the selected accounts (first-seen
// order), with the window return of their cached closes; `loading` holds the security ids
// whose history is being fetched.
MoversData compute_movers(const state::SeriesCache& cache, WidgetTimeframe timeframe,
                          std::span<const state::HoldingRow> holdings, std::span<const std::string> selected,
                          core::Instant now, const std::set<std::string>& loading = {});

// Dividends and interest with a base amount in the selected accounts, as magnitudes.
DividendsResult compute_dividends(std::span<const state::TransactionRow> rows,
                                  std::span<const std::string> selected, WidgetTimeframe timeframe,
                                  core::Instant now);

// Buys and sells with a base amount in the selected accounts: bought per month as inflow,
// sold as outflow, from the window's start date (no upper bound).
std::vector<MonthFlow> compute_trade_months(std::span<const state::TransactionRow> rows,
                                            std::span<const std::string> selected, WidgetTimeframe timeframe,
                                            core::Instant now);

// The same trades as rows, largest amount first (ties in row order), at most 100, each
// with its return since the trade from the security's latest cached close, the trade's price
// read in today's shares across the splits among the rows.
std::vector<TradeRow> compute_trades(const state::SeriesCache& cache, WidgetTimeframe timeframe,
                                     std::span<const state::TransactionRow> rows,
                                     std::span<const std::string> selected, core::Instant now);

}  // namespace vek::app::performance::widgets
