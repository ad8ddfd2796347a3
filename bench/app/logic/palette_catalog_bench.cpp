// The palette's catalog as the ranking builds it on every keystroke, over the L portfolio's
// 100 tags, 2,000 notes and 20 saved views with the four customisable lists at their
// defaults; and the application menu's model rebuilt and compared when the keymap changes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/pages/palette/catalog.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/frame/app_menu.h"
#include "bench/support/portfolio.h"
#include "core/keymap/builtin.h"

namespace {

namespace palette = vek::app::palette;
using vek::app::state::View;

struct CatalogWorld {
  CatalogWorld() : p(vek::bench::generate(vek::bench::Size::L)) {
    // The generator gives L 1,000 notes; the same notes again under new ids make 2,000.
    const size_t generated = p.notes.size();
    for (size_t i = 0; p.notes.size() < 2000; ++i) {
      vek::core::UserEvent copy = p.notes[i % generated];
      copy.id = vek::core::UserEventId("ue-bench-extra-" + std::to_string(i + 1));
      p.notes.push_back(std::move(copy));
    }
    for (const auto& v : p.saved_views) views.push_back({v.id, v.scope, v.name});
    overview = *vek::app::catalog::default_items("overview.metrics");
    performance = *vek::app::catalog::default_items("performance.metrics");
    modules = *vek::app::catalog::default_items("security.modules");
    tag_modules = *vek::app::catalog::default_items("tag_detail.modules");
  }
  palette::CatalogInput input() const {
    palette::CatalogInput in;
    in.saved_views = views;
    in.tags = p.tags;
    in.notes = p.notes;
    in.overview_metrics = overview;
    in.performance_metrics = performance;
    in.security_modules = modules;
    in.tag_detail_modules = tag_modules;
    in.import_review_available = true;
    return in;
  }
  vek::bench::Portfolio p;
  std::vector<palette::CatalogSavedView> views;
  std::vector<vek::data::config::MetricPref> overview, performance, modules, tag_modules;
};

void BM_PaletteCatalogBuildL(benchmark::State& st) {
  const CatalogWorld w;
  const palette::CatalogInput in = w.input();
  size_t n = 0;
  for (auto _ : st) {
    auto entries = palette::catalog::build_entries(in);
    n = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  st.counters["entries"] = static_cast<double>(n);
}
BENCHMARK(BM_PaletteCatalogBuildL)->Unit(benchmark::kMicrosecond);

// A keymap change: the model built from the new bindings and compared with the installed one.
void BM_AppMenuModelOnKeymapChange(benchmark::State& st) {
  auto parsed = vek::core::keymap::parse_toml(vek::core::keymap::builtin_text("default").value_or(""));
  const std::vector<vek::core::keymap::KeyBinding> bindings =
      parsed.ok() ? parsed->bindings : std::vector<vek::core::keymap::KeyBinding>{};
  const vek::app::window::AppMenu installed = vek::app::window::app_menu(View::Overview, bindings);
  std::vector<vek::core::keymap::KeyBinding> changed = bindings;
  vek::core::keymap::KeyChord n;
  n.key = vek::core::keymap::Key::character(U'y');
  n.meta = true;
  n.shift = true;
  changed.push_back({{n},
                     vek::core::keymap::KeyContext::global(),
                     vek::core::keymap::KeymapAction::plain(vek::core::keymap::KeymapAction::Kind::SyncNow)});
  bool differs = false;
  for (auto _ : st) {
    const vek::app::window::AppMenu built = vek::app::window::app_menu(View::Overview, changed);
    differs = !(built == installed);
    benchmark::DoNotOptimize(differs);
  }
  st.counters["differs"] = differs ? 1 : 0;
}
BENCHMARK(BM_AppMenuModelOnKeymapChange)->Unit(benchmark::kMicrosecond);

}  // namespace
