// Every style of the security views, the drawer and the research cards evaluated once after
// each switch of the active theme, through the built-in themes in turn: the work a theme
// switch asks of the styles bound on a security page and its drawer.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;

void BM_SecurityStylesPerThemeSwitch(benchmark::State& state) {
  static const std::vector<core::theme::Theme> themes = vek::data::themes::load_all(std::nullopt);
  static const auto theme = vek::reactive::Scope::root().run(
      [] { return vek::reactive::create_signal(core::theme::built_in_default()); });
  vek::app::theme::install_theme_signal(theme);
  const auto styles = vek::app::security::sampled_styles();
  size_t next = 0;
  for (auto _ : state) {
    theme.set(themes[next]);
    next = (next + 1) % themes.size();
    for (const auto& s : styles) benchmark::DoNotOptimize(s.style());
  }
  state.counters["styles"] = static_cast<double>(styles.size());
  state.counters["themes"] = static_cast<double>(themes.size());
}
BENCHMARK(BM_SecurityStylesPerThemeSwitch);

}  // namespace
