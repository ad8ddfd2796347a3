// The Performance page's data loading on the seeded portfolios (argument 1 M, 2 L): one
// full recomputation as the worker runs it (report, window flows, money-weighted return
// and chart), all accounts over all history with the benchmark and the events shown; the
// window thread's share of a recomputation (gathering the inputs when the mode flips, and
// applying the answer); and the unchanged-key path, a width change inside one bucket.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "bench/app/logic/performance_bed.h"

namespace {
namespace performance_page_bench {

namespace performance = vek::app::performance;
namespace state = vek::app::state;
using vek::app::bench::Bed;
using vek::app::bench::bed;

vek::bench::Size size_of(const benchmark::State& s) {
  return s.range(0) == 1 ? vek::bench::Size::M : vek::bench::Size::L;
}

performance::ChartEvents trade_events(const Bed& b) {
  auto out = std::make_shared<std::vector<vek::app::events_store::EventMarker>>();
  for (const state::TransactionRow& row : b.snapshot.transaction_rows)
    if (auto m = vek::app::events_store::trade_marker(row, "")) out->push_back(std::move(*m));
  return out;
}

void BM_PerformancePageRecompute(benchmark::State& s) {
  const Bed& b = bed(size_of(s));
  if (b.snapshot.series.empty()) {
    s.SkipWithError("the return series could not be built");
    return;
  }
  performance::LoadRequest r;
  r.inputs = std::make_shared<const vek::app::performance::DerivationInputs>(
      vek::app::performance::derivation_inputs(b.snapshot, b.snapshot.transaction_rows));
  r.history = b.history;
  r.options.show_benchmark = true;
  r.options.percent = true;
  r.theme = b.theme;
  r.now = b.now;
  r.events = trade_events(b);
  r.events_shown = true;
  for (auto _ : s) {
    performance::LoadResult result = performance::compute_load(r);
    benchmark::DoNotOptimize(result);
  }
  s.counters["events"] = static_cast<double>(r.events->size());
}
BENCHMARK(BM_PerformancePageRecompute)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A shown page over the portfolio whose computations wait in `held`.
struct PageBed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  state::AppState app;
  performance::PerformancePageState page;
  std::vector<state::OffThreadWork> held;
};

std::unique_ptr<PageBed> make_page_bed(const Bed& b) {
  auto out = std::make_unique<PageBed>();
  out->scope.run([&] {
    out->app = state::AppState::create_empty();
    out->app.nav.current_view.set(state::View::Performance);
    out->app.portfolio.transaction_rows.set(b.snapshot.transaction_rows);
    out->app.portfolio.portfolio_snapshot.set(b.snapshot);
    out->app.history.series.set(b.history.cache);
    out->page = performance::make_page_state(out->app);
    performance::LoadSource source;
    source.run = [held = &out->held](state::OffThreadWork work) { held->push_back(std::move(work)); };
    performance::load_data_effect(out->page, out->app, source);
  });
  return out;
}

void BM_PerformancePageWindowShare(benchmark::State& s) {
  const Bed& b = bed(size_of(s));
  auto d = make_page_bed(b);
  size_t mode = 0;
  for (auto _ : s) {
    mode = 1 - mode;
    d->page.chart_mode.set(mode);
    for (auto& work : std::exchange(d->held, {})) {
      s.PauseTiming();
      std::function<void()> apply = work();
      s.ResumeTiming();
      if (apply) apply();
    }
  }
  d->scope.dispose();
}
// The window's share is microseconds beside each run's paused computation: left to itself
// the library would run the computation for minutes to time half a second of the share.
BENCHMARK(BM_PerformancePageWindowShare)->Arg(1)->Arg(2)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_PerformancePageUnchangedKey(benchmark::State& s) {
  const Bed& b = bed(size_of(s));
  auto d = make_page_bed(b);
  for (auto& work : std::exchange(d->held, {}))
    if (std::function<void()> apply = work()) apply();
  double width = 800;
  for (auto _ : s) {
    width = width == 800 ? 801 : 800;
    d->page.chart_width.set(width);
  }
  s.counters["computations"] = static_cast<double>(d->held.size());
  d->scope.dispose();
}
BENCHMARK(BM_PerformancePageUnchangedKey)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace performance_page_bench
}  // namespace
