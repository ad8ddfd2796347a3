// One palette command through the dispatcher on a window state filled with the M portfolio
// (securities, tags, notes): switching a page, opening a security from the holdings page,
// and adding an indicator to a pane that already shows 50. Each run starts from the same
// state, so the timings are of the arm alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace palette = vek::app::palette;
namespace state = vek::app::state;
using state::View;

struct World {
  World() {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
    scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      pal = palette::make_palette_state();
    });
    s.portfolio.securities.set(p.securities);
    s.portfolio.accounts.set(p.accounts);
    s.subject.tags.set(p.tags);
    s.subject.notes.set(p.notes);
    s.shared->callbacks.pages.chart_indicators =
        std::make_shared<const std::function<void(const std::vector<vek::core::IndicatorInstance>&)>>(
            [this](const std::vector<vek::core::IndicatorInstance>& l) { sent = l.size(); });
    palette::PaletteContext ctx;
    ctx.view = View::Chart;
    for (int i = 0; i < 50; ++i) {
      vek::core::IndicatorInstance ind;
      ind.kind = vek::core::IndicatorKind::Ema;
      ind.params["window"] = std::to_string(5 + i);
      ctx.pane_indicators.push_back(ind);
    }
    pal.context.set(ctx);
    symbol = p.securities.front().ticker.value_or(p.securities.front().id.str());
  }
  ~World() { scope.dispose(); }
  void run(const palette::PaletteCommand& c) {
    const palette::DispatchContext ctx{s, pal, std::nullopt, vek::data::SystemClock::shared(), nullptr};
    scope.run([&] { palette::dispatch(ctx, c); });
  }
  vek::reactive::Scope scope;
  state::AppState s;
  palette::PaletteState pal;
  std::string symbol;
  size_t sent = 0;
};

void BM_DispatchOpenView(benchmark::State& st) {
  World w;
  bool flip = false;
  for (auto _ : st) {
    w.run(palette::command::OpenView{flip ? View::Holdings : View::Allocation});
    flip = !flip;
  }
}
BENCHMARK(BM_DispatchOpenView)->Unit(benchmark::kMicrosecond);

void BM_DispatchOpenSecurity(benchmark::State& st) {
  World w;
  for (auto _ : st) {
    st.PauseTiming();
    w.s.nav.current_view.set(View::Holdings);
    st.ResumeTiming();
    w.run(palette::command::OpenSecurity{w.symbol, "Name", std::nullopt});
  }
}
BENCHMARK(BM_DispatchOpenSecurity)->Unit(benchmark::kMicrosecond);

void BM_DispatchAddIndicatorTo50(benchmark::State& st) {
  World w;
  for (auto _ : st) w.run(palette::command::ChartAddIndicator{vek::core::IndicatorKind::Sma});
  st.counters["sent"] = static_cast<double>(w.sent);
}
BENCHMARK(BM_DispatchAddIndicatorTo50)->Unit(benchmark::kMicrosecond);

}  // namespace
