/*
 * Derives performance figures and chart lines in reactive effects and publishes them to signals.
 * An effect checks that the page is active, gathers a request with its report options, and submits
 * a closure that computes from that request alone. The closure returns a second closure, which
 * stores the answer in the output signals. Statistics pass a field-by-field comparison first, so
 * an equal record leaves its signal untouched. The run counter and frame id counter are made once
 * per effect and shared by its successive runs.
 */
#include "app/logic/pages/overview_grid/derivation.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/performance/settings.h"
#include "app/logic/window/state/network_state.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/datetime.h"

namespace vek::app::overview_grid {

namespace {
// Two empty values are equal, and an empty one never equals a held one. The bit comparison makes a
// NaN equal to the same NaN, which == would deny; the == after it makes 0.0 equal to -0.0, whose
// bits differ.
bool same_double(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return !a && !b;
  return std::bit_cast<uint64_t>(*a) == std::bit_cast<uint64_t>(*b) || *a == *b;
}

bool same_decimal(const std::optional<core::Decimal>& a, const std::optional<core::Decimal>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// Times one run of the computation and counts it.
template <class F>
auto timed(const StatsSource& source, F&& run) {
  // The clock starts inside the work itself, so time spent waiting for a worker is not counted.
  // The record is made only once the run has returned its result.
  const auto t0 = std::chrono::steady_clock::now();
  auto result = run();
  const uint64_t ms = perf::elapsed_ms(t0, std::chrono::steady_clock::now());
  perf::record(derivation_timer(), ms, source.trace);
  return result;
}

// What a computation reads, gathered on the window's thread (the inputs with tracking).
struct Request {
  // The work takes this by value and shares ownership of the inputs, so it reads no signal while
  // it computes and the inputs outlive a newer set arriving meanwhile.
  std::shared_ptr<const performance::DerivationInputs> inputs;
  performance::CacheHandle history;
  core::theme::Theme theme;
  core::Instant now{};
};

// Call it inside the effect: the series and the inputs are read with tracking, so a change in them
// reruns it. The history cache and the theme are read untracked; they are picked up at the next
// run but do not cause one.
Request read_request(const OverviewCtx& ctx, const std::shared_ptr<std::atomic<uint64_t>>& frame_ids) {
  const state::AppState& s = ctx.state;
  ctx.overview_series.track();
  Request r;
  r.inputs = ctx.derivation_inputs.get();
  r.history.cache = s.history.series.get_untracked();
  r.history.frame_ids = frame_ids;
  r.theme = s.prefs.theme.get_untracked();
  r.now = core::now_utc();
  return r;
}

// The computations alone, for the work to carry.
StatsSource computations_of(StatsSource source) {
  // The runner is handed to submit_derivation separately, so the copy inside the work needs only
  // the computations and the trace flag.
  source.run = nullptr;
  return source;
}
}  // namespace

// Both functions take the same arguments but differ in result: period_stats gives a summary with
// metrics, series and time span, compute_series a full report. The runner stays empty, and the
// trace flag is read once here, so a source keeps the setting it was made with.
StatsSource default_stats_source() {
  StatsSource s;
  s.period_stats = [](const performance::DerivationInputs& in, const performance::CacheHandle& history,
                      const performance::ReportOptions& options, const core::theme::Theme& theme,
                      core::Instant now) {
    return performance::overview_window_summary(in.series, history, in.first, in.flow_rows, options, theme,
                                                now);
  };
  s.compute_series = [](const performance::DerivationInputs& in, const performance::CacheHandle& history,
                        const performance::ReportOptions& options, const core::theme::Theme& theme,
                        core::Instant now) {
    return performance::compute_report(in.series, history, options, in.first, theme, now);
  };
  s.trace = perf::tracing_on();
  return s;
}

perf::PerfMetric& derivation_timer() { return perf::stage(perf::PerfStage::OverviewWidgetDerivation); }

// A field added to the record must be added here too, otherwise a change in that field alone
// counts as equal and is not published.
bool same_stats(const PerformanceMetrics& a, const PerformanceMetrics& b) {
  return same_double(a.start_time, b.start_time) && same_double(a.end_time, b.end_time) &&
         same_double(a.start_value, b.start_value) && same_double(a.end_value, b.end_value) &&
         same_double(a.first_value, b.first_value) && same_double(a.flows_from, b.flows_from) &&
         same_double(a.range_end, b.range_end) && same_double(a.total_return, b.total_return) &&
         same_double(a.period_change, b.period_change) && same_double(a.annualized, b.annualized) &&
         same_double(a.max_drawdown, b.max_drawdown) && same_double(a.volatility, b.volatility) &&
         same_double(a.alpha, b.alpha) && same_double(a.sharpe, b.sharpe) &&
         same_double(a.sortino, b.sortino) && same_double(a.beta, b.beta) &&
         same_double(a.info_ratio, b.info_ratio) && same_double(a.var_95, b.var_95) &&
         same_double(a.cvar_95, b.cvar_95) && same_double(a.calmar, b.calmar) &&
         same_double(a.var_confidence, b.var_confidence) &&
         same_decimal(a.net_contributions, b.net_contributions) &&
         same_decimal(a.market_gain, b.market_gain) && same_decimal(a.dividends, b.dividends) &&
         same_decimal(a.xirr, b.xirr);
}

// The answer can arrive after the widget that owned the signal is gone, hence the liveness test
// before anything is read. The held record is compared untracked, so publishing subscribes nobody.
// False means either a dead target or an equal record.
bool publish_stats(reactive::Signal<PerformanceMetrics> target, PerformanceMetrics next) {
  if (!target.is_alive()) return false;
  if (target.with_untracked([&](const PerformanceMetrics& held) { return same_stats(held, next); }))
    return false;
  target.set(std::move(next));
  return true;
}

// Only the rate follows the configuration; a configured confidence or Sortino target changes the
// widgets' figures but not the page's.
performance::RiskSettings page_risk_settings(const core::config::LayeredConfig& config) {
  performance::RiskSettings r;
  r.risk_free_rate = performance::performance_config(config).risk_free_rate;
  r.var_confidence = 0.95;
  r.sortino_target = 0.0;
  return r;
}

performance::RiskSettings widget_risk_settings(const core::config::LayeredConfig& config) {
  return performance::risk_settings(config);
}

// A NaN or infinite width counts as 32, and so does the 0 of a chart not yet measured, so a
// derivation can run before layout. Width 620 gives 19, which is raised to 320; a width of 12800
// gives 400.
double chart_point_target(double width) {
  const double w = std::isfinite(width) ? std::max(width, 32.0) : 32.0;
  return std::max(320.0, std::floor(std::floor(w) / 32));
}

uint64_t snapshot_account_count(std::span<const core::Account> accounts) {
  uint64_t n = 0;
  for (const core::Account& a : accounts)
    if (a.tracking == core::Tracking::Snapshot) ++n;
  return n;
}

// Computes the metrics over kPageStatsRange with the page's fixed risk settings. Of the summary
// only the metrics are kept; the chart lines are dropped.
void page_stats_effect(const OverviewCtx& ctx, reactive::Signal<PerformanceMetrics> out, StatsSource source) {
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  auto runs = performance::scoped_derivation_runs();
  reactive::create_effect([ctx, out, source = std::move(source), frame_ids, runs] {
    // Read before everything else, so a hidden page gathers no inputs and submits no work;
    // becoming active reruns the effect.
    if (!ctx.overview_active.get()) return;
    Request r = read_request(ctx, frame_ids);
    // Without built inputs nothing is submitted and the target keeps the figures it holds.
    if (!r.inputs || !r.inputs->built) return;
    performance::ReportOptions options;
    options.percent = true;
    options.range = {kPageStatsRange};
    options.chart_width = 800;
    options.risk = ctx.state.prefs.config.with(page_risk_settings);
    // The outer closure does the computing and owns all it needs by value; the inner one it
    // returns touches the signal. Keep signal access out of the outer part, since it may run on a
    // worker.
    performance::submit_derivation(
        ctx.state, source.run, runs, [source = computations_of(source), r = std::move(r), options, out] {
          PerformanceMetrics stats = timed(source, [&] {
            return source.period_stats(*r.inputs, r.history, options, r.theme, r.now).metrics;
          });
          return std::function<void()>([out, stats = std::move(stats)] { publish_stats(out, stats); });
        });
  });
}

// Differs from the page's effect in taking its metrics from compute_series and its risk settings
// from the widget configuration. The period is captured by value, so another period needs a new
// effect.
void risk_stats_effect(const OverviewCtx& ctx, core::TimeRange period,
                       reactive::Signal<PerformanceMetrics> out, StatsSource source) {
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  auto runs = performance::scoped_derivation_runs();
  reactive::create_effect([ctx, period, out, source = std::move(source), frame_ids, runs] {
    if (!ctx.overview_active.get()) return;
    Request r = read_request(ctx, frame_ids);
    if (!r.inputs || !r.inputs->built) return;
    performance::ReportOptions options;
    options.percent = true;
    options.range = period;
    options.chart_width = 480;
    options.risk = ctx.state.prefs.config.with(widget_risk_settings);
    performance::submit_derivation(
        ctx.state, source.run, runs, [source = computations_of(source), r = std::move(r), options, out] {
          PerformanceMetrics stats = timed(source, [&] {
            return source.compute_series(*r.inputs, r.history, options, r.theme, r.now).metrics;
          });
          return std::function<void()>([out, stats = std::move(stats)] { publish_stats(out, stats); });
        });
  });
}

charts::ChartSpec performance_chart_spec(std::vector<charts::ChartSeries> series, bool percent,
                                         core::Currency base, std::optional<charts::Range> time_span,
                                         core::TimeRange::Kind range, bool offline, bool history_held) {
  // One line with two points is enough to draw. Both this test and the next must come before the
  // series are moved into the spec, which leaves the vector without its content.
  const bool drawable = std::any_of(series.begin(), series.end(), [](const charts::ChartSeries& s) {
    return s.points && s.points->size() >= 2;
  });
  // Tells a range holding a lone point from one holding none: with a time span, a single point
  // already selects the "not enough data" text, even when history_held is false.
  const bool some_points = std::any_of(series.begin(), series.end(), [](const charts::ChartSeries& s) {
    return s.points && !s.points->empty();
  });
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(series), false);
  spec.value_kind = percent ? charts::ChartValueKind::signed_percent() : charts::ChartValueKind::money(base);
  // A range without a line, of a portfolio that has history (in the range or before it), has
  // only not enough of it there. Offline, a missing history is one not fetched yet.
  if (!drawable)
    spec.empty_text = (some_points || history_held) && time_span
                          ? charts::not_enough_data_text(charts::range_label(range))
                      : offline ? std::string(kPerformanceHistoryOffline)
                                : std::string(kNoPerformanceHistory);
  // The time span is applied only when there is a line, so a spec with an empty text keeps the
  // axis it was built with.
  if (drawable) spec = charts::ChartSpec::with_time_span(std::move(spec), time_span);
  return spec;
}

// Produces a chart's lines and its statistics from one summary, so both describe the same inputs.
// Range, width and the returns switch are signals that rerun it; benchmark and area are plain
// values, fixed when the effect is made.
void chart_data_effect(const OverviewCtx& ctx, ChartInputs chart, ChartOutputs out, StatsSource source) {
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  auto runs = performance::scoped_derivation_runs();
  reactive::create_effect([ctx, chart, out, source = std::move(source), frame_ids, runs] {
    if (!ctx.overview_active.get()) return;
    Request r = read_request(ctx, frame_ids);
    const core::TimeRange range = chart.range.get();
    const double width = chart.width.get();
    const bool returns = chart.returns.get();
    const bool offline = ctx.state.status.network_state.get() == uint8_t(state::NetworkState::Offline);
    const uint64_t excluded = ctx.state.portfolio.accounts.with(
        [](const std::vector<core::Account>& accounts) { return snapshot_account_count(accounts); });
    // Published at once from the accounts, without waiting for the computation or for built
    // inputs. The comparison keeps an unchanged count from notifying readers.
    if (out.excluded_accounts.is_alive() && out.excluded_accounts.get_untracked() != excluded)
      out.excluded_accounts.set(excluded);
    performance::ReportOptions options;
    // A benchmark forces percents even when the returns switch is off.
    options.percent = returns || chart.benchmark != 0;
    options.area = chart.area != 0;
    options.show_benchmark = chart.benchmark != 0;
    options.range = range;
    options.chart_width = chart_point_target(width);
    options.risk = ctx.state.prefs.config.with(widget_risk_settings);
    // Tested only after the signals above are read, so that the effect already follows range,
    // width and settings while the inputs are still missing.
    if (!r.inputs || !r.inputs->built) return;
    performance::submit_derivation(
        ctx.state, source.run, runs,
        [source = computations_of(source), r = std::move(r), options, offline, out] {
          performance::OverviewWindowSummary summary = timed(
              source, [&] { return source.period_stats(*r.inputs, r.history, options, r.theme, r.now); });
          charts::ChartSpec made = performance_chart_spec(
              std::move(summary.series), options.percent, r.inputs->series.base_currency, summary.time_span,
              options.range.kind, offline, state::has_history(r.inputs->series));
          // When present, this reason replaces whichever empty text was chosen above.
          if (summary.rates_wait) made.empty_text = *summary.rates_wait;
          // Shared and immutable, so the publishing closure and the signal hold one spec without
          // copying its series.
          auto spec = std::make_shared<const charts::ChartSpec>(std::move(made));
          return std::function<void()>([out, spec = std::move(spec), stats = std::move(summary.metrics)] {
            // The spec is set on every answer without a comparison, while the statistics are
            // stored only if they differ. The two signals are checked for liveness separately.
            if (out.spec.is_alive()) out.spec.set(spec);
            publish_stats(out.stats, stats);
          });
        });
  });
}

}  // namespace vek::app::overview_grid
