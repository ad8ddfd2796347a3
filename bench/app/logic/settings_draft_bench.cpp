// The settings draft: binding the 60 fields of a large section page (switches, texts,
// whole numbers, live numbers with a fallback, optional numbers) with a live configuration,
// and a save of 10 changed keys through the real configuration store into a temporary
// folder, user.toml written whole once per key.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/support/panic_hook.h"
#include "core/config/config.h"

namespace {

namespace settings = vek::app::settings;
namespace reactive = vek::reactive;
using vek::core::config::LayeredConfig;

struct Page {
  settings::SettingsDraft draft;
  reactive::Signal<LayeredConfig> live;
  std::vector<reactive::Signal<std::string>> texts;
  std::vector<reactive::Signal<bool>> switches;
};

// Binds `fields` fields, a fifth of each kind, in the current scope.
void bind_page(Page& p, int fields) {
  for (int i = 0; i < fields; ++i) {
    const std::string key = "bench.section" + std::to_string(i % 6) + ".field" + std::to_string(i);
    switch (i % 5) {
      case 0: {
        auto on = reactive::create_signal(true);
        p.switches.push_back(on);
        settings::bind_live_switch(p.draft, p.live, on, true, key);
        break;
      }
      case 1: {
        auto t = reactive::create_signal(std::string("Brokerage"));
        p.texts.push_back(t);
        settings::bind_text(p.draft, t, "Brokerage", key);
        break;
      }
      case 2: {
        auto t = reactive::create_signal(std::to_string(200 + i));
        p.texts.push_back(t);
        settings::bind_integer_text(p.draft, t, t.get_untracked(), key);
        break;
      }
      case 3: {
        auto t = reactive::create_signal(std::string("0.95"));
        p.texts.push_back(t);
        settings::bind_live_number(p.draft, p.live, t, "0.95", key, 2, 0.95);
        break;
      }
      default: {
        auto t = reactive::create_signal(std::string("0.25"));
        p.texts.push_back(t);
        settings::bind_live_optional_number(p.draft, p.live, t, "0.25", key, 2);
        break;
      }
    }
  }
}

void bind_sixty_fields(benchmark::State& state) {
  vek::app::panic_hook::set_main_thread();
  const reactive::Scope window = reactive::Scope::root().child();
  Page p;
  window.run([&] {
    p.draft = settings::create_draft();
    p.live = reactive::create_signal(LayeredConfig{});
  });
  for (auto _ : state) {
    // A section rebuilt: the first binding fixed the saved values, later ones re-bind.
    const reactive::Scope page = window.child();
    page.run([&] { bind_page(p, static_cast<int>(state.range(0))); });
    benchmark::DoNotOptimize(settings::has_unsaved_changes(p.draft));
    page.dispose();
    p.texts.clear();
    p.switches.clear();
  }
  window.dispose();
}
BENCHMARK(bind_sixty_fields)->Arg(60)->Unit(benchmark::kMicrosecond);

void save_ten_keys(benchmark::State& state) {
  vek::app::panic_hook::set_main_thread();
  std::string tmpl = (std::filesystem::temp_directory_path() / "vek-bench-settings-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(tmpl.data());
  const reactive::Scope window = reactive::Scope::root().child();
  Page p;
  window.run([&] {
    p.draft = settings::create_draft();
    p.live = reactive::create_signal(LayeredConfig{});
    bind_page(p, 60);
  });
  // The page's Save, its writes on this thread.
  settings::SaveActions actions;
  actions.write = [&folder](const settings::Changes& changes) {
    auto failures = settings::write_changes(folder, changes);
    benchmark::DoNotOptimize(failures);
    return failures;
  };
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    // Ten of the text fields changed: whole numbers and texts.
    for (size_t i = 0; i < 10; ++i) p.texts[i].set(std::to_string(round * 10 + static_cast<int>(i)));
    state.ResumeTiming();
    settings::save_changes(p.draft, p.live, actions);
  }
  window.dispose();
  std::filesystem::remove_all(folder);
}
// A save waits on the disk (each flushes its file): counted in real time, so its iterations
// are not picked by the few milliseconds of CPU it takes.
BENCHMARK(save_ten_keys)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
