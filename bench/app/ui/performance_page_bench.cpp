// The Performance page offscreen on the seeded L portfolio (its series and benchmark as the
// snapshot holds them): building the whole page to its first laid-out frame; a range chip
// click to the repainted chart (here the data loading runs on this thread, as it does
// before the window's workers are installed, so the figure includes the computation the
// window hands to a worker); and one repaint of the chart while its range tween runs,
// the frame work a tween asks of the window's thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <memory>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/performance/page_view.h"
#include "bench/app/logic/performance_bed.h"
#include "bench/app/ui/overview_bench_window.h"
#include "reactive/reactive.h"

namespace {

namespace performance_page_bench {

namespace state = vek::app::state;

void seed(const state::AppState& s) {
  const vek::app::bench::Bed& bed = vek::app::bench::bed(vek::bench::Size::L);
  s.nav.current_view.set(state::View::Performance);
  s.portfolio.portfolio_snapshot.set(bed.snapshot);
  s.portfolio.transaction_rows.set(bed.snapshot.transaction_rows);
  s.history.series.set(bed.history.cache);
}

struct PageBench {
  PageBench() : scope(vek::reactive::Scope::root().child()) {
    s = scope.run([] { return state::AppState::create_empty(); });
    seed(s);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1280, 820);
    window.show();
    QCoreApplication::processEvents();
  }
  ~PageBench() {
    delete page;
    scope.dispose();
  }
  void build() {
    page = scope.run([&] { return vek::app::ui::performance::page(s); });
    page->setParent(&window);
    page->setGeometry(0, 0, 1280, 820);
    page->show();
    QCoreApplication::processEvents();
    chart = page->findChild<vek::app::ui::charts::ChartArea*>(QStringLiteral("performance-chart"));
  }
  void click(const char* name) {
    if (auto* chip = page->findChild<vek::app::ui::toolkit::View*>(QString::fromUtf8(name)))
      chip->dispatch_click();
  }

  vek::reactive::Scope scope;
  state::AppState s;
  QWidget window;
  QWidget* page = nullptr;
  vek::app::ui::charts::ChartArea* chart = nullptr;
};

void BM_PerformancePageBuildL(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-performance-page");
  PageBench b;
  for (auto _ : state) {
    b.build();
    state.PauseTiming();
    delete b.page;
    b.page = nullptr;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PerformancePageBuildL)->Unit(benchmark::kMillisecond);

void BM_PerformancePageRangeClickL(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-performance-page");
  PageBench b;
  b.build();
  if (!b.chart) {
    state.SkipWithError("the page has no chart (no history)");
    return;
  }
  bool year = false;
  for (auto _ : state) {
    year = !year;
    b.click(year ? "performance-range-1Y" : "performance-range-MAX");
    QCoreApplication::processEvents();
    b.chart->repaint();
  }
}
BENCHMARK(BM_PerformancePageRangeClickL)->Unit(benchmark::kMillisecond);

void BM_PerformanceChartTweenFrameL(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-performance-page");
  PageBench b;
  b.build();
  if (!b.chart) {
    state.SkipWithError("the page has no chart (no history)");
    return;
  }
  bool year = false;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 8 == 0) {
      // A fresh tween every eight frames, untimed.
      state.PauseTiming();
      year = !year;
      b.click(year ? "performance-range-1Y" : "performance-range-MAX");
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
    b.chart->repaint();
  }
}
// 400 frames in 50 tweens: the untimed click that starts a tween takes hundreds of frames.
BENCHMARK(BM_PerformanceChartTweenFrameL)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace performance_page_bench

}  // namespace
