// The updates card's recompute per posted update phase: the six things the card derives
// (status line and its colour, last-check line, button label, disabled state, and the
// About dot's input) as effects over the window's update signals, the way the card's views
// bind them, and one Downloading phase posted per iteration, as the install posts its
// progress.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/logic/pages/settings/about.h"
#include "app/logic/support/panic_hook.h"
#include "reactive/reactive.h"

namespace {

namespace settings = vek::app::settings;
namespace reactive = vek::reactive;
using vek::app::state::ReleaseDetails;
using vek::app::state::UpdateProgress;

void BM_UpdateCardRecomputePerPhase(benchmark::State& state) {
  vek::app::panic_hook::set_main_thread();
  reactive::Scope scope = reactive::Scope::root().child();
  settings::UpdateCardInputs in;
  size_t sink = 0;
  scope.run([&] {
    ReleaseDetails release;
    release.version = "0.4.0";
    release.outcome = 1;
    release.checked_at = "2026-03-10 08:41";
    in.phase = reactive::create_signal(UpdateProgress{});
    in.release = reactive::create_signal(std::optional<ReleaseDetails>(release));
    in.checking = reactive::create_signal(false);
    in.message = reactive::create_signal(std::optional<std::string>());
    in.network_state = reactive::create_signal(uint8_t{1});
    in.check = reactive::create_trigger();
    in.install = reactive::create_trigger();
    reactive::create_effect(
        [&] { sink += settings::update_status_label(settings::read_update_card(in)).size(); });
    reactive::create_effect(
        [&] { sink += static_cast<size_t>(settings::update_status_token(settings::read_update_card(in))); });
    reactive::create_effect(
        [&] { sink += settings::last_checked_label(settings::read_update_card(in)).size(); });
    reactive::create_effect(
        [&] { sink += settings::update_button_label(settings::read_update_card(in)).size(); });
    reactive::create_effect(
        [&] { sink += settings::update_button_disabled(settings::read_update_card(in)) ? 1 : 0; });
    reactive::create_effect([&] { sink += static_cast<size_t>(in.phase.get().phase); });
  });
  constexpr uint64_t kTotal = uint64_t{48} << 20;
  uint64_t received = 0;
  for (auto _ : state) {
    received = (received + 65536) % kTotal;
    in.phase.set(UpdateProgress{UpdateProgress::Phase::Downloading, "", received, kTotal});
  }
  benchmark::DoNotOptimize(sink);
  scope.dispose();
}
BENCHMARK(BM_UpdateCardRecomputePerPhase);

}  // namespace
