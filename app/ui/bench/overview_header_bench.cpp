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

#include "app/logic/main/display/default_prefs.h"
#include "app/logic/sortable/listeners.h"
#include "app/logic/sortable/state.h"
#include "app/logic/state/app_state.h"
#include "app/logic/views/overview_grid/menus.h"
#include "app/ui/frame/context_menu_view.h"
#include "app/ui/sortable/card_strip.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/views/overview_grid/layout_view.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
using vek::data::config::MetricPref;

// Each benchmark builds its own window state in a child reactive scope and disposes that scope at
// the end. The windows never reach a screen, so the event loop is turned by hand and its work
// falls inside the timed passes. Setup keeps one order: application and theme, then the state,
// then the layout and values the view is built from, then the view.
void ensure_header_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-header");
  vek::app::ui::test_support::install_default_theme();
}

// Starts from the default metrics and makes each one visible whatever its default, so the strip
// carries the full set.
std::vector<MetricPref> every_metric_shown() {
  std::vector<MetricPref> prefs = vek::app::main::default_overview_metric_prefs();
  for (MetricPref& p : prefs) p.visible = true;
  return prefs;
}

void BM_AddMetricMenuBuild(benchmark::State& state) {
  ensure_header_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.layout.overview_layout.set(vek::app::main::default_overview_layout("Research"));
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
    // Unsets the menu's position and lets the window react with the clock stopped, so each timed
    // pass opens the menu from the same cleared state.
    s.overlays.context_menu_position.set(std::nullopt);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(s.overlays.context_menu_items.get_untracked().size());
  scope.dispose();
}
BENCHMARK(BM_AddMetricMenuBuild)->Unit(benchmark::kMillisecond);

void BM_HeaderTileDragFrame(benchmark::State& state) {
  ensure_header_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.layout.overview_layout.set(vek::app::main::default_overview_layout("Default"));
  s.layout.overview_metric_prefs.set(every_metric_shown());
  s.portfolio.snapshot_row_count.set(5);
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  ov::LayoutParts parts;
  QWidget* built = scope.run([&] { return ov::overview_page(s, {}, &parts); });
  built->setParent(&window);
  built->resize(1280, 820);
  window.show();
  QCoreApplication::processEvents();
  // The strip's own drag state, held by reference: the calls below drive the object the strip was
  // built on, with no mouse events in between.
  auto& drag = *parts.metric_strip->state();
  // The first tile lifted, then carried along the strip and back, a frame a step.
  vek::app::sortable::begin_drag(drag, "cash", {20, 20});
  // One move of 20 px from the press point before the clock starts, so the first timed frame is
  // not the first move of the drag.
  vek::app::sortable::on_pointer_move(drag, {40, 20});
  int step = 0;
  for (auto _ : state) {
    // Runs t from 0 to 0.975 in 40 steps: step 0 puts the pointer at x = 20, step 20 at 620, step
    // 39 at 1190, and step 40 is at 20 again.
    const double t = (step++ % 40) / 40.0;
    vek::app::sortable::on_pointer_move(drag, {20 + 1200 * t, 20});
    QCoreApplication::processEvents();
  }
  // Read before the release below, which ends the drag: a 1 tells that the tile was still lifted
  // after the last timed frame.
  state.counters["dragging"] = drag.dragging_id.get_untracked() ? 1 : 0;
  vek::app::sortable::on_pointer_up(drag);
  scope.dispose();
}
BENCHMARK(BM_HeaderTileDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
