/*
 * Gathers the whole portfolio's series, figures and money flows for one window in a single call.
 * The overload that takes transaction rows first works out the first activity dates and flow rows
 * from the snapshot's outside money, then passes them to the second overload, which runs the
 * report and moves its parts into the summary. A caller that already holds those two inputs can go
 * straight to the second and skip the pass over the rows.
 */
#include "app/logic/window/performance/flows.h"

namespace vek::app::performance {

std::vector<FlowRow> flow_rows(std::span<const state::TransactionRow> rows,
                               const core::ledger_cash::OutsideMoney& outside, core::Currency base) {
  return core::performance::flow_rows(rows, outside, base);
}

FirstActivityDates first_activity_dates(std::span<const state::TransactionRow> rows,
                                        const core::ledger_cash::OutsideMoney& outside) {
  return core::performance::first_activity_dates(rows, outside);
}

OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history,
                                              std::span<const state::TransactionRow> rows,
                                              const ReportOptions& options, const core::theme::Theme& theme,
                                              core::Instant now) {
  const core::ledger_cash::OutsideMoney& outside = state::outside_money_of(snapshot);
  return overview_window_summary(snapshot, history, first_activity_dates(rows, outside),
                                 flow_rows(rows, outside, snapshot.base_currency), options, theme, now);
}

OverviewWindowSummary overview_window_summary(const state::PortfolioSnapshot& snapshot,
                                              const CacheHandle& history, const FirstActivityDates& first,
                                              const std::vector<FlowRow>& rows, const ReportOptions& options,
                                              const core::theme::Theme& theme, core::Instant now) {
  ReportOptions all = options;
  // Clears the scope on a copy, so a caller's narrower selection cannot shrink the figures and its
  // own options stay as they were.
  all.scope = {};
  PerformanceReport report = compute_report(snapshot, history, all, first, theme, now, &rows);
  OverviewWindowSummary s;
  s.rates_wait = std::move(report.rates_wait);
  s.series = std::move(report.series);
  s.time_span = report.time_span;
  s.metrics = std::move(report.metrics);
  // Read from the summary because the report's metrics were just moved away; a window lacking
  // either end counts as having no flows computed.
  s.flows_computed = s.metrics.start_time.has_value() && s.metrics.end_time.has_value();
  // Zero stands for no flows, but while rates are awaited the value stays absent, so that an
  // unknown sum is not shown as a real zero.
  if (!s.metrics.net_contributions && !s.rates_wait) s.metrics.net_contributions = core::Decimal();
  return s;
}

}  // namespace vek::app::performance
