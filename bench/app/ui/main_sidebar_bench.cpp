// The main sidebar offscreen over 200 chart workspaces, 50 pins (half workspaces, half
// securities) and 20 recent securities: the whole sidebar built and laid out in its 220 px
// column, and a click on a workspace row until the highlight has moved to it (the
// selection written, every row's active test run again, the window repainted).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/sidebar/navigation.h"
#include "app/ui/pages/sidebar/main_sidebar_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace ui = vek::app::ui;
using vek::app::state::AppState;
using Pin = vek::core::config::SidebarPinConfig;

// Deferred steps wait until the benchmark runs them, so a click's highlight is timed alone.
class HeldScheduler final : public vek::app::animation::Scheduler {
 public:
  // The delay is ignored and the step is kept in order of arrival; it runs only when the benchmark
  // calls it from the list.
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    held.push_back(std::move(fn));
  }
  std::vector<std::function<void()>> held;
};

// Fills a state with the given numbers of entries. At least one workspace is needed, because the
// first one becomes the current one and the pins take a remainder by the count. Call it inside a
// scope's run, so that the signals have an owner.
AppState sidebar_state(size_t workspaces, size_t pins, size_t recents) {
  AppState s = AppState::create_empty();
  std::vector<vek::data::repo::WorkspaceSummary> list;
  std::map<vek::core::WorkspaceId, vek::core::ChartWorkspace> map;
  for (size_t i = 0; i < workspaces; ++i) {
    vek::core::ChartWorkspace ws;
    ws.id = vek::core::WorkspaceId("ws-bench-" + std::to_string(i));
    ws.name = "Workspace " + std::to_string(i);
    // Each workspace has one default pane.
    ws.panes.resize(1);
    list.push_back({ws.id, ws.name, {}});
    map.emplace(ws.id, ws);
  }
  std::vector<Pin> pin_list;
  for (size_t i = 0; i < pins; ++i) {
    // Even pins point to workspaces and odd ones to securities, 25 of each for 50 pins. Pin 4
    // points to workspace 4 * 3 % 200 = 12; the last even pin, 48, reaches 144, so with 200
    // workspaces no pin repeats another.
    if (i % 2 == 0) {
      pin_list.push_back({Pin::Workspace{"ws-bench-" + std::to_string(i * 3 % workspaces)}});
    } else {
      pin_list.push_back({Pin::Security{"SYM" + std::to_string(i), "Security " + std::to_string(i)}});
    }
  }
  std::vector<vek::app::state::RecentSecurity> recent_list;
  for (size_t i = 0; i < recents; ++i)
    recent_list.push_back({"R" + std::to_string(i), "Recent", std::nullopt});
  s.chart.workspace_list.set(list);
  s.chart.workspaces.set(map);
  // The first workspace starts out selected, which is why the click benchmark begins with index 1.
  s.chart.current_workspace.set(list.front().id);
  s.nav.current_view.set(vek::app::state::View::Chart);
  s.prefs.sidebar_pins.set(pin_list);
  s.prefs.recent_securities.set(recent_list);
  return s;
}

// Gives the sidebar its column size and runs one event turn, so it is laid out on return without
// appearing on the screen.
void mount(QWidget* view) {
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->resize(220, 900);
  view->show();
  QApplication::processEvents();
}

// The state is made once and shared by the passes; building the sidebar and its first layout are
// timed, the teardown is not.
void BM_MainSidebarBuild200Workspaces50Pins20Recents(benchmark::State& state) {
  ui::test_support::ensure_offscreen_application("vek-bench-sidebar");
  ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const AppState s = scope.run([] { return sidebar_state(200, 50, 20); });
  for (auto _ : state) {
    // Each sidebar is built in its own child scope, so its bindings to the lasting state are
    // dropped with it. Otherwise later passes would also carry the bindings of earlier sidebars.
    vek::reactive::Scope build = scope.child();
    QWidget* view = build.run([&] { return ui::sidebar::main_sidebar(s); });
    mount(view);
    state.PauseTiming();
    delete view;
    build.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  scope.dispose();
}
BENCHMARK(BM_MainSidebarBuild200Workspaces50Pins20Recents)->Unit(benchmark::kMillisecond);

// The click is made by calling the navigation function directly. Timing covers that call and the
// event turn after it; the steps it defers run while the timer is paused.
void BM_MainSidebarHighlightAfterAClick(benchmark::State& state) {
  ui::test_support::ensure_offscreen_application("vek-bench-sidebar");
  ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const AppState s = scope.run([] { return sidebar_state(200, 50, 20); });
  auto held = std::make_shared<HeldScheduler>();
  ui::sidebar::SidebarInputs in;
  // The sidebar and the navigation context below share this one scheduler, so deferred steps from
  // either end up in the same list.
  in.scheduler = held;
  QWidget* view = scope.run([&] { return ui::sidebar::main_sidebar(s, in); });
  mount(view);
  const vek::app::sidebar::Context c = vek::app::sidebar::context_of(s, held);
  size_t i = 1;
  for (auto _ : state) {
    vek::app::sidebar::open_workspace(c, vek::core::WorkspaceId("ws-bench-" + std::to_string(i)));
    QApplication::processEvents();
    state.PauseTiming();
    // The held steps run before the next click and the list is then emptied, so each step runs
    // once and its work is not timed with a later click. The event turn after them clears what
    // they caused.
    for (auto& step : held->held) step();
    held->held.clear();
    QApplication::processEvents();
    // The index runs from 1 to 199 and then starts over: 198 gives 199, and 199 gives 199 % 199 +
    // 1 = 1. Two clicks in a row therefore never hit the same workspace, and the highlight has to
    // move each time.
    i = i % 199 + 1;
    state.ResumeTiming();
  }
  // The sidebar goes before the scope that holds the state it was built on.
  delete view;
  scope.dispose();
}
BENCHMARK(BM_MainSidebarHighlightAfterAClick)->Unit(benchmark::kMillisecond);

}  // namespace
