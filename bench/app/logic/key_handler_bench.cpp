// One key press through the window's key handler, from the toolkit's record to the action
// run on the window state, over the default and vim layers plus 40 user bindings, on the
// holdings page with a list on screen. A mixed stream (list moves, a two-key sequence, an
// unbound letter, Escape, the palette chord, user chords) and an unbound key alone, the
// longest look-up; p50 and p99 of each press in microseconds.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/window/frame/key_handler.h"
#include "core/keymap/builtin.h"
#include "reactive/reactive.h"

namespace {

namespace km = vek::core::keymap;
using vek::app::keymap::KeyPress;
using vek::app::keymap::ToolkitKey;

// 40 user bindings: Global chords, a few in the list and chart contexts, and sequences.
std::string user_layer() {
  const char* actions[] = {"SyncNow", "ToggleActivityLog", "ToggleAmountVisibility", "ToggleSidebar"};
  std::string out;
  for (int i = 0; i < 40; ++i) {
    const char letter = static_cast<char>('a' + i % 26);
    out += "[[bind]]\n";
    if (i % 5 == 4) {
      out += "keys = [{ key = \"space\" }, { key = \"" + std::string(1, letter) + "\" }]\n";
    } else {
      out += "key = \"" + std::string(1, letter) + "\"\nmods = [\"meta\", \"alt\"" +
             (i >= 26 ? ", \"shift\"" : "") + "]\n";
    }
    if (i % 7 == 3) out += "context = \"InList\"\n";
    if (i % 7 == 5) out += "context = \"InChart\"\n";
    out += "action = \"" + std::string(actions[i % 4]) + "\"\n";
  }
  return out;
}

km::Keymap bench_keymap() {
  std::vector<km::Keymap> layers;
  for (const char* name : {"default", "vim"})
    layers.push_back(km::parse_toml(*km::builtin_text(name)).value());
  layers.push_back(km::parse_toml(user_layer()).value());
  return km::merge_layers(layers);
}

KeyPress letter(const char* text, bool control = false, bool alt = false) {
  KeyPress p;
  p.key = std::string(text);
  p.control = control;
  p.alt = alt;
  return p;
}

KeyPress named(ToolkitKey key) {
  KeyPress p;
  p.key = key;
  return p;
}

struct World {
  World() {
    char folder[] = "/tmp/vek-keys-bench-XXXXXX";
    config = mkdtemp(folder);
    setenv("VEK_CONFIG_DIR", config.c_str(), 1);
    scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      h.state = vek::app::state::AppState::create_empty();
      h.sequence = vek::app::window::make_key_sequence();
    });
    const auto& s = h.state;
    s.keys.keymap.set(std::make_shared<const km::Keymap>(bench_keymap()));
    s.nav.current_view.set(vek::app::state::View::Holdings);
    namespace table = vek::app::components::table;
    table::NavHandle nav;
    nav.move_by = table::share_handler<void(ptrdiff_t)>([this](ptrdiff_t d) { row += d; });
    nav.first = table::share_handler<void()>([this] { row = 0; });
    nav.clear = table::share_handler<void()>([this] { row = -1; });
    s.nav.list_navigator.set(nav);
  }
  ~World() {
    scope.dispose();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
  }
  std::filesystem::path config;
  vek::reactive::Scope scope;
  vek::app::window::KeyHandler h;  // no scheduler: a sequence's time-out is the clock's
  ptrdiff_t row = 0;
};

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

void run_stream(benchmark::State& state, const std::vector<KeyPress>& stream) {
  World w;
  w.h.clock = vek::data::SystemClock::shared();
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations) * stream.size());
  for (auto _ : state) {
    for (const KeyPress& p : stream) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(vek::app::window::key_down(w.h, p));
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  report(state, us);
  state.counters["bindings"] = static_cast<double>(w.h.state.keys.keymap.get_untracked()->bindings.size());
  state.SetItemsProcessed(static_cast<int64_t>(us.size()));
}

void BM_KeyDownMixed(benchmark::State& state) {
  run_stream(state, {letter("j"), letter("j"), letter("k"), letter("g"), letter("g"), letter("q"),
                     named(ToolkitKey::Escape), letter("k", true), letter("k", true), letter("c", true, true),
                     named(ToolkitKey::Space), letter("e"), letter("/"), named(ToolkitKey::ArrowDown)});
}
BENCHMARK(BM_KeyDownMixed)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_KeyDownUnbound(benchmark::State& state) { run_stream(state, {letter("q")}); }
BENCHMARK(BM_KeyDownUnbound)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
