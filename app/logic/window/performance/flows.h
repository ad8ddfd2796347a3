#pragma once
// The money figures of a performance window over the window's transaction rows (the
// core's, core/perf_flows.h, which the agent reads too), and the overview dashboard's
// whole chain for the whole portfolio (series and metrics, flows, total gain,
// money-weighted return) in one call.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/window/performance/series.h"
#include "core/ledger_cash.h"
#include "core/perf_flows.h"

namespace vek::app::performance {

using core::performance::flow_span;
using core::performance::FlowRow;
using core::performance::FlowSpan;
using core::performance::in_span;
using core::performance::market_gain;
using core::performance::money_weighted_return;
using core::performance::window_flows;
using core::performance::WindowFlows;

// The rows the window's flows read (core::performance::flow_rows) of the window's rows, in
// the base currency the rows' base amounts are in.
std::vector<FlowRow> flow_rows(std::span<const state::TransactionRow> rows,
                               const core::ledger_cash::OutsideMoney& outside, core::Currency base);

// Each account's earliest trade date among the rows, or for an account kept by snapshots
// the first day its dated positions show it when earlier (core::performance).
FirstActivityDates first_activity_dates(std::span<const state::TransactionRow> rows,
                                        const core::ledger_cash::OutsideMoney& outside);

// The report's figures completed with the window's money: net contributions (0 without
// flows), total gain, dividends and the money-weighted return.
struct OverviewWindowSummary {
  std::optional<std::string> rates_wait;  // as the report's: then no line and no figure
  std::vector<charts::ChartSeries> series;
  std::optional<charts::Range> time_span;  // as the report's
  PerformanceMetrics metrics;
  bool flows_computed = false;
};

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
                                              const std::vector<FlowRow>& flow_rows,
                                              const ReportOptions& options, const core::theme::Theme& theme,
                                              core::Instant now);

}  // namespace vek::app::performance
