// The Overview's header offscreen: the add-metric menu's build (its 26 rows over the L
// portfolio's layout, written into the window's context menu and drawn), and one frame of
// a tile dragged across a strip of all 26 header metrics, each timed on the UI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/menus.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "bench/app/ui/overview_bench_window.h"
#include "reactive/reactive.h"

namespace {

using vek::data::config::MetricPref;

std::vector<MetricPref> every_metric_shown() {
  std::vector<MetricPref> prefs = vek::app::window::default_overview_metric_prefs();
  for (MetricPref& p : prefs) p.visible = true;
  return prefs;
}

void BM_AddMetricMenuBuild(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-overview-header");
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.layout.overview_layout.set(vek::app::window::default_overview_layout("Research"));
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  scope.run([&] { vek::app::ui::frame::install_context_menu(&window, s.overlays); });
  window.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    vek::app::overview_grid::show_add_metric_menu(s, {}, {400, 120});
    QCoreApplication::processEvents();
    state.PauseTiming();
    s.overlays.context_menu_position.set(std::nullopt);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(s.overlays.context_menu_items.get_untracked().size());
  scope.dispose();
}
BENCHMARK(BM_AddMetricMenuBuild)->Unit(benchmark::kMillisecond);

void BM_HeaderTileDragFrame(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-overview-header");
  const auto w = vek::bench::overview_window([](const vek::app::state::AppState& s) {
    s.layout.overview_layout.set(vek::app::window::default_overview_layout("Default"));
    s.layout.overview_metric_prefs.set(every_metric_shown());
    s.portfolio.snapshot_row_count.set(5);
  });
  // The first tile lifted, then carried along the strip, a frame a step.
  vek::bench::drag_frames(state, *w->parts.metric_strip->state(), "cash", {20, 20}, {40, 20}, {1220, 20});
}
BENCHMARK(BM_HeaderTileDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
