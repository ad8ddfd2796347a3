/*
 * Recomputes the overview's performance figures and chart inside reactive effects and publishes
 * them to output signals. Each effect stops early while the page is inactive; otherwise it reads
 * its inputs, fills the report options, runs a StatsSource function under a timer and publishes.
 * Metrics are compared first, so an equal result does not notify readers. The snapshot and rows
 * are tracked apart from being read, so data borrowed in with_inputs must also be tracked in
 * read_inputs.
 */
#include "app/logic/views/overview_grid/derivation.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/logic/config/config.h"
#include "app/logic/views/performance/settings.h"
#include "core/datetime.h"

namespace vek::app::overview_grid {

namespace {
namespace derivation_detail {

// Equal bits are accepted as well as equal values: the same NaN on both sides would fail == and be
// republished on every run, while 0.0 and -0.0 differ in bits but pass ==.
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
  const auto t0 = std::chrono::steady_clock::now();
  auto result = run();
  const uint64_t ms = perf::elapsed_ms(t0, std::chrono::steady_clock::now());
  perf::record(derivation_timer(), ms, source.trace);
  return result;
}

// The inputs every derivation reads, with tracking, while the page shows. The snapshot and
// the transactions are read in place by `with_inputs`: copying a large ledger would cost
// more than the computation over a year.
struct Inputs {
  performance::CacheHandle history;
  core::config::LayeredConfig config;
};

// Must run inside the effect that is to be subscribed. The history cache is taken untracked, so
// replacing that signal's value alone causes no rerun, while the config is both copied and tracked
// by get().
Inputs read_inputs(const OverviewCtx& ctx, const std::shared_ptr<std::atomic<uint64_t>>& frame_ids) {
  const state::AppState& s = ctx.state;
  s.portfolio.portfolio_snapshot.track();
  s.portfolio.transaction_rows.track();
  ctx.overview_series.track();
  Inputs in;
  in.history.cache = s.history.series.get_untracked();
  in.history.frame_ids = frame_ids;
  in.config = s.prefs.config.get();
  return in;
}

// The snapshot and the span over the rows are borrowed for the length of the callback, so f must
// return a result that does not point into them.
template <class F>
auto with_inputs(const OverviewCtx& ctx, F&& f) {
  return ctx.state.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    return ctx.state.portfolio.transaction_rows.with_untracked(
        [&](const std::vector<state::TransactionRow>& rows) { return f(snapshot, std::span(rows)); });
  });
}

}  // namespace derivation_detail
}  // namespace

StatsSource default_stats_source() {
  StatsSource s;
  s.period_stats = [](const state::PortfolioSnapshot& snapshot, const performance::CacheHandle& history,
                      std::span<const state::TransactionRow> rows, const performance::ReportOptions& options,
                      const core::theme::Theme& theme, core::Instant now) {
    return performance::overview_window_summary(snapshot, history, rows, options, theme, now);
  };
  s.compute_series = [](const state::PortfolioSnapshot& snapshot, const performance::CacheHandle& history,
                        const performance::ReportOptions& options,
                        const performance::FirstActivityDates& first, const core::theme::Theme& theme,
                        core::Instant now) {
    return performance::compute_report(snapshot, history, options, first, theme, now);
  };
  s.trace = perf::tracing_on();
  return s;
}

perf::PerfMetric& derivation_timer() { return perf::timer(kDerivationLabel); }

// Decides whether readers are notified, so a metric left out here could change without being
// published. Doubles have no tolerance: 0.1 against 0.1000001 counts as a change.
bool same_stats(const PerformanceMetrics& a, const PerformanceMetrics& b) {
  using derivation_detail::same_decimal;
  using derivation_detail::same_double;
  return same_double(a.start_time, b.start_time) && same_double(a.end_time, b.end_time) &&
         same_double(a.start_value, b.start_value) && same_double(a.end_value, b.end_value) &&
         same_double(a.total_return, b.total_return) && same_double(a.period_change, b.period_change) &&
         same_double(a.annualized, b.annualized) && same_double(a.max_drawdown, b.max_drawdown) &&
         same_double(a.volatility, b.volatility) && same_double(a.alpha, b.alpha) &&
         same_double(a.sharpe, b.sharpe) && same_double(a.sortino, b.sortino) &&
         same_double(a.beta, b.beta) && same_double(a.info_ratio, b.info_ratio) &&
         same_double(a.var_95, b.var_95) && same_double(a.cvar_95, b.cvar_95) &&
         same_double(a.calmar, b.calmar) && same_double(a.var_confidence, b.var_confidence) &&
         same_decimal(a.net_contributions, b.net_contributions) &&
         same_decimal(a.market_gain, b.market_gain) && same_decimal(a.dividends, b.dividends) &&
         same_decimal(a.xirr, b.xirr);
}

// Returns true only when the target was set. The untracked read keeps a calling effect from
// depending on its own output, which would make each set trigger another run.
bool publish_stats(reactive::Signal<PerformanceMetrics> target, PerformanceMetrics next) {
  if (!target.is_alive()) return false;
  if (target.with_untracked([&](const PerformanceMetrics& held) { return same_stats(held, next); }))
    return false;
  target.set(std::move(next));
  return true;
}

// Only the risk-free rate follows the config; the confidence and the Sortino target are fixed, so
// these figures can differ from those under widget_risk_settings for the same range.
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

void page_stats_effect(const OverviewCtx& ctx, reactive::Signal<PerformanceMetrics> out, StatsSource source) {
  using namespace derivation_detail;
  // Made outside the lambda so that reruns share one counter; inside it, every run would start
  // again from 0.
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  reactive::create_effect([ctx, out, source = std::move(source), frame_ids] {
    // Read first, so an inactive page returns before any computation; the tracked read is also
    // what reruns the effect when the page becomes active.
    if (!ctx.overview_active.get()) return;
    Inputs in = read_inputs(ctx, frame_ids);
    performance::ReportOptions options;
    options.percent = true;
    options.range = {core::TimeRange::Kind::All};
    options.chart_width = 800;
    options.risk = page_risk_settings(in.config);
    options.base = ctx.state.portfolio.base_currency.get();
    // Untracked: a theme change alone does not recompute the figures, and the next run picks up
    // the new theme.
    const core::theme::Theme theme = ctx.state.prefs.theme.get_untracked();
    PerformanceMetrics stats = with_inputs(ctx, [&](const state::PortfolioSnapshot& snapshot, auto rows) {
      return timed(source, [&] {
        return source.period_stats(snapshot, in.history, rows, options, theme, core::now_utc()).metrics;
      });
    });
    publish_stats(out, std::move(stats));
  });
}

void risk_stats_effect(const OverviewCtx& ctx, core::TimeRange period,
                       reactive::Signal<PerformanceMetrics> out, StatsSource source) {
  using namespace derivation_detail;
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  reactive::create_effect([ctx, period, out, source = std::move(source), frame_ids] {
    if (!ctx.overview_active.get()) return;
    Inputs in = read_inputs(ctx, frame_ids);
    performance::ReportOptions options;
    options.percent = true;
    options.range = period;
    options.chart_width = 480;
    options.risk = widget_risk_settings(in.config);
    options.base = config::base_currency(in.config);
    const core::theme::Theme theme = ctx.state.prefs.theme.get_untracked();
    PerformanceMetrics stats = with_inputs(ctx, [&](const state::PortfolioSnapshot& snapshot, auto rows) {
      return timed(source, [&] {
        // compute_series takes no rows, so the first activity dates are derived from them here;
        // inside timed, that work counts in the recorded time.
        const performance::FirstActivityDates first = performance::first_activity_dates(rows);
        return source.compute_series(snapshot, in.history, options, first, theme, core::now_utc()).metrics;
      });
    });
    publish_stats(out, std::move(stats));
  });
}

charts::ChartSpec performance_chart_spec(std::vector<charts::ChartSeries> series, bool percent,
                                         core::Currency base) {
  // Tested before series is moved away below. One series with two points is enough; a null points
  // pointer or a single point does not count, so an empty list gets the empty text.
  const bool drawable = std::any_of(series.begin(), series.end(), [](const charts::ChartSeries& s) {
    return s.points && s.points->size() >= 2;
  });
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(series), false);
  spec.value_kind = percent ? charts::ChartValueKind::signed_percent() : charts::ChartValueKind::money(base);
  if (!drawable) spec.empty_text = std::string(kNoPerformanceHistory);
  return spec;
}

void chart_data_effect(const OverviewCtx& ctx, ChartInputs chart, ChartOutputs out, StatsSource source) {
  using namespace derivation_detail;
  auto frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
  // Range, width and returns are signals that rerun the effect; benchmark and area are values
  // copied with chart and stay fixed for the effect's lifetime.
  reactive::create_effect([ctx, chart, out, source = std::move(source), frame_ids] {
    if (!ctx.overview_active.get()) return;
    Inputs in = read_inputs(ctx, frame_ids);
    const core::TimeRange range = chart.range.get();
    const double width = chart.width.get();
    const bool returns = chart.returns.get();
    const uint64_t excluded = ctx.state.portfolio.accounts.with(
        [](const std::vector<core::Account>& accounts) { return snapshot_account_count(accounts); });
    performance::ReportOptions options;
    // A benchmark forces percent: with returns false and benchmark 1 the report is still in
    // percent, and the spec below is given the same flag so its value format matches.
    options.percent = returns || chart.benchmark != 0;
    options.area = chart.area != 0;
    options.show_benchmark = chart.benchmark != 0;
    options.range = range;
    options.chart_width = chart_point_target(width);
    options.risk = widget_risk_settings(in.config);
    options.base = config::base_currency(in.config);
    const core::theme::Theme theme = ctx.state.prefs.theme.get_untracked();
    performance::OverviewWindowSummary summary =
        with_inputs(ctx, [&](const state::PortfolioSnapshot& snapshot, auto rows) {
          return timed(source, [&] {
            return source.period_stats(snapshot, in.history, rows, options, theme, core::now_utc());
          });
        });
    // Unlike the metrics, the spec is replaced on each run without a comparison. Series and
    // metrics are separate members, so moving the first out leaves the second intact for
    // publish_stats.
    if (out.spec.is_alive())
      out.spec.set(std::make_shared<const charts::ChartSpec>(
          performance_chart_spec(std::move(summary.series), options.percent, options.base)));
    publish_stats(out.stats, std::move(summary.metrics));
    if (out.excluded_accounts.is_alive() && out.excluded_accounts.get_untracked() != excluded)
      out.excluded_accounts.set(excluded);
  });
}

}  // namespace vek::app::overview_grid
