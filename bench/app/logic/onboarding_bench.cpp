// The setup screen's timers and the tour's poll against the 16 ms frame: one dismissal check
// (the spinner advancing, with the four markers' glyph and style effects the screen binds),
// one fade step (every style effect of the card re-run at the new opacity), and one anchor
// poll (a registered anchor measured and the rectangle published when it moved).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/logic/pages/first_launch/setup_screen.h"
#include "app/logic/pages/onboarding/tour.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace {

namespace fl = vek::app::first_launch;
namespace ob = vek::app::onboarding;

class DropScheduler final : public vek::app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// The screen with the effects its view binds: per step a marker text and two styles.
fl::SetupScreen bound_screen(const vek::reactive::Scope& scope, std::shared_ptr<std::string> sink) {
  return scope.run([&] {
    auto screen = fl::make_setup_screen(
        vek::reactive::create_signal(true), vek::reactive::create_signal(vek::app::state::StartupState{}),
        vek::reactive::create_signal(false), vek::reactive::create_signal(false),
        vek::reactive::create_signal(false));
    for (size_t i = 0; i < fl::kStepTexts.size(); ++i) {
      auto state = [screen, i] {
        return fl::step_state(screen.progress.get().phase, i, screen.entrance_revealed.get());
      };
      vek::reactive::create_effect([screen, state, sink] {
        const fl::StepState st = state();
        *sink = fl::step_glyph(st, st == fl::StepState::Running ? screen.tick.get() : 0);
      });
      vek::reactive::create_effect([screen, state, sink] {
        benchmark::DoNotOptimize(fl::step_marker_style(screen.opacity.get(), state()));
        benchmark::DoNotOptimize(fl::step_text_style(screen.opacity.get(), state()));
      });
    }
    vek::reactive::create_effect([screen] {
      benchmark::DoNotOptimize(fl::setup_card_style(screen.opacity.get()));
      benchmark::DoNotOptimize(fl::setup_title_style(screen.opacity.get()));
      benchmark::DoNotOptimize(fl::setup_body_style(screen.opacity.get()));
      benchmark::DoNotOptimize(fl::setup_note_style(screen.opacity.get()));
      benchmark::DoNotOptimize(fl::setup_overlay_style(true, screen.dismissing.get(), screen.opacity.get()));
    });
    return screen;
  });
}

void BM_SetupScreenTick(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  auto sink = std::make_shared<std::string>();
  const auto screen = bound_screen(scope, sink);
  auto clock = std::make_shared<vek::data::ManualClock>();
  const fl::Timers timers{std::make_shared<DropScheduler>(), clock};
  const auto launched = clock->now();
  for (auto _ : state) fl::dismissal_check(screen, timers, launched);
  scope.dispose();
}
BENCHMARK(BM_SetupScreenTick);

void BM_SetupScreenFadeStep(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  auto sink = std::make_shared<std::string>();
  const auto screen = bound_screen(scope, sink);
  screen.dismissing.set(true);
  auto clock = std::make_shared<vek::data::ManualClock>();
  const fl::Timers timers{std::make_shared<DropScheduler>(), clock};
  const auto start = clock->now();
  clock->advance(std::chrono::milliseconds(1));
  for (auto _ : state) {
    // A new opacity each time, so every style effect runs.
    clock->advance(std::chrono::microseconds(1));
    fl::fade_step(screen, timers, start);
  }
  scope.dispose();
}
BENCHMARK(BM_SetupScreenFadeStep);

void BM_TourAnchorPoll(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  ob::clear_tour_anchors();
  double x = 0;
  ob::register_tour_anchor(7, {[&x]() -> std::optional<vek::app::Rect> {
                                 return vek::app::Rect{x, 100, x + 600, 400};
                               },
                               {}});
  const auto spot = scope.run([] { return ob::make_spotlight(); });
  auto scheduler = std::make_shared<DropScheduler>();
  for (auto _ : state) {
    x += 1;  // moved: published every time
    ob::poll_anchor({spot, 0, 3, 7, true}, scheduler);
  }
  ob::clear_tour_anchors();
  scope.dispose();
}
BENCHMARK(BM_TourAnchorPoll);

}  // namespace
