// The module stack's layout work: the visible key and the grid of the security page's 13
// default modules (one of them without a module, as the saved list has it), and a resize
// sweep from 600 to 1600 px in 1 px steps through the stack's width filter and derived key,
// counting the grids it would rebuild.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/modules/module_grid.h"
#include "app/logic/window/modules/module_stack.h"
#include "app/logic/window/state/default_prefs.h"
#include "reactive/reactive.h"

namespace {

namespace modules = vek::app::modules;

std::vector<modules::ModuleSlot> security_slots() {
  return {{"chart", 12},    {"financials", 8}, {"growth_margins", 4}, {"valuation", 7},
          {"estimates", 7}, {"filings", 5},    {"ownership", 6},      {"peers", 12},
          {"notes", 6},     {"activity", 6},   {"key_stats", 6},      {"about", 6}};
}

void module_key_and_grid(benchmark::State& state) {
  const auto slots = security_slots();
  const auto layout = vek::app::window::default_security_modules();
  for (auto _ : state) {
    const auto key = modules::visible_modules(layout, slots, 1280);
    benchmark::DoNotOptimize(modules::module_grid(key, slots));
  }
}
BENCHMARK(module_key_and_grid)->Unit(benchmark::kMicrosecond);

void module_resize_sweep(benchmark::State& state) {
  const auto slots = std::make_shared<const std::vector<modules::ModuleSlot>>(security_slots());
  int64_t rebuilds = 0;
  for (auto _ : state) {
    const auto scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      auto layout = vek::reactive::create_signal(vek::app::window::default_security_modules());
      auto width = vek::reactive::create_signal(0.0);
      auto key = modules::visible_key(slots, layout, width);
      vek::reactive::create_effect([&, key, slots] {
        benchmark::DoNotOptimize(modules::module_grid(key.get(), *slots));
        ++rebuilds;
      });
      for (int w = 600; w <= 1600; ++w) modules::store_width(width, w);
    });
    scope.dispose();
  }
  state.counters["rebuilds_per_sweep"] =
      benchmark::Counter(static_cast<double>(rebuilds) / state.iterations());
}
BENCHMARK(module_resize_sweep)->Unit(benchmark::kMicrosecond);

}  // namespace
