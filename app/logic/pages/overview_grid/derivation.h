#pragma once
// The overview's performance figures, derived while the Overview shows: the page's (the
// whole history), each risk widget's (its period) and each chart widget's (its range, with
// the chart's lines). Each derivation is an effect that stops at the page-active gate and
// hands its computation to a worker, so the window's thread only gathers the inputs and
// publishes the answer. One computation of a derivation runs at a time; inputs that change
// meanwhile wait for it, and an answer to inputs that have since changed is dropped. Runs
// are timed under "Overview widget derivation", and only a changed record is published, so
// readers hear of real changes alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "core/chart/time_range.h"

namespace vek::app::overview_grid {

using performance::PerformanceMetrics;

inline constexpr std::string_view kDerivationLabel = "Overview widget derivation";
inline constexpr std::string_view kNoPerformanceHistory = "No performance history yet";
inline constexpr std::string_view kPerformanceHistoryOffline =
    "No price history yet: Vek is offline, so it hasn't been fetched.\n"
    "The chart fills in once Vek is back online.";

// The computations the derivations run and where; tests put counting fakes in their place.
struct StatsSource {
  std::function<performance::OverviewWindowSummary(
      const performance::DerivationInputs&, const performance::CacheHandle&,
      const performance::ReportOptions&, const core::theme::Theme&, core::Instant)>
      period_stats;
  std::function<performance::PerformanceReport(
      const performance::DerivationInputs&, const performance::CacheHandle&,
      const performance::ReportOptions&, const core::theme::Theme&, core::Instant)>
      compute_series;
  bool trace = false;  // writes the trace line of each run
  // Empty: the window's workers once main installed them, else at once on this thread.
  performance::Runner run;
};
// The performance computations, tracing as VEK_PERF_LOG asks.
StatsSource default_stats_source();

perf::PerfMetric& derivation_timer();

// Equal when every field is, the floats bit for bit (so a NaN equals itself).
bool same_stats(const PerformanceMetrics& a, const PerformanceMetrics& b);
// Stores the record when it differs from the one held; true when stored.
bool publish_stats(reactive::Signal<PerformanceMetrics> target, PerformanceMetrics next);

// The risk-free rate, a confidence of 0.95 and a zero Sortino target.
performance::RiskSettings page_risk_settings(const core::config::LayeredConfig& config);
// The configured rate and confidence (held within 0.5 .. 0.999), the Sortino target or
// else the rate.
performance::RiskSettings widget_risk_settings(const core::config::LayeredConfig& config);

// The chart's point budget: ⌊max(width, 32)⌋ ÷ 32, at least 320.
double chart_point_target(double width);

// Accounts kept as dated positions, which returns leave out.
uint64_t snapshot_account_count(std::span<const core::Account> accounts);

// The range of the page's statistics, which the metric strip and the metric widgets read.
inline constexpr core::TimeRange::Kind kPageStatsRange = core::TimeRange::Kind::All;

// The page's statistics into `ctx.widget_data`.
void page_stats_effect(const OverviewCtx& ctx, reactive::Signal<PerformanceMetrics> out,
                       StatsSource source = default_stats_source());
// A risk widget's statistics over its period.
void risk_stats_effect(const OverviewCtx& ctx, core::TimeRange period,
                       reactive::Signal<PerformanceMetrics> out, StatsSource source = default_stats_source());

// A chart widget's choices and what it draws.
struct ChartInputs {
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<double> width;  // the chart's laid-out width; 0 until measured
  reactive::Signal<bool> returns;  // returns rather than values
  uint8_t benchmark = 0;           // the benchmark's line
  uint8_t area = 0;                // the portfolio's line filled
};
struct ChartOutputs {
  reactive::Signal<std::shared_ptr<const charts::ChartSpec>> spec;
  reactive::Signal<PerformanceMetrics> stats;
  reactive::Signal<uint64_t> excluded_accounts;  // snapshot accounts the return leaves out
};
// The line chart's specification from the report: values in the base currency, returns as
// signed percents; "No performance history yet" when no line has two points (offline,
// that it waits for the market-data service), or "Not enough data for 6M…" when a range
// (`time_span`) has no line but holds a stored point or the portfolio has history
// (`history_held`) before it. The time axis covers `time_span` (the range asked for) where
// one is given. Until its first answer the card's spec has no text: the loading look.
charts::ChartSpec performance_chart_spec(std::vector<charts::ChartSeries> series, bool percent,
                                         core::Currency base,
                                         std::optional<charts::Range> time_span = std::nullopt,
                                         core::TimeRange::Kind range = core::TimeRange::Kind::All,
                                         bool offline = false, bool history_held = false);
void chart_data_effect(const OverviewCtx& ctx, ChartInputs in, ChartOutputs out,
                       StatsSource source = default_stats_source());

}  // namespace vek::app::overview_grid
