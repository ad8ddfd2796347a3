// The Performance page's metrics strip offscreen: building it with all nineteen cards shown,
// and one metrics publication re-texting every card, each timed on the UI thread with the
// layout and paint that follow.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/pages/performance/metrics_header_view.h"
#include "bench/app/ui/overview_bench_window.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace {

namespace performance_metrics_bench {

namespace logic = vek::app::performance;
using vek::data::config::MetricPref;

// Keeps one offscreen window and one metrics context, over which a strip of cards can be built
// again and again or kept and fed new figures. The build benchmark sets the figures first, then
// times each construction and deletes the strip untimed. The publication benchmark builds a single
// strip and times each write to the metrics signal together with the events it causes. Both need
// the application to exist before the bench object, since that holds a QWidget by value.
struct StripBench {
  StripBench() : scope(vek::reactive::Scope::root().child()) {
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    std::vector<MetricPref> prefs = vek::app::window::default_performance_metric_prefs();
    // Turns every card on whatever the defaults hide, and stores the result before the grid
    // context is taken from the state.
    for (MetricPref& p : prefs) p.visible = true;
    s.layout.performance_metric_prefs.set(prefs);
    scope.run([&] {
      ctx.metrics = vek::reactive::create_signal(logic::PerformanceMetrics{});
      ctx.grid = *vek::app::customize::surface_grid_context(s, logic::kMetricsSurface, false, {});
      ctx.minimized = s.layout.performance_metrics_minimized;
      ctx.widgets_visible = s.layout.performance_widgets_visible;
    });
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1280, 820);
    window.show();
    QCoreApplication::processEvents();
  }
  ~StripBench() { scope.dispose(); }
  QWidget* build() {
    QWidget* strip = scope.run([&] { return vek::app::ui::performance::metrics_strip(ctx, true, true); });
    strip->setParent(&window);
    strip->setGeometry(0, 0, 1280, 300);
    // Giving a widget a new parent hides it, so it has to be shown again before it is laid out and
    // painted.
    strip->show();
    QCoreApplication::processEvents();
    return strip;
  }

  vek::reactive::Scope scope;
  vek::app::state::AppState s;
  logic::MetricsContext ctx;
  QWidget window;
};

// At k = 1 the figures agree: 112000 less 100000 is the change of 12000, which is also 5000
// contributed plus 7000 gained.
logic::PerformanceMetrics record(double k) {
  logic::PerformanceMetrics m;
  m.start_value = 100000 * k;
  m.end_value = 112000 * k;
  m.total_return = 0.12 * k;
  m.period_change = 12000 * k;
  m.annualized = 0.08 * k;
  m.max_drawdown = -7.5 * k;
  m.volatility = 0.18 * k;
  m.alpha = 0.01 * k;
  m.sharpe = 1.1 * k;
  m.sortino = 1.4 * k;
  m.beta = 0.9 * k;
  m.info_ratio = 0.3 * k;
  m.var_95 = -0.02 * k;
  m.cvar_95 = -0.03 * k;
  m.calmar = 0.7 * k;
  // The decimals from here on do not depend on k, so they stay the same from one publication to
  // the next.
  m.net_contributions = vek::core::dec("5000");
  m.market_gain = vek::core::dec("7000");
  m.dividends = vek::core::dec("850.25");
  m.xirr = vek::core::dec("0.071");
  return m;
}

void BM_PerformanceMetricStripBuild19(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-performance-metrics");
  StripBench b;
  b.ctx.metrics.set(record(1));
  for (auto _ : state) {
    QWidget* strip = b.build();
    state.PauseTiming();
    delete strip;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PerformanceMetricStripBuild19)->Unit(benchmark::kMillisecond);

void BM_PerformanceMetricsPublication19(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-performance-metrics");
  StripBench b;
  // The returned strip is not kept: the window is its parent and deletes it.
  b.build();
  double k = 1;
  for (auto _ : state) {
    // Climbs by 0.01 and returns to 1 once past 1.5, so each record differs from the one before:
    // the first pass publishes an end value of about 113120.
    k = k > 1.5 ? 1 : k + 0.01;
    b.ctx.metrics.set(record(k));
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_PerformanceMetricsPublication19)->Unit(benchmark::kMillisecond);

}  // namespace performance_metrics_bench

}  // namespace
