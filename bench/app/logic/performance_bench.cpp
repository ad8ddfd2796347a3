// The Performance page's report and the overview's window summary on the large seeded
// portfolio (20 accounts, 20 years of daily history): the real return series of every
// account and of the whole, as the snapshot holds them, the history cache the window
// fills from them, and a benchmark over the same days. The report for all accounts, for
// every account as its own line, and for every account summed, at a chart width of 800;
// the summary over one year and over all history; and the overview's derivations, over the
// M portfolio as well.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"
#include "bench/app/logic/performance_bed.h"
#include "bench/support/portfolio.h"
#include "core/theme/theme.h"
#include "core/valuation.h"

namespace {

namespace performance = vek::app::performance;
namespace state = vek::app::state;
namespace core = vek::core;

using vek::app::bench::Bed;
using vek::app::bench::bed;

void report(benchmark::State& state, performance::AccountScope::Kind kind) {
  Bed& b = bed();
  if (b.snapshot.series.empty()) {
    state.SkipWithError("the return series could not be built");
    return;
  }
  performance::ReportOptions options;
  options.scope = {kind,
                   kind == performance::AccountScope::Kind::All ? std::vector<std::string>{} : b.account_ids};
  options.show_benchmark = true;
  options.chart_width = 800;
  size_t lines = 0;
  for (auto _ : state) {
    auto r = performance::compute_report(b.snapshot, b.history, options, b.first, b.theme, b.now);
    lines = r.series.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["points_per_series"] = static_cast<double>(b.snapshot.series.at("total").size());
}

void BM_PerformanceReportAll(benchmark::State& state) { report(state, performance::AccountScope::Kind::All); }
BENCHMARK(BM_PerformanceReportAll)->Unit(benchmark::kMillisecond);

void BM_PerformanceReportSeparate(benchmark::State& state) {
  report(state, performance::AccountScope::Kind::Separate);
}
BENCHMARK(BM_PerformanceReportSeparate)->Unit(benchmark::kMillisecond);

void BM_PerformanceReportAggregate(benchmark::State& state) {
  report(state, performance::AccountScope::Kind::Aggregate);
}
BENCHMARK(BM_PerformanceReportAggregate)->Unit(benchmark::kMillisecond);

void BM_OverviewWindowSummary(benchmark::State& state) {
  Bed& b = bed();
  if (b.snapshot.series.empty()) {
    state.SkipWithError("the return series could not be built");
    return;
  }
  performance::ReportOptions options;
  options.range = {state.range(0) == 0 ? core::TimeRange::Kind::Year1 : core::TimeRange::Kind::All};
  options.chart_width = 480;
  for (auto _ : state) {
    auto s = performance::overview_window_summary(b.snapshot, b.history, b.snapshot.transaction_rows, options,
                                                  b.theme, b.now);
    benchmark::DoNotOptimize(s);
  }
  state.counters["transactions"] = static_cast<double>(b.snapshot.transaction_rows.size());
}
// 0: one year, 1: all history.
BENCHMARK(BM_OverviewWindowSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The overview's three derivations over the same portfolio (first argument 1 M, 2 L), each
// run by turning the page-active gate off and on: the page's (all history, 800 points), a
// risk widget's (one year, 480) and a chart widget's (six months at 960 px). The second
// argument 0 times the whole run, 1 the window thread's share alone.
struct DerivationBed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  state::AppState s;
  vek::app::overview_grid::OverviewCtx ctx;
};

DerivationBed make_derivation_bed(vek::bench::Size size) {
  DerivationBed out;
  Bed& b = bed(size);
  out.s = out.scope.run([] { return state::AppState::create_empty(); });
  out.s.nav.current_view.set(state::View::Overview);
  out.s.portfolio.transaction_rows.set(b.snapshot.transaction_rows);
  out.s.portfolio.portfolio_snapshot.set(b.snapshot);
  out.s.history.series.set(b.history.cache);
  out.ctx = out.scope.run([&] { return vek::app::overview_grid::make_overview_ctx(out.s); });
  return out;
}

DerivationBed& derivation_bed(vek::bench::Size size) {
  static std::map<vek::bench::Size, DerivationBed> beds;
  auto it = beds.find(size);
  if (it == beds.end()) it = beds.emplace(size, make_derivation_bed(size)).first;
  return it->second;
}

// The size comes from the benchmark's argument: 1 M, 2 L.
vek::bench::Size size_of(const benchmark::State& state) {
  return state.range(0) == 1 ? vek::bench::Size::M : vek::bench::Size::L;
}

// With `window_share`, the computations go to a stand-in worker and only the window's
// part is timed: gathering the request when the gate opens and applying the answer.
// Without, each run computes at once, as without workers.
// The window's share is microseconds beside the paused computation of each run, so left to
// itself the library would run the computation for minutes to time half a second of it.
constexpr int kWindowShareRuns = 30;

void derivation(benchmark::State& state, const std::function<void(DerivationBed&)>& make) {
  const vek::bench::Size size = size_of(state);
  const bool window_share = state.range(1) != 0;
  if (bed(size).snapshot.series.empty()) {
    state.SkipWithError("the return series could not be built");
    return;
  }
  DerivationBed& d = derivation_bed(size);
  std::vector<state::OffThreadWork> held;
  auto& slot = d.s.shared->callbacks.reads.run_off_thread;
  if (window_share)
    slot = std::make_shared<const std::function<void(state::OffThreadWork)>>(
        [&held](state::OffThreadWork work) { held.push_back(std::move(work)); });
  const vek::reactive::Scope run = d.scope.child();
  run.run([&] { make(d); });
  auto finish = [&](bool timing) {
    for (auto& work : std::exchange(held, {})) {
      if (timing) state.PauseTiming();
      std::function<void()> apply = work();
      if (timing) state.ResumeTiming();
      if (apply) apply();
    }
  };
  finish(false);
  const uint64_t before = vek::app::overview_grid::derivation_timer().count();
  for (auto _ : state) {
    d.ctx.overview_active.set(false);
    d.ctx.overview_active.set(true);
    finish(true);
  }
  state.counters["runs"] = static_cast<double>(vek::app::overview_grid::derivation_timer().count() - before);
  run.dispose();
  slot = nullptr;
}

void BM_OverviewPageDerivation(benchmark::State& state) {
  derivation(state, [](DerivationBed& d) {
    auto out = vek::reactive::create_signal(performance::PerformanceMetrics{});
    vek::app::overview_grid::page_stats_effect(d.ctx, out);
  });
}
BENCHMARK(BM_OverviewPageDerivation)->ArgsProduct({{1, 2}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewPageDerivation)
    ->ArgsProduct({{1, 2}, {1}})
    ->Iterations(kWindowShareRuns)
    ->Unit(benchmark::kMillisecond);

void BM_OverviewRiskDerivation(benchmark::State& state) {
  derivation(state, [](DerivationBed& d) {
    auto out = vek::reactive::create_signal(performance::PerformanceMetrics{});
    vek::app::overview_grid::risk_stats_effect(d.ctx, core::TimeRange{core::TimeRange::Kind::Year1}, out);
  });
}
BENCHMARK(BM_OverviewRiskDerivation)->ArgsProduct({{1, 2}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewRiskDerivation)
    ->ArgsProduct({{1, 2}, {1}})
    ->Iterations(kWindowShareRuns)
    ->Unit(benchmark::kMillisecond);

void BM_OverviewChartDerivation(benchmark::State& state) {
  derivation(state, [](DerivationBed& d) {
    vek::app::overview_grid::ChartInputs in{
        vek::reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Month6}),
        vek::reactive::create_signal(960.0), vek::reactive::create_signal(false), 0, 1};
    vek::app::overview_grid::ChartOutputs out{
        vek::reactive::create_signal(std::shared_ptr<const vek::app::charts::ChartSpec>()),
        vek::reactive::create_signal(performance::PerformanceMetrics{}),
        vek::reactive::create_signal<uint64_t>(0)};
    vek::app::overview_grid::chart_data_effect(d.ctx, in, out);
  });
}
BENCHMARK(BM_OverviewChartDerivation)->ArgsProduct({{1, 2}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewChartDerivation)
    ->ArgsProduct({{1, 2}, {1}})
    ->Iterations(kWindowShareRuns)
    ->Unit(benchmark::kMillisecond);

// The window's part of a new snapshot on the Overview: the derivations' inputs built from
// it once, whatever the number of widgets.
void BM_OverviewDerivationInputs(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  for (auto _ : state) {
    auto in = vek::app::performance::derivation_inputs(b.snapshot, b.snapshot.transaction_rows);
    benchmark::DoNotOptimize(in);
  }
  state.counters["transactions"] = static_cast<double>(b.snapshot.transaction_rows.size());
}
BENCHMARK(BM_OverviewDerivationInputs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
