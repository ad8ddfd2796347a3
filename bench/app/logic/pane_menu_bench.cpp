// The pane menu's road to the chart-type list: the pane's entries built, the chart-type
// entry chosen, and the list put into the menu on the next scheduler turn. The workspace is
// the largest seeded one's shape: four panes, the first plotting one M ticker.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/pages/chart/pane_menu.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace cp = vek::app::chart_pane;

// One queued turn, run by hand.
class NextTurn final : public vek::app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue.push_back(std::move(fn));
  }
  void run() {
    auto q = std::move(queue);
    queue.clear();
    for (auto& fn : q) fn();
  }
  std::vector<std::function<void()>> queue;
};

void BM_PaneMenuToChartTypeListM(benchmark::State& state) {
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto turns = std::make_shared<NextTurn>();
  cp::PaneMenu m;
  scope.run([&] {
    vek::core::ChartWorkspace ws;
    ws.panes.resize(4);
    for (const auto& s : p.securities)
      if (s.ticker) {
        ws.panes[0].symbols.push_back({vek::core::PaneSubject::Kind::Ticker, *s.ticker});
        break;
      }
    m.workspace = vek::reactive::create_signal(std::optional<vek::core::ChartWorkspace>(ws));
    m.legend_hidden = vek::reactive::create_signal(false);
    m.inspector_open = vek::reactive::create_signal(false);
    m.inspector_tab = vek::reactive::create_signal(vek::app::state::InspectorTab::Objects);
    m.entries = vek::reactive::create_signal(cp::MenuItems());
  });
  m.scheduler = turns;
  m.actions.set_chart_type = [](size_t, const vek::core::ChartType&) {};
  for (auto _ : state) {
    const cp::MenuItems entries = cp::pane_menu_entries(m);
    (*entries[3].action)();  // "Chart type: … ›"
    turns->run();
    benchmark::DoNotOptimize(m.entries.get_untracked().size());
  }
  scope.dispose();
}
BENCHMARK(BM_PaneMenuToChartTypeListM)->Unit(benchmark::kMicrosecond);

}  // namespace
