// The chart page's drawing changes at their sizes: replacing a pane's 500 drawings with
// one of them moved (the diff, its one audit event and the copy the store hook receives),
// and on a four-pane workspace a paste of 200 drawings followed by its undo while the
// pane's history already holds 100 lists. Memory: the bytes the hook's copy holds.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/state/app_state.h"

namespace {

namespace ws = vek::app::workspace;
using vek::core::Drawing;

// Times edits to chart drawings through the workspace functions, with a hook standing where the
// save job would be. World builds a page state with generated trend lines and installs the hook,
// which copies the workspace and audit events into a sink. The benchmarks change drawings through
// ws::Context, then read the sink for what was handed over and for its size. The lines come from a
// number alone: 1000 gives a start 100 days after 1 January 2024 at price 100 and an end five days
// later at 110.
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

// A shallow count: the structs and the drawing buffers by capacity, so reserved but unused slots
// are included. Memory that strings and other members hold on the heap is not.
size_t bytes_of(const vek::core::ChartWorkspace& w) {
  size_t n = sizeof(w);
  for (const auto& p : w.panes) n += sizeof(p) + p.drawings.capacity() * sizeof(Drawing);
  return n;
}

struct World {
  explicit World(size_t panes, size_t drawings) {
    scope = vek::reactive::Scope::root().child();
    // The state is created while the scope is running, so its reactive values belong to that scope
    // and go away when it is disposed.
    scope.run([&] {
      app = vek::app::state::AppState::create_empty();
      ctx.page = vek::app::chart::make_page_state(app);
    });
    vek::core::ChartWorkspace w;
    w.id = vek::core::WorkspaceId("ws-bench");
    w.layout = panes == 4 ? vek::core::LayoutPreset::TwoByTwo : vek::core::LayoutPreset::Single;
    w.panes.resize(panes);
    // Every pane gets the same lines, so drawing ids repeat from one pane to the next but not
    // within a pane.
    for (auto& p : w.panes)
      for (size_t i = 0; i < drawings; ++i) p.drawings.push_back(line(i));
    ctx.page.open_workspaces.set({{w.id, w}});
    ctx.page.current_workspace_id.set(w.id);
    // The hook captures this shared pointer rather than the World, so the sink stays valid for as
    // long as the hook exists. The member's initializer has already run by the time the
    // constructor body starts.
    auto sink = copied;
    ctx.hooks.save_with_audit_many = std::make_shared<
        const std::function<void(const vek::core::ChartWorkspace&, const std::vector<ws::ChartAuditEvent>&)>>(
        [sink](const vek::core::ChartWorkspace& copy, const std::vector<ws::ChartAuditEvent>& events) {
          // The save job takes its own copy of both.
          sink->workspace = copy;
          sink->events = events;
        });
  }
  ~World() { scope.dispose(); }
  struct Sink {
    vek::core::ChartWorkspace workspace;
    std::vector<ws::ChartAuditEvent> events;
  };
  vek::reactive::Scope scope;
  vek::app::state::AppState app;
  ws::Context ctx;
  std::shared_ptr<Sink> copied = std::make_shared<Sink>();
};

void BM_SetPaneDrawings500OneChanged(benchmark::State& state) {
  World w(1, 500);
  std::vector<Drawing> next = w.ctx.page.open_workspaces.get_untracked().begin()->second.panes[0].drawings;
  int64_t step = 0;
  for (auto _ : state) {
    // The price alternates between 201 and 200, so every pass differs from the stored list in
    // exactly one drawing. With a constant price, the second pass would have nothing to change.
    next[250].to.price = vek::core::Decimal(200 + (++step % 2));
    ws::set_pane_drawings(w.ctx, 0, next);
    benchmark::DoNotOptimize(w.copied->events.size());
  }
  state.counters["copy_bytes"] = static_cast<double>(bytes_of(w.copied->workspace));
}
BENCHMARK(BM_SetPaneDrawings500OneChanged);

void BM_Paste200AndUndoAt100States(benchmark::State& state) {
  World w(4, 50);
  // 100 earlier lists on pane 0, as after a long drawing session.
  for (size_t i = 0; i < 100; ++i) {
    auto list = w.ctx.page.open_workspaces.get_untracked().begin()->second.panes[0].drawings;
    // Each pass sets a price not used before: pass 0 puts drawing 0 at 300 and pass 50 puts it at
    // 350. No commit therefore repeats the list already in place.
    list[i % list.size()].to.price = vek::core::Decimal(static_cast<int64_t>(300 + i));
    ws::commit_pane_drawings(w.ctx, 0, std::move(list));
  }
  std::vector<Drawing> clip;
  // Numbering from 1000 keeps the clipboard's ids apart from the panes' own, which run from 0 to
  // 49.
  for (size_t i = 0; i < 200; ++i) clip.push_back(line(1000 + i));
  w.ctx.page.drawing_clipboard.set(clip);
  // The key must name the workspace id set in World and the pane being pasted into, here pane 0.
  w.ctx.page.paste_points.set({{{vek::core::WorkspaceId("ws-bench"), 0},
                                {vek::core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 6 / 1)),
                                 vek::core::Decimal(150)}}});
  for (auto _ : state) {
    ws::paste_drawings(w.ctx);
    // Takes the 200 drawings out again, so the pane does not grow from pass to pass.
    ws::undo_drawings(w.ctx);
    benchmark::DoNotOptimize(w.copied->events.size());
  }
  const auto history = w.ctx.page.drawing_history.get_untracked();
  size_t stacked = 0;
  // Sums the undo lists of every pane that has a history, by buffer capacity; redo lists are not
  // counted.
  for (const auto& [key, h] : history)
    for (const auto& list : h.undo) stacked += list.capacity() * sizeof(Drawing);
  state.counters["history_bytes"] = static_cast<double>(stacked);
  state.counters["copy_bytes"] = static_cast<double>(bytes_of(w.copied->workspace));
}
BENCHMARK(BM_Paste200AndUndoAt100States);

}  // namespace
