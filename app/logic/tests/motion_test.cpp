/*
 * Checks the animation layer: tween arithmetic, the preferences that scale or forbid motion, the
 * shared frame clock, and the presence fades built on them. A running animation holds a request on
 * the clock; each tick raises a counter, effects that read it work out their value for the current
 * time, and the request is given back at the end. Clock and scheduler come from the fixture, so
 * tests move time by hand. The last test feeds canned program output to the probe for the
 * desktop's animation setting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/animation/presence.h"
#include "app/logic/kit/animation/reduce_motion.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "reactive/hold.h"

namespace vek::app::animation {
namespace {

using namespace std::chrono_literals;
using core::dec;
using testing::UiContextTest;

// An hour past the zero point, so that times such as t0 - 5s stay above zero.
const Instant t0 = Instant{} + 1h;

TEST(Tween, EasingsAtHalfTimeAndTheEnds) {
  struct Case {
    Easing easing;
    double at_half;
  };
  // Half time shows the curve: ease-out quad gives 1 - 0.5² = 0.75, so 175, and quint 1 - 0.5⁵ =
  // 0.96875, so 196.875. The cubic in-out curve is symmetric and meets linear at 150.
  const Case cases[] = {
      {Easing::Linear, 150},
      {Easing::EaseOutQuad, 175},
      {Easing::EaseInOutCubic, 150},
      {Easing::EaseOutQuint, 100 + 100 * (1 - std::pow(0.5, 5))},  // about 96.9 % of the way
  };
  for (const auto& c : cases) {
    const Tween t{t0, 200ms, 100, 200, false, c.easing};
    EXPECT_DOUBLE_EQ(value_at(t, t0 + 100ms), c.at_half) << static_cast<int>(c.easing);
    EXPECT_DOUBLE_EQ(value_at(t, t0 - 5s), 100) << "before its start a tween shows from";
    EXPECT_DOUBLE_EQ(value_at(t, t0 + 200ms), 200);
    EXPECT_FALSE(is_complete(t, t0 + 199ms));
    EXPECT_TRUE(is_complete(t, t0 + 200ms));
  }
  // The time is before the start, where a tween otherwise shows from, so this pins that a zero
  // duration takes precedence.
  EXPECT_DOUBLE_EQ(value_at(Tween{t0, 0ms, 1, 7, false, Easing::Linear}, t0 - 1s), 7) << "zero duration";
  EXPECT_DOUBLE_EQ(value_at(Tween{t0, 1s, 1, 7, true, Easing::Linear}, t0), 7) << "finished";
  EXPECT_TRUE(std::isnan(value_at(Tween{t0, 1s, std::nan(""), 7, false, Easing::Linear}, t0 + 1ms)));
}

TEST(Tween, DecimalTweenEndsOnTheExactTarget) {
  const DecimalTween t{t0, 200ms, dec("100"), dec("200.000"), false, Easing::Linear};
  EXPECT_EQ(value_at(t, t0 + 100ms), dec("150"));
  EXPECT_EQ(value_at(t, t0 + 200ms).to_string(), "200.000") << "the decimal to, with its own scale";
  EXPECT_EQ(value_at(t, t0 + 1h).to_string(), "200.000");
  // Near the top of the range the double rounds up to 2^96, which no decimal holds: from.
  const core::Decimal top = core::Decimal::max_value();
  const DecimalTween wide{t0, 200ms, top, top - core::Decimal(1), false, Easing::Linear};
  EXPECT_EQ(value_at(wide, t0 + 1ms), top);
}

TEST(MotionKinds, ScaledDurationsClampTheFactor) {
  struct Case {
    uint32_t base;
    double scale;
    int64_t ms;
  };
  // The factor is held between 0 and 4, so 7.0 and infinity both give 120 × 4 = 480, while -1.0
  // and NaN give 0.
  const Case cases[] = {
      {120, 1.0, 120},
      {120, 0.0, 0},
      {120, 2.5, 300},
      {120, 7.0, 480},
      {120, -1.0, 0},
      {120, std::nan(""), 0},
      {120, std::numeric_limits<double>::infinity(), 480},
      {250, 0.002, 1},  // 0.5 rounds away from zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(scaled_duration(c.base, c.scale).count(), c.ms) << c.base << " × " << c.scale;
  EXPECT_EQ(scaled_duration(MotionKind::Cubic250, 2.0), 500ms);
  EXPECT_EQ(easing_of(MotionKind::Quint120), Easing::EaseOutQuint);
  EXPECT_EQ(base_ms(MotionKind::Quad120), 120u);
  EXPECT_EQ(static_cast<uint8_t>(MotionKind::Quad120), 6);
}

TEST(MotionPreference, DefaultsWithoutAContextAndFromTheConfiguration) {
  ui_context::uninstall();
  EXPECT_EQ(motion_prefs(), MotionPrefs{});
  EXPECT_FALSE(visibility::amounts_hidden());
  EXPECT_EQ(transition_style({}).color_transition_ms, 120);
  request_frame();  // nothing to tick without a context
  EXPECT_EQ(read_frame(), 0u);

  core::config::MotionConfig config;
  config.scale = 2.5;
  config.flash.enabled = false;
  config.transitions_enabled = true;
  // In order: scale, master switch, flash, transitions, and the system's reduce-motion setting,
  // which is the second argument and not part of config. The master switch was not set above, so
  // true is its default.
  EXPECT_EQ(prefs_from_config(config, true), (MotionPrefs{2.5, true, false, true, true}));
}

TEST_F(UiContextTest, OtherThreadsFindNoContext) {
  // Both values differ from the defaults, so a thread that did reach the context would be noticed.
  hidden.set(true);
  motion.set(MotionPrefs{3, false, false, true, true});
  EXPECT_TRUE(visibility::amounts_hidden());
  std::optional<MotionPrefs> seen;
  std::string masked;
  std::thread([&] {
    seen = motion_prefs();
    masked = visibility::mask_amount("$5.00");
  }).join();
  EXPECT_EQ(seen, MotionPrefs{});
  EXPECT_EQ(masked, "$5.00");
}

TEST(UiContextDeathTest, InstallingOffTheMainThreadStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  panic_hook::set_main_thread();
  EXPECT_DEATH(std::thread([] { ui_context::install({}); }).join(), "other than the main thread");
}

TEST_F(UiContextTest, TransitionStyleFollowsScaleAndReduceMotion) {
  theme::StyleRecord base;
  base.radius = 4;
  set_prefs([](MotionPrefs& p) {
    p.scale = 2.5;
    p.enabled = false;  // hover feedback ignores the master switch
  });
  const theme::StyleRecord styled = transition_style(base);
  EXPECT_EQ(styled.color_transition_ms, 300);
  EXPECT_EQ(styled.radius, 4);
  set_prefs([](MotionPrefs& p) { p.os_reduce_motion = true; });
  EXPECT_EQ(transition_style(base), base);
}

TEST_F(UiContextTest, FrameClockRunsWhileRequestsAreHeldAndStopsByItself) {
  EXPECT_TRUE(scheduler->pending.empty()) << "idle: no timer";
  request_frame();
  request_frame();  // two animations in one frame: one timer
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, 16ms);
  EXPECT_EQ(active(), 2u);

  int reruns = 0;
  scope.run([&] {
    // Reads the counter at each run, which also keeps the clock going: a tick that no reader ran
    // for would stand it.
    reactive::create_effect([&] {
      read_frame();
      ++reruns;
    });
  });
  EXPECT_TRUE(tick());
  EXPECT_EQ(frames(), 1u);
  EXPECT_EQ(reruns, 2) << "a tick re-runs every reader of the counter";
  release_frame();
  EXPECT_TRUE(tick());
  EXPECT_EQ(frames(), 2u) << "one request is still held";
  release_frame();
  release_frame();  // never below zero
  EXPECT_EQ(active(), 0u);
  // This timer was scheduled before the releases, so it still fires, finds no request held and
  // ends the chain.
  EXPECT_TRUE(tick());
  EXPECT_EQ(frames(), 2u) << "the tick after the last release emits no frame";
  EXPECT_FALSE(pending());
  EXPECT_TRUE(scheduler->pending.empty()) << "and schedules nothing more";

  request_frame();  // starts again from idle
  EXPECT_EQ(scheduler->pending.size(), 1u);
  EXPECT_TRUE(pending());
}

TEST_F(UiContextTest, TickScheduledBeforeUninstallDoesNothing) {
  request_frame();
  ui_context::uninstall();
  // There is still a timer to fire, but its callback finds no context and must not schedule
  // another.
  EXPECT_TRUE(scheduler->fire());
  EXPECT_TRUE(scheduler->pending.empty());
  EXPECT_EQ(read_frame(), 0u);
}

// Sets up a fade as a site does: presence_effect watches open and keeps the tween in state, and a
// second effect writes the value to show into last.
class PresenceTest : public UiContextTest {
 protected:
  void make(Follow follow, MotionKind kind = MotionKind::Quad180) {
    // The effect below captures by reference and outlives this call, so it has to read a member
    // and not the parameter.
    follow_ = follow;
    scope.run([&] {
      open = reactive::create_signal(false);
      presence_effect(open, kind, follow, state);
      // The style function of the site, re-run by the frame clock while it animates.
      reactive::create_effect([&] { last = presence_value(open, follow_, *state); });
    });
  }
  // Ticks until the frame clock stops by itself, with a generous bound.
  void run_out() {
    for (int i = 0; i < 1000 && tick(); ++i) {}
  }

  Follow follow_ = Follow::Enabled;
  reactive::Signal<bool> open;
  std::shared_ptr<PresenceState> state = std::make_shared<PresenceState>();
  PresenceSample last;
};

TEST_F(PresenceTest, EasesOpenAndReversesFromTheValueShown) {
  make(Follow::Enabled);
  EXPECT_FALSE(last.present);
  open.set(true);
  EXPECT_EQ(active(), 1u);
  EXPECT_TRUE(last.present);
  // 80 of 180 ms is 0.44 of the time, which linear would show as 0.44 and ease-out quad as 0.69;
  // the bounds admit both.
  ASSERT_TRUE(tick(80ms));
  const double midway = last.value;
  EXPECT_GT(midway, 0.3);
  EXPECT_LT(midway, 0.9);

  open.set(false);  // reversed mid-way: one request again, starting from the value shown
  EXPECT_EQ(active(), 1u);
  ASSERT_TRUE(state->tween.has_value());
  EXPECT_DOUBLE_EQ(state->tween->from, midway);
  EXPECT_DOUBLE_EQ(state->tween->to, 0);
  EXPECT_TRUE(last.present) << "still fading out";

  run_out();
  EXPECT_EQ(active(), 0u);
  EXPECT_FALSE(pending());
  EXPECT_DOUBLE_EQ(last.value, 0);
  EXPECT_FALSE(last.present);
}

TEST_F(PresenceTest, ASiteTakenDownMidTweenStopsTheFrameClock) {
  const reactive::Scope site = scope.run([] { return reactive::Scope::current().child(); });
  site.run([&] {
    open = reactive::create_signal(false);
    presence_effect(open, MotionKind::Quad180, Follow::Enabled, state);
  });
  open.set(true);
  ASSERT_EQ(active(), 1u);
  ASSERT_TRUE(tick());
  site.dispose();  // the toast card is removed while it still fades
  // The fade never reaches its end, where it would give its request back, so the disposal has to
  // do it; a request left held would count in active() for good.
  EXPECT_EQ(active(), 0u);
  (void)tick();  // the tick still scheduled, if any
  EXPECT_FALSE(pending());
  EXPECT_TRUE(scheduler->pending.empty()) << "nothing ticks once the last animation is gone";
}

TEST_F(PresenceTest, AnimationsOfAHeldPageStandTheClockUntilItShows) {
  const reactive::Scope page = scope.run([] { return reactive::Scope::current().child(); });
  page.run([&] {
    open = reactive::create_signal(false);
    presence_effect(open, MotionKind::Quad180, Follow::Enabled, state);
    reactive::create_effect([&] { last = presence_value(open, Follow::Enabled, *state); });
  });
  open.set(true);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(pending());

  reactive::hold(page, true);  // the page is left mid-fade
  // The counter still rises by one on the next tick, but the held effect does not run and so asks
  // for no further frame.
  const uint64_t frame = frames();
  EXPECT_TRUE(tick());
  EXPECT_FALSE(pending()) << "a tick no reader ran for stands the clock";
  EXPECT_TRUE(scheduler->pending.empty());
  EXPECT_EQ(frames(), frame + 1);
  EXPECT_EQ(active(), 1u) << "the fade keeps its request while it waits";

  // 40 ms more is still inside the 180 ms fade, so the page comes back to a fade that needs
  // frames.
  clock->advance(40ms);
  reactive::hold(page, false);  // shown again mid-way: its read starts the clock once more
  EXPECT_TRUE(pending());
  EXPECT_EQ(scheduler->pending.size(), 1u);
  reactive::hold(page, true);

  // The fade follows the clock and not the number of frames, so it ends while the page is held.
  clock->advance(1s);
  EXPECT_TRUE(tick());
  EXPECT_FALSE(pending());
  reactive::hold(page, false);  // shown after the fade's end: it ends and gives its frame back
  EXPECT_EQ(active(), 0u);
  EXPECT_DOUBLE_EQ(last.value, 1);
  EXPECT_FALSE(pending());
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(PresenceTest, JumpsWhenItMayNotAnimate) {
  struct Case {
    const char* what;
    Follow follow;
    MotionPrefs prefs;
  };
  // Reduce motion wins over every switch. Follow picks the switch that counts: the fourth row has
  // the master switch on, yet it follows transitions, which are off, and jumps. Scale 0 leaves a
  // duration of 0 ms.
  const Case cases[] = {
      {"reduce motion, every switch on", Follow::Enabled, {1, true, true, true, true}},
      {"reduce motion, transitions", Follow::Transitions, {1, true, true, true, true}},
      {"master switch off", Follow::Enabled, {1, false, true, false, false}},
      {"transitions off by default", Follow::Transitions, {1, true, true, false, false}},
      {"scale 0", Follow::Enabled, {0, true, true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each row, so no tween or shown value is carried over from the row before.
    state = std::make_shared<PresenceState>();
    motion.set(c.prefs);
    make(c.follow);
    open.set(true);
    EXPECT_DOUBLE_EQ(last.value, 1);
    EXPECT_TRUE(last.present);
    EXPECT_EQ(active(), 0u) << "no frame request is left held";
    open.set(false);
    EXPECT_DOUBLE_EQ(last.value, 0);
    EXPECT_FALSE(last.present);
  }
}

TEST_F(PresenceTest, TransitionsWithTheMasterSwitchOffEndAtOnce) {
  // Transitions are on and the master switch off, so the first alone is not enough to animate.
  motion.set(MotionPrefs{1, false, true, true, false});
  make(Follow::Transitions);
  open.set(true);
  ASSERT_TRUE(state->tween.has_value() || state->shown == 1);
  EXPECT_DOUBLE_EQ(last.value, 1) << "the tween is created finished";
  EXPECT_EQ(active(), 0u);
  EXPECT_EQ(transition_style({}).color_transition_ms, 120) << "hover transitions still run";
}

TEST_F(PresenceTest, ArrivedWithinAThousandthSubscribesToNoFrame) {
  make(Follow::Enabled);
  // Lies 0.0005 from the closed value 0, which counts as arrived; the value is left as it is and
  // not rounded to 0.
  state->shown = 0.0005;
  int runs = 0;
  PresenceSample sample;
  scope.run([&] {
    reactive::create_effect([&] {
      ++runs;
      sample = presence_value(open, Follow::Enabled, *state);
    });
  });
  request_frame();  // someone else animates
  ASSERT_TRUE(tick());
  EXPECT_EQ(runs, 1) << "a presence at rest does not follow ticks";
  EXPECT_DOUBLE_EQ(sample.value, 0.0005);
  EXPECT_FALSE(sample.present);
}

TEST_F(PresenceTest, BackdropStyleScalesTheBackdropAlpha) {
  make(Follow::Enabled);
  const theme::StyleRecord closed = presence_style(presence_value(open, Follow::Enabled, *state));
  EXPECT_EQ(closed.display, theme::Display::None);
  EXPECT_EQ(closed.z_index, 100);
  // With the master switch off the fade opens at once, so the full alpha is reached without a
  // tick.
  motion.set(MotionPrefs{1, false, true, false, false});
  open.set(true);
  const theme::StyleRecord shown = presence_style(presence_value(open, Follow::Enabled, *state));
  ASSERT_TRUE(shown.background.has_value());
  EXPECT_EQ(shown.background->a, theme::color(core::theme::ThemeToken::BgBackdrop).a);
  EXPECT_EQ(shown.position, theme::Position::Absolute);
  EXPECT_EQ(shown.inset, (theme::Edges{0, 0, 0, 0}));
  EXPECT_FALSE(shown.display.has_value());
}

// Answers with a fixed result, where none stands for a program that could not run, and notes the
// command line it was asked for.
class FakeRunner final : public ProgramRunner {
 public:
  explicit FakeRunner(std::optional<ProgramOutput> out) : out_(std::move(out)) {}
  std::optional<ProgramOutput> run(const std::string& program,
                                   const std::vector<std::string>& args) const override {
    asked = program;
    for (const auto& a : args) asked += " " + a;
    return out_;
  }
  mutable std::string asked;

 private:
  std::optional<ProgramOutput> out_;
};

TEST(ReduceMotionProbe, OnlyASuccessfulFalseMeansReduce) {
  struct Case {
    std::optional<ProgramOutput> out;
    bool reduce;
  };
  // The setting says whether animations are enabled, so false is the answer that asks for less
  // motion. Blanks around it are dropped, but case counts, and a nonzero exit code overrules the
  // text.
  const Case cases[] = {
      {ProgramOutput{0, "false\n"}, true},
      {ProgramOutput{0, "  false \t\n"}, true},
      {ProgramOutput{0, "true\n"}, false},
      {ProgramOutput{0, "False\n"}, false},
      {ProgramOutput{0, "\xff\xfe garbage"}, false},
      {ProgramOutput{0, ""}, false},
      {ProgramOutput{1, "false\n"}, false},  // a failure exit
      {std::nullopt, false},                 // the program is missing
  };
  for (const auto& c : cases) {
    auto runner = std::make_shared<FakeRunner>(c.out);
    const GsettingsReduceMotionProbe probe(runner);
    EXPECT_EQ(probe.reduce_motion(), c.reduce) << (c.out ? c.out->standard_output : "(not run)");
    EXPECT_EQ(runner->asked, "gsettings get org.gnome.desktop.interface enable-animations");
  }
  // Without a runner nothing can be asked, and motion stays on.
  EXPECT_FALSE(GsettingsReduceMotionProbe(nullptr).reduce_motion());
}

}  // namespace
}  // namespace vek::app::animation
