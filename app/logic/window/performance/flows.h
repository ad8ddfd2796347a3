#pragma once
// The money figures of a performance window, from the transactions: deposits and
// withdrawals as dated flows with their net, and the window's dividend income; and the
// overview dashboard's whole chain for the whole portfolio (series and metrics, flows,
// total gain, money-weighted return) in one call.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/logic/window/performance/series.h"
#include "core/ledger_cash.h"
#include "core/returns.h"

namespace vek::app::performance {

// Stored amounts are positive when cash leaves the account, so a flow is the stored base
// amount negated: money in positive.
struct WindowFlows {
  bool computed = false;  // false without both ends of the window
  core::Decimal net_contributions;
  std::optional<core::Decimal> dividends;  // absent when the window holds none
  // From the window's first point on, at 00:00 of the trade date, in row order: the
  // money-weighted return's, which puts the first point's value in.
  std::vector<core::DatedFlow> flows;
  friend bool operator==(const WindowFlows&, const WindowFlows&) = default;
};

// What a flow reads of a transaction. The window keeps one of these per flow, not the whole
// row: at L the rows' texts made the flows' copies tens of MB.
struct FlowRow {
  std::string account_id;
  core::TransactionKind kind = core::TransactionKind::Other;
  core::Date trade_date{};
  std::optional<core::Decimal> amount_in_base;  // signed as stored
  friend bool operator==(const FlowRow&, const FlowRow&) = default;
};

// The days whose flows a window counts, as instants at 00:00 UTC of a trade date, both ends
// included (none: no bound): from the window's first stored value, the flows before it being
// held in that value, or from the first flow when the window starts with the history; up
// to its last stored value. The performance figures and the contributions widget both count
// by it, so their nets agree over one range.
struct FlowSpan {
  std::optional<double> from;
  std::optional<double> to;
  friend bool operator==(const FlowSpan&, const FlowSpan&) = default;
};
bool in_span(const FlowSpan& span, core::Date trade_date);
// The span of a window from `start` (none: the whole history) over the portfolio's stored
// values (ascending). Without values, from the start's day on.
FlowSpan flow_span(std::span<const state::DatedPoint> values, std::optional<double> start);

// The Transfer and Dividend rows with a base amount dated within [start, end] (00:00 UTC of
// the trade date, both ends included), or up to `end` from the first when `flows_from` is
// minus infinity (a window that starts with the history starts from nothing). All counts
// every account; the others their own, compared accounts together.
WindowFlows window_flows(std::span<const FlowRow> rows, const AccountScope& scope, bool has_start,
                         bool has_end, core::Currency currency, double start, double end,
                         std::optional<double> flows_from = std::nullopt);

// The rows the window's flows read, with the fields they use: the Dividend rows and the
// deposits and withdrawals with a base amount as they are; shares moved in or out as their
// market value that day arriving or leaving, and none between two of the portfolio's
// accounts (both legs take one value, so they cancel where both are counted); for an
// account in `outside.accounts` each trade, income and fee as money from or to elsewhere
// (a buy is put in, a sale's proceeds and a dividend taken out); and the part of a row in
// `outside.rows` as money put in (or, negative, taken out) on its day, at the row's own
// rate.
std::vector<FlowRow> flow_rows(std::span<const state::TransactionRow> rows,
                               const core::ledger_cash::OutsideMoney& outside);

// The report's figures completed with the window's money: net contributions (0 without
// flows), total gain, dividends and the money-weighted return.
struct OverviewWindowSummary {
  std::vector<charts::ChartSeries> series;
  std::optional<charts::Range> time_span;  // as the report's
  PerformanceMetrics metrics;
  bool flows_computed = false;
};

// Each account's earliest trade date among the rows.
FirstActivityDates first_activity_dates(std::span<const state::TransactionRow> rows);

// The period change (exact to the float's last binary digit) less the net contributions:
// start + net + gain = end. Absent without both values, without computed flows, or for a
// change beyond the decimal.
std::optional<core::Decimal> market_gain(const PerformanceMetrics& metrics, const WindowFlows& flows);
// The money-weighted annual return of the window: the start value put in, the flows, the
// end value taken out at the range's end (the last point's value standing until then, as
// for the annualized return). Absent without both ends, when it has no answer, or over
// fewer stored days than the annualized return needs too (a day's move as a yearly rate
// means nothing).
std::optional<core::Decimal> money_weighted_return(const PerformanceMetrics& metrics,
                                                   const WindowFlows& flows, core::Currency base);

// The whole portfolio (scope All) over `options`' range.
OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history,
                                              std::span<const state::TransactionRow> rows,
                                              const ReportOptions& options, const core::theme::Theme& theme,
                                              core::Instant now);
// The same from the accounts' first activity dates and the rows the flows read
// (`flow_rows`), found once beforehand.
OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history, const FirstActivityDates& first,
                                              std::span<const FlowRow> flow_rows,
                                              const ReportOptions& options, const core::theme::Theme& theme,
                                              core::Instant now);

}  // namespace vek::app::performance
