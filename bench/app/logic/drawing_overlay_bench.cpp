// The chart pane's drawing overlay at its sizes: a pointer move over a pane of 500 drawings
// (the readout, the hovered drawing's hit test and the pin hover), a press on empty space
// that tries all 500, and a drag step of 20 selected drawings, each shifted from its copy.
// Each is one frame's work on the UI thread, against a 16 ms frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"

namespace {

namespace dov = vek::app::drawing_overlay;
using vek::core::Drawing;

Drawing line(size_t i) {
  Drawing d;
  d.kind = Drawing::Kind::TrendLine;
  d.id = vek::core::DrawingId("d-bench-" + std::to_string(i));
  const auto t =
      vek::core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) + std::chrono::days(i % 300));
  d.from = {"AAPL", t, vek::core::Decimal(static_cast<int64_t>(100 + i % 50))};
  d.to = {"AAPL", t + std::chrono::days(5), vek::core::Decimal(static_cast<int64_t>(110 + i % 50))};
  return d;
}

struct World {
  explicit World(size_t drawings, size_t selected) {
    scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      app = vek::app::state::AppState::create_empty();
      o.page.page = vek::app::chart::make_page_state(app);
      const double start = 1'704'067'200;  // 2024-01-01
      o.transform = vek::reactive::create_signal(std::optional<vek::app::charts::ChartScale>(
          vek::app::charts::ChartScale{0, 0, 1200, 600, start, start + 320 * 86400.0, 80, 180, false}));
      o.hover_x = vek::reactive::create_signal(std::optional<double>());
      o.hover_y = vek::reactive::create_signal(std::optional<double>());
      o.spec = vek::reactive::create_signal(std::shared_ptr<const vek::app::charts::ChartSpec>());
      o.menu_items = vek::reactive::create_signal(std::vector<vek::app::state::ContextMenuItem>());
      o.menu_position = vek::reactive::create_signal(std::optional<vek::app::state::WindowPoint>());
      o.hovered_drawing = vek::reactive::create_signal(std::optional<size_t>());
      o.s = dov::make_overlay_signals();
    });
    vek::core::ChartWorkspace w;
    w.id = vek::core::WorkspaceId("ws-bench");
    w.panes.resize(1);
    for (size_t i = 0; i < drawings; ++i) w.panes[0].drawings.push_back(line(i));
    o.page.page.open_workspaces.set({{w.id, w}});
    o.page.page.current_workspace_id.set(w.id);
    std::set<vek::core::DrawingId> ids;
    for (size_t i = 0; i < selected; ++i) ids.insert(w.panes[0].drawings[i].id);
    dov::commit_selection(o, ids);
  }
  ~World() { scope.dispose(); }
  vek::reactive::Scope scope;
  vek::app::state::AppState app;
  dov::Overlay o;
};

dov::PointerEvent at(double x, double y) {
  dov::PointerEvent e;
  e.x = x;
  e.y = y;
  return e;
}

void BM_PointerMoveOver500Drawings(benchmark::State& state) {
  World w(500, 0);
  double x = 100;
  for (auto _ : state) {
    x = x > 1100 ? 100 : x + 1;
    benchmark::DoNotOptimize(dov::move(w.o, at(x, 300)));
  }
}
BENCHMARK(BM_PointerMoveOver500Drawings)->Unit(benchmark::kMicrosecond);

void BM_PressHitTests500Drawings(benchmark::State& state) {
  World w(500, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dov::press(w.o, at(600, 5)));  // empty space: every box is tried
    dov::release(w.o, at(600, 5));
  }
}
BENCHMARK(BM_PressHitTests500Drawings)->Unit(benchmark::kMicrosecond);

void BM_DragStep20SelectedDrawings(benchmark::State& state) {
  World w(500, 20);
  // A press on the first selected line takes the twenty along.
  const auto t = *w.o.transform.get_untracked();
  const double x = vek::app::drawing_tools::x_at(t, 1'704'067'200 + 2.5 * 86400);
  const double y = t.bottom - (105.0 - t.y_min) / (t.y_max - t.y_min) * (t.bottom - t.top);
  dov::press(w.o, at(x, y));
  double dx = 5;
  for (auto _ : state) {
    dx = dx > 200 ? 5 : dx + 1;
    dov::move(w.o, at(x + dx, y));
  }
  state.counters["dragged"] = static_cast<double>(
      w.o.s.drag_preview.get_untracked() ? w.o.s.drag_preview.get_untracked()->size() : 0);
  dov::release(w.o, at(x + dx, y));
}
BENCHMARK(BM_DragStep20SelectedDrawings)->Unit(benchmark::kMicrosecond);

}  // namespace
