// The first-launch setup screen on a manual clock, the onboarding overlay's showing rules,
// navigation and suspension, and the tour's polling, geometry and setup steps.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/pages/first_launch/setup_screen.h"
#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/pages/onboarding/personalize.h"
#include "app/logic/pages/onboarding/sources.h"
#include "app/logic/pages/onboarding/tour.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/config/readers.h"
#include "core/keymap/builtin.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app {
namespace {

using namespace std::chrono_literals;
using first_launch::Phase;
using first_launch::StepState;
using onboarding::OnboardingPage;
using P = OnboardingPage;

// --- the setup screen ------------------------------------------------------------------

TEST(SetupScreenSteps, StatesAndGlyphsFollowProgressAndTheRevealFlag) {
  using S = StepState;
  // One expected picture of the four steps for a phase. The reveal flag is part of the row because
  // it can change the result without the phase changing.
  struct Row {
    Phase phase;
    bool revealed;
    std::array<S, 4> states;
  };
  // The flag decides a step only in the Complete rows: the fourth step stays Running until the
  // reveal is over. The Failed row sets the flag too, yet the second step still fails and the last
  // two stay Pending. The first step is Done even before any progress is reported.
  const Row rows[] = {
      {Phase::NotReported, false, {S::Done, S::Running, S::Pending, S::Pending}},
      {Phase::DataLoaded, false, {S::Done, S::Done, S::Running, S::Pending}},
      {Phase::Complete, false, {S::Done, S::Done, S::Done, S::Running}},
      {Phase::Complete, true, {S::Done, S::Done, S::Done, S::Done}},
      {Phase::Failed, true, {S::Done, S::Failed, S::Pending, S::Pending}},
  };
  for (const Row& r : rows)
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(first_launch::step_state(r.phase, i, r.revealed), r.states[i])
          << static_cast<int>(r.phase) << " " << r.revealed << " step " << i;
  EXPECT_EQ(first_launch::step_glyph(S::Pending, 3), "\u00B7");
  EXPECT_EQ(first_launch::step_glyph(S::Done, 3), "\u2713");
  EXPECT_EQ(first_launch::step_glyph(S::Failed, 3), "\u2717");
  // A set drops duplicates, so ten entries from ten ticks means that no frame repeats within one
  // turn of the spinner.
  std::set<std::string> frames;
  for (uint64_t t = 0; t < 10; ++t) frames.insert(first_launch::step_glyph(S::Running, t));
  EXPECT_EQ(frames.size(), 10u);
  EXPECT_EQ(first_launch::step_glyph(S::Running, 0), "\u280B");
  // The frame is picked by the tick modulo 10, so tick 10 is frame 0 again and tick 19 is frame 9,
  // the last one.
  EXPECT_EQ(first_launch::step_glyph(S::Running, 10), first_launch::step_glyph(S::Running, 0));
  EXPECT_EQ(first_launch::step_glyph(S::Running, 19), "\u280F");
}

// Drives the setup screen without real time. The scheduler holds the queued callbacks with their
// delays, and the clock moves only when a test moves it, so the number of checks stands for
// elapsed time.
class SetupScreenTimers : public testing::UiContextTest {
 protected:
  // The defaults give a screen with nothing loaded, nothing revealed and the overlay closed.
  void build(bool first, bool deferred = false) {
    scope.run([&] {
      // Four of the five signals hold a bool, so only their position tells them apart. The
      // deferred flag goes fourth; swapping two of them would still compile.
      screen = first_launch::make_setup_screen(
          reactive::create_signal(first), reactive::create_signal(state::StartupState{}),
          reactive::create_signal(false), reactive::create_signal(deferred), reactive::create_signal(false));
    });
    // The first check is queued here and its time counts from here, so a test sets the phase after
    // build() and before the first tick.
    first_launch::start(screen, {scheduler, clock});
  }
  // Moves the clock to each pending check and fires it, until the screen starts fading or
  // `limit` checks ran; the number of checks.
  int checks_until_dismissing(int limit, const std::function<void(int)>& before = {}) {
    // Counts checks that really ran. Reaching the limit returns the limit itself, so a test picks
    // one well above the count it expects and a screen that never closes shows up as a mismatch.
    int n = 0;
    while (!screen.dismissing.get_untracked() && n < limit) {
      // The hook gets the 1-based number of the check about to run, while the clock still stands
      // at the previous one. With k == 2 it runs at 80 ms, before the check at 160 ms.
      if (before) before(n + 1);
      // Using the delay the screen asked for keeps the clock in step with its own period. at(0)
      // throws when nothing is queued, which fails the test instead of reading past the end.
      if (!tick(scheduler->pending.at(0).delay)) break;
      ++n;
    }
    return n;
  }
  void set_phase(Phase p) { screen.progress.set({p, {}}); }
  first_launch::SetupScreen screen;
};

TEST_F(SetupScreenTimers, ReadyEarlyClosesAtTheFirstCheckFromOnePointOneSeconds) {
  build(true);
  vek::log::Capture log;
  // Checks come 80 ms apart. The 13th falls at 1040 ms, still short of 1.1 s, and the 14th at 1120
  // ms is the first one past it, so that is where a ready and revealed screen closes.
  const int n = checks_until_dismissing(400, [&](int k) {
    if (k == 2) set_phase(Phase::Complete);           // ready within 200 ms
    if (k == 14) screen.entrance_revealed.set(true);  // by 1.05 s, before the 14th check
  });
  EXPECT_EQ(n, 14);  // 1.12 s
  // The screen's own counter goes up once per check, the closing one included.
  EXPECT_EQ(screen.tick.get_untracked(), 14u);
  EXPECT_EQ(log.count("first launch: setup screen dismissing after 1120 ms"), 1u);
  // The check chain has ended: the single entry left is the first fade step, with the fade's
  // period and not the 80 ms of a check.
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, first_launch::kFadePeriod);
}

TEST_F(SetupScreenTimers, EachClosingRuleOnItsOwnCheck) {
  struct Case {
    const char* name;
    Phase phase;
    bool revealed;
    int checks;
  };
  // 250 checks of 80 ms make the 20 s limit. A failure does not wait for the 1.1 s minimum and
  // closes at 80 ms. The reveal flag alone closes nothing early, as the indexing row shows.
  const Case cases[] = {
      {"ready, never revealed: 20 s", Phase::Complete, false, 250},
      {"failed: the next check", Phase::Failed, false, 1},
      {"still loading: 20 s", Phase::NotReported, false, 250},
      {"indexing: 20 s", Phase::DataLoaded, true, 250},
  };
  for (const Case& c : cases) {
    // The previous case left its fade step queued. Without the clear, pending.at(0) would be that
    // step and the count would mix two screens.
    scheduler->pending.clear();
    // The manual clock runs on from case to case, so the expected counts hold only because a
    // screen measures from its own start.
    build(true);
    set_phase(c.phase);
    screen.entrance_revealed.set(c.revealed);
    EXPECT_EQ(checks_until_dismissing(400), c.checks) << c.name;
  }
}

TEST_F(SetupScreenTimers, ALaterLaunchSchedulesNothingAndDefersNothing) {
  // Capturing begins before build() so that a line logged while the screen starts would be counted
  // as well.
  vek::log::Capture log;
  build(false, false);
  EXPECT_TRUE(scheduler->pending.empty());
  EXPECT_EQ(log.count("first launch"), 0u);
}

TEST_F(SetupScreenTimers, TheFadeEasesOutAndADeferredOverlayOpensAsItStarts) {
  build(true, true);
  set_phase(Phase::Failed);
  // Failed closes on the first check, which makes it the shortest way to reach the fade: one tick
  // of 80 ms.
  ASSERT_TRUE(tick(80ms));
  EXPECT_TRUE(screen.dismissing.get_untracked());
  // The deferred flag is used up in the same check that opens the overlay, while is_first_launch
  // stays true so that the setup screen is still there to fade.
  EXPECT_FALSE(screen.onboarding_deferred.get_untracked());
  EXPECT_TRUE(screen.onboarding_open.get_untracked()) << "open under the fading screen";
  EXPECT_TRUE(screen.is_first_launch.get_untracked());
  // Fade steps at 120 ms (t = 0.5) and 216 ms (t = 0.9) after the fade began.
  clock->advance(120ms);
  // The step takes its opacity from the clock and not from how many steps ran. The fade lasts 240
  // ms and follows (1 - t) squared: 120 / 240 = 0.5, which gives 0.25.
  scheduler->fire();
  EXPECT_DOUBLE_EQ(screen.opacity.get_untracked(), 0.25);
  clock->advance(96ms);
  scheduler->fire();
  // 216 / 240 = 0.9 leaves 0.1 squared. That is not exact in binary, hence the tolerance here and
  // the exact comparisons on the other two steps.
  EXPECT_NEAR(screen.opacity.get_untracked(), 0.01, 1e-9);
  clock->advance(24ms);
  scheduler->fire();
  // At the full 240 ms the opacity is exactly 0. That last step also clears is_first_launch and
  // queues nothing more, so the chain ends by itself.
  EXPECT_EQ(screen.opacity.get_untracked(), 0.0);
  EXPECT_FALSE(screen.is_first_launch.get_untracked());
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(SetupScreenTimers, WithoutADeferredOverlayClosingOpensNothing) {
  // The same close as in the test above with only the deferred flag changed, so the overlay
  // opening there can be put down to that flag.
  build(true, false);
  set_phase(Phase::Failed);
  ASSERT_TRUE(tick(80ms));
  EXPECT_FALSE(screen.onboarding_open.get_untracked());
}

TEST_F(SetupScreenTimers, TheRevealShowsTheRegionsInOrderThenSetsTheFlagOnce) {
  // A first launch and a later one follow the same order and differ only in their lead and step
  // times.
  for (bool first : {true, false}) {
    scheduler->pending.clear();
    auto progress = scope.run([] { return reactive::create_signal(state::StartupState{}); });
    auto revealed = scope.run([] { return reactive::create_signal(false); });
    // The count starts at its full value, everything shown. It is the install call that pulls it
    // down to 0, not the signal's starting value.
    auto regions = scope.run([] { return reactive::create_signal(first_launch::kEntranceRegions); });
    scope.run([&] { first_launch::install_entrance_reveal(progress, revealed, regions, first, scheduler); });
    // No timer is queued before Complete, so a slow start cannot use up the reveal while there is
    // still nothing to show.
    EXPECT_TRUE(scheduler->pending.empty());
    EXPECT_EQ(regions.get_untracked(), 0);  // held back while start-up loads
    progress.set({Phase::DataLoaded, {}});
    // The sidebar shows with the data, in the same turn: a blank column beside the figures
    // reads as a window still loading.
    EXPECT_EQ(regions.get_untracked(), 1);
    progress.set({Phase::Complete, {}});
    const auto step = first ? 50ms : 200ms;
    const auto lead = first ? 100ms : 500ms;
    // Region 0 came with the data, so twelve timers are left for regions 1 to 12, plus one for the
    // flag.
    ASSERT_EQ(scheduler->pending.size(), 13u);
    // Region i is due at lead + i * step. On a first launch that runs from 150 ms to 100 + 12 * 50
    // = 700 ms, on a later one from 700 ms to 500 + 12 * 200 = 2900 ms.
    for (uint8_t i = 1; i < 13; ++i) EXPECT_EQ(scheduler->pending[i - 1].delay, lead + i * step);
    // The flag comes after the last region has had time to appear: 150 ms after the one at 700 ms,
    // or 300 ms after the one at 2900 ms.
    EXPECT_EQ(scheduler->pending[12].delay, first ? 850ms : 3200ms);
    for (uint8_t i = 1; i < 13; ++i) {
      scheduler->fire();
      // The signal holds a count and not an index: once region i is shown the count is i + 1, and
      // region_shown compares the index with that count.
      EXPECT_EQ(regions.get_untracked(), i + 1);
      EXPECT_TRUE(first_launch::region_shown(regions.get_untracked(), i));
      // After region 12 there is no next region left to be hidden, so the check stops one short.
      if (i + 1 < 13) {
        EXPECT_FALSE(first_launch::region_shown(regions.get_untracked(), static_cast<uint8_t>(i + 1)));
      }
    }
    // All regions are shown by now but the flag still waits for the thirteenth timer. The setup
    // screen closes on this flag, so setting it with the last region would close it too soon.
    EXPECT_FALSE(revealed.get_untracked());
    scheduler->fire();
    EXPECT_TRUE(revealed.get_untracked());
  }
}

TEST_F(SetupScreenTimers, AFailedStartShowsEveryRegionAndNeverTheFlag) {
  // Covers a start that had already failed when the reveal was installed, and one that fails while
  // the regions are held back. Both must end with everything shown.
  for (bool failed_first : {true, false}) {
    scheduler->pending.clear();
    auto progress = scope.run([&] {
      return reactive::create_signal(failed_first ? state::StartupState{Phase::Failed, "x"}
                                                  : state::StartupState{});
    });
    auto revealed = scope.run([] { return reactive::create_signal(false); });
    auto regions = scope.run([] { return reactive::create_signal(first_launch::kEntranceRegions); });
    scope.run([&] { first_launch::install_entrance_reveal(progress, revealed, regions, true, scheduler); });
    // In the second round this releases the held regions in one go, without timers. In the first
    // round it only changes the message of a failure already seen.
    progress.set({Phase::Failed, "disk"});
    progress.set({Phase::Complete, {}});  // a later phase starts nothing either
    EXPECT_TRUE(scheduler->pending.empty());
    EXPECT_EQ(regions.get_untracked(), first_launch::kEntranceRegions);
    EXPECT_FALSE(revealed.get_untracked());
  }
}

TEST_F(SetupScreenTimers, WithMotionOffOrNoSchedulerNothingIsHeldBack) {
  // Has to come before the install call, which decides there and then whether to hold the regions
  // back.
  motion.set(animation::MotionPrefs{.enabled = false});
  auto progress = scope.run([] { return reactive::create_signal(state::StartupState{}); });
  auto revealed = scope.run([] { return reactive::create_signal(false); });
  auto regions = scope.run([] { return reactive::create_signal(first_launch::kEntranceRegions); });
  scope.run([&] { first_launch::install_entrance_reveal(progress, revealed, regions, false, scheduler); });
  // Still before any data has loaded: at this point the count would be 0 with motion on.
  EXPECT_EQ(regions.get_untracked(), first_launch::kEntranceRegions);
  progress.set({Phase::Complete, {}});
  ASSERT_EQ(scheduler->pending.size(), 1u);  // only the flag, on its usual time
  EXPECT_EQ(scheduler->pending[0].delay, 3200ms);
  // Motion goes back on so that the null scheduler is the only reason left for the next install to
  // leave the regions alone.
  motion.set(animation::MotionPrefs{});
  auto unscheduled = scope.run([] { return reactive::create_signal(first_launch::kEntranceRegions); });
  // The regions come back by timer, so hiding them with no scheduler could leave the window blank
  // for good.
  scope.run([&] { first_launch::install_entrance_reveal(progress, revealed, unscheduled, true, nullptr); });
  EXPECT_EQ(unscheduled.get_untracked(), first_launch::kEntranceRegions);
}

TEST(SetupScreenStyles, EveryColourFadesAndTheLayerOnlyWhileDismissing) {
  // A plain test has no fixture scope, so it makes its own for the style functions to run in and
  // disposes of it at the end.
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    EXPECT_EQ(first_launch::setup_overlay_style(false, false, 1).display, app::theme::Display::None);
    // Until dismissing is set the opacity is ignored: 0.5 still gives a fully opaque layer, so
    // nothing behind it shows through early.
    EXPECT_EQ(first_launch::setup_overlay_style(true, false, 0.5).background->a, 255);
    // 255 * 0.5 = 127.5, rounded up to 128. The card's background and border below round the same
    // way.
    EXPECT_EQ(first_launch::setup_overlay_style(true, true, 0.5).background->a, 128);
    const auto card = first_launch::setup_card_style(0.5);
    EXPECT_EQ(card.background->a, 128);
    EXPECT_EQ(card.border_top.color->a, 128);
    // The shadow colour is partly transparent to begin with, so halving it lands below 128. A
    // plain 128 here would mean the fade replaced its alpha instead of scaling it.
    EXPECT_LT(card.shadow->color.a, 128);
    EXPECT_EQ(first_launch::step_text_style(0.0, StepState::Done).color->a, 0);
  });
  scope.dispose();
}

// --- the overlay -----------------------------------------------------------------------

class OverlayFlow : public testing::UiContextTest {
 protected:
  // The base class goes first because it provides the scope that both objects are made in.
  void SetUp() override {
    UiContextTest::SetUp();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The context works on the state's own signals: a change made through c can be read back from
    // s, which most tests here rely on.
    c = scope.run([&] { return onboarding::context_of(s); });
    // Records the step reports in order, with "!" added when the step is reported as completed, so
    // one list checks names, order and the completion flag together.
    c.on_step_change = std::make_shared<const std::function<void(const std::string&, bool)>>(
        [this](const std::string& step, bool done) { steps.push_back(step + (done ? "!" : "")); });
  }
  state::AppState s;
  onboarding::OnboardingContext c;
  std::vector<std::string> steps;
};

TEST_F(OverlayFlow, StartUpShowsItOnlyWithoutACompletionRowAndResumesTheStoredPage) {
  struct Case {
    const char* name;
    std::optional<std::string> completed;
    std::optional<std::string> step;
    bool auto_show;
    bool opens;
    P page;
  };
  // What counts is whether the completion row exists, not what it says: "false" and an empty
  // string keep the overlay closed just as "true" does. A stored "tour" carries no page of its
  // own, so it resumes on Navigation, the first tour step.
  const Case cases[] = {
      {"fresh", std::nullopt, std::nullopt, true, true, P::Welcome},
      {"completed true", "true", "connect", true, false, P::Welcome},
      {"completed false", "false", std::nullopt, true, false, P::Welcome},
      {"completed empty", "", std::nullopt, true, false, P::Welcome},
      {"tour resumes on its first step", std::nullopt, "tour", true, true, P::Navigation},
      {"personalize", std::nullopt, "personalize", true, true, P::Personalize},
      {"done starts on welcome", std::nullopt, "done", true, true, P::Welcome},
      {"unknown starts on welcome", std::nullopt, "charts", true, true, P::Welcome},
      {"automatic showing off", std::nullopt, std::nullopt, false, false, P::Welcome},
  };
  for (const Case& k : cases) {
    // A new state for each case, since the call writes into its signals and an overlay opened by
    // one case would still be open in the next.
    state::AppState fresh = scope.run([] { return state::AppState::create_empty(); });
    jobs::StartupState st;
    st.onboarding_completed = k.completed;
    st.onboarding_step = k.step;
    // A stored last_at is what makes this a later launch. Left empty, as in the block after the
    // loop, the overlay would be deferred instead of opened.
    st.last_at = std::optional<std::string>("2026-01-01T00:00:00Z");
    startup::apply_startup_state(fresh, st, k.auto_show);
    EXPECT_EQ(fresh.status.onboarding_open.get_untracked(), k.opens) << k.name;
    EXPECT_FALSE(fresh.status.onboarding_deferred.get_untracked()) << k.name;
    EXPECT_EQ(fresh.status.onboarding_page.get_untracked(), k.page) << k.name;
  }
  // A first launch defers it to the setup screen.
  jobs::StartupState first;
  startup::apply_startup_state(s, first, true);
  EXPECT_TRUE(s.status.onboarding_deferred.get_untracked());
  EXPECT_FALSE(s.status.onboarding_open.get_untracked());
  // Replay opens it on Welcome whatever completion says.
  s.status.onboarding_page.set(P::Done);
  // The page was just moved to Done, so finding Welcome afterwards shows that replay resets the
  // page as well as opening the card.
  onboarding::replay(c.page, c.open);
  EXPECT_TRUE(c.open.get_untracked());
  EXPECT_EQ(c.page.get_untracked(), P::Welcome);
}

TEST_F(OverlayFlow, FooterTargetsWalkThePageOrder) {
  EXPECT_EQ(onboarding::footer_targets(P::Welcome).back, std::nullopt);
  EXPECT_EQ(onboarding::footer_targets(P::Welcome).primary, P::Connect);
  EXPECT_EQ(onboarding::footer_targets(P::Connect).back, P::Welcome);
  EXPECT_EQ(onboarding::footer_targets(P::Personalize).primary, P::Navigation);
  EXPECT_EQ(onboarding::footer_targets(P::Navigation).back, P::Personalize);
  EXPECT_EQ(onboarding::footer_targets(P::Navigation).primary, P::Overview);
  EXPECT_EQ(onboarding::footer_targets(P::Privacy).back, P::Overview);
  EXPECT_EQ(onboarding::footer_targets(P::Tags).primary, P::Done);
  std::vector<size_t> positions;
  // The enum's numeric order is not the order of the tour, so the position has to be looked up.
  // Value 5 has position 1 and comes second, while value 1 has position 3. The nine positions are
  // 0 to 8 with none used twice.
  for (uint8_t v = 0; v <= 8; ++v) positions.push_back(onboarding::tour_position(static_cast<P>(v)));
  EXPECT_EQ(positions, (std::vector<size_t>{0, 3, 6, 7, 8, 1, 5, 4, 2}));
}

TEST_F(OverlayFlow, GoingToAPageSwitchesTheViewThenReportsTheStep) {
  // Holdings serves as a marker: had the Connect step switched the view, it would no longer be
  // there.
  s.nav.current_view.set(state::View::Holdings);
  onboarding::go_to_page(c, P::Connect);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings) << "setup steps leave the page";
  onboarding::go_to_page(c, P::Tags);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tags);
  // Besides the view, the page raises a flag of its own, and Charts does the same with another one
  // below.
  EXPECT_TRUE(s.status.tour_tags_flag.get_untracked());
  onboarding::go_to_page(c, P::Charts);
  EXPECT_TRUE(s.status.tour_chart_flag.get_untracked());
  onboarding::go_to_page(c, onboarding::footer_targets(P::Tags).primary);
  EXPECT_EQ(c.page.get_untracked(), P::Done);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);
  // Tour pages are reported as plain "tour" and not by name, which is why a stored tour step can
  // only resume at the start of the tour. Done is the one reported as completed.
  EXPECT_EQ(steps, (std::vector<std::string>{"connect", "tour", "tour", "done!"}));
}

TEST_F(OverlayFlow, SkipOnWelcomeClosesCompletesAndLeavesTheWindowOnOverview) {
  c.open.set(true);
  s.nav.current_view.set(state::View::Performance);
  // finish does the whole way out in one call from whatever page is showing: it moves to Done,
  // reports that once as completed and closes the card. Welcome itself is never reported.
  onboarding::finish(c);
  EXPECT_FALSE(c.open.get_untracked());
  EXPECT_EQ(c.page.get_untracked(), P::Done);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);
  EXPECT_EQ(steps, (std::vector<std::string>{"done!"}));
}

// The card's keys walk the footer's way on every step, the setup steps too.
TEST_F(OverlayFlow, TheCardsKeysGoWhereItsButtonsGo) {
  using K = onboarding::CardKey;
  struct Case {
    P page;
    K key;
    bool acts;
    P then;
    bool open_after;
  };
  // Back on Welcome is the one key here that does nothing, as there is no page before it. Next on
  // Done keeps the page and closes the card, and End goes to Done and closes in one stroke.
  const Case cases[] = {
      {P::Welcome, K::Next, true, P::Connect, true},     {P::Welcome, K::Back, false, P::Welcome, true},
      {P::Navigation, K::Next, true, P::Overview, true}, {P::Navigation, K::Back, true, P::Personalize, true},
      {P::Privacy, K::Back, true, P::Overview, true},    {P::Tags, K::Next, true, P::Done, true},
      {P::Done, K::Next, true, P::Done, false},          {P::Connect, K::Next, true, P::Personalize, true},
      {P::Connect, K::Back, true, P::Welcome, true},     {P::Personalize, K::Next, true, P::Navigation, true},
      {P::Personalize, K::Back, true, P::Connect, true}, {P::Charts, K::End, true, P::Done, false},
      {P::Connect, K::End, true, P::Done, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << int(k.page) << " key " << int(k.key));
    // Page and open state change together, so nothing that watches both sees the new page on a
    // closed card. Cases that end closed also make the reopening necessary.
    reactive::batch([&] {
      c.page.set(k.page);
      c.open.set(true);
    });
    // The result says whether the card used the key, so false leaves it free for others.
    EXPECT_EQ(onboarding::card_key(c, k.key), k.acts);
    EXPECT_EQ(c.page.get_untracked(), k.then);
    EXPECT_EQ(c.open.get_untracked(), k.open_after);
  }
  // End acts in both of its cases above, so a refusal here can only come from the card being
  // closed.
  c.open.set(false);
  EXPECT_FALSE(onboarding::card_key(c, K::End)) << "a closed card takes no key";
}

TEST_F(OverlayFlow, ShortcutTextsFollowTheKeymap) {
  const core::keymap::Keymap bound = core::keymap::initial_bindings();
  const core::keymap::Keymap unbound;
  // Returns an empty optional when the action has no key, so it is asserted before being read. The
  // expected texts are built from it and keep working if the default binding changes.
  const auto key = onboarding::shortcut_text(&bound, core::keymap::KeymapAction::Kind::TogglePalette);
  ASSERT_TRUE(key);
  EXPECT_EQ(onboarding::tour_palette_title(&bound), "Press " + *key + " to go anywhere");
  // Without a binding the title is a different sentence, not the same one with a gap where the key
  // would be.
  EXPECT_EQ(onboarding::tour_palette_title(&unbound), "Go anywhere, fast");
  const std::string with = onboarding::tour_finish_text(&bound, "vek.example/guides");
  EXPECT_NE(with.find("Visit vek.example/guides for deeper guides"), std::string::npos);
  EXPECT_TRUE(with.ends_with("command palette (" + *key + " \u2192 \"Replay onboarding\") or Settings."))
      << with;
  EXPECT_TRUE(onboarding::tour_finish_text(&unbound, "g").ends_with("command palette or Settings."));
  // No guides address set: no address at all, never a placeholder.
  const std::string bare = onboarding::tour_finish_text(&unbound, "");
  EXPECT_EQ(bare.find("Visit"), std::string::npos) << bare;
  // Checks the join as well: with the guides sentence left out, the sentences around it are still
  // one space apart.
  EXPECT_NE(bare.find("appears. Replay this tour from the command palette"), std::string::npos) << bare;
  EXPECT_TRUE(onboarding::tour_sidebar_text(&unbound).ends_with("sit at the bottom."));
  // The sidebar text only gains this sentence when there is a key to name; the unbound text ends
  // before it.
  EXPECT_NE(onboarding::tour_sidebar_text(&bound).find(" Toggle the sidebar anytime with "),
            std::string::npos);
}

TEST_F(OverlayFlow, ThePaletteHidesATourStepOnlyAndAModalHidesAnyPage) {
  scope.run([&] {
    // The surfaces are passed as a function so that the effect can read them again on each change
    // instead of keeping the list from installation.
    onboarding::install_suspend_effect(
        c, [this] { return onboarding::open_surfaces(s); }, scheduler);
  });
  auto settle = [&] {
    // Runs the queue dry, including callbacks queued by other callbacks. fire() returns false when
    // nothing is left, which ends the loop.
    while (scheduler->fire()) {}
  };
  c.open.set(true);
  c.page.set(P::CommandPalette);
  s.nav.palette_open.set(true);
  EXPECT_TRUE(c.open.get_untracked()) << "acts on the next turn";
  settle();
  EXPECT_FALSE(c.open.get_untracked());
  // Suspending closes the card but marks it and leaves the page alone, so closing the palette can
  // bring back the same step.
  EXPECT_TRUE(c.suspended.get_untracked());
  s.nav.palette_open.set(false);
  settle();
  EXPECT_TRUE(c.open.get_untracked());
  EXPECT_EQ(c.page.get_untracked(), P::CommandPalette);

  c.page.set(P::Connect);
  s.nav.palette_open.set(true);
  settle();
  EXPECT_TRUE(c.open.get_untracked()) << "the palette leaves a setup step alone";
  s.nav.palette_open.set(false);
  settle();

  // The account form is a modal, so it hides the card even on Connect, the same setup step that
  // the palette has just left open.
  s.flows.account_form_request.set(state::AccountFormRequest::Onboarding);
  settle();
  EXPECT_FALSE(c.open.get_untracked());
  s.flows.account_form_request.set(std::nullopt);
  settle();
  EXPECT_TRUE(c.open.get_untracked());
  EXPECT_EQ(c.page.get_untracked(), P::Connect);

  // A statement picked from the setup step opens the import review after the card: the review
  // is on top, alone, until it is left; then the card is back on its step.
  s.nav.current_view.set(state::View::ImportReview);
  settle();
  EXPECT_FALSE(c.open.get_untracked()) << "the review, opened last, is the one shown";
  // Leaving the review for an ordinary view is enough to bring the card back; it need not be the
  // view that was open before.
  s.nav.current_view.set(state::View::Holdings);
  settle();
  EXPECT_TRUE(c.open.get_untracked());
  EXPECT_EQ(c.page.get_untracked(), P::Connect);
}

TEST(OverlayGeometry, TheCardFrameNeverNarrowsBelow240AndSitsInsideTheCorner) {
  EXPECT_EQ(onboarding::card_width(560, 1280), 560);
  // The card keeps 12 px free on both sides: 400 - 24 = 376. At 260 that would give 236, so the
  // 240 minimum takes over on the next line.
  EXPECT_EQ(onboarding::card_width(560, 400), 376);
  EXPECT_EQ(onboarding::card_width(400, 260), 240);
  // Plain centring gives (260 - 240) / 2 = 10 and (300 - 400) / 2 = -50. Both are raised to the 12
  // px margin, so a card taller than the window still shows its top.
  EXPECT_EQ(onboarding::centred_card({260, 300}, {240, 400}), (Point{12, 12}));
  EXPECT_EQ(onboarding::centred_card({1280, 800}, {400, 200}), (Point{440, 300}));
  // The change is measured as a straight-line distance: 0.3 both ways is about 0.42, under the
  // half pixel, and 0.4 both ways is about 0.57, over it. Ignoring tiny changes keeps layout
  // rounding from setting off new placements.
  EXPECT_FALSE(onboarding::size_changed({100, 100}, {100.3, 100.3}));
  EXPECT_TRUE(onboarding::size_changed({100, 100}, {100.4, 100.4}));
  EXPECT_FALSE(onboarding::size_changed({0, 0}, {0.3, 0.4})) << "exactly 0.5 away is no change";
  EXPECT_TRUE(onboarding::size_changed({0, 0}, {0.3, 0.5}));
}

// --- the tour --------------------------------------------------------------------------

class TourPolling : public OverlayFlow {
 protected:
  void SetUp() override {
    OverlayFlow::SetUp();
    // Anchors live in a registry outside the fixture, so one left by an earlier test would be
    // found by the polls. It is emptied before the effect that does the polling is installed.
    onboarding::clear_tour_anchors();
    spot = scope.run([] { return onboarding::make_spotlight(); });
    scope.run([&] { onboarding::install_spotlight_effect(c, spot, scheduler); });
  }
  void TearDown() override {
    // The anchors registered by a test point at its local variables, which are gone once its body
    // ends, so they are dropped before the base class tears down.
    onboarding::clear_tour_anchors();
    OverlayFlow::TearDown();
  }
  // The rectangle is read through the pointer on each poll, so a test moves the anchor by
  // assigning to its variable. An empty optional stands for an anchor without a layout, and a null
  // scrolls leaves scrolling uncounted.
  void anchor(uint8_t key, std::optional<Rect>* at, int* scrolls = nullptr) {
    onboarding::register_tour_anchor(key, {[at] { return *at; },
                                           [scrolls] {
                                             if (scrolls) ++*scrolls;
                                           }});
  }
  onboarding::Spotlight spot;
};

TEST_F(TourPolling, ALaidOutAnchorIsReadyAfterTheFirstPollAndFollowsResizes) {
  std::optional<Rect> at = Rect{10, 20, 110, 60};
  int scrolls = 0;
  anchor(static_cast<uint8_t>(P::Holdings), &at, &scrolls);
  c.open.set(true);
  c.page.set(P::Holdings);
  EXPECT_FALSE(spot.ready.get_untracked());
  ASSERT_TRUE(tick(60ms));
  EXPECT_TRUE(spot.ready.get_untracked());
  EXPECT_EQ(spot.anchor_rect.get_untracked(), at);
  at = Rect{10.3, 20, 110, 60};  // within half a pixel: not published
  ASSERT_TRUE(tick(60ms));
  // The poll ran but the published rectangle is still the old one, since 0.3 px is under the half
  // pixel that counts as a change.
  EXPECT_EQ(spot.anchor_rect.get_untracked(), (Rect{10, 20, 110, 60}));
  at = Rect{200, 20, 300, 60};
  ASSERT_TRUE(tick(60ms));
  EXPECT_EQ(spot.anchor_rect.get_untracked(), at) << "within one poll";
  // Three polls have passed by now. Scrolling on each of them would pull the page back whenever
  // the user tried to move it.
  EXPECT_EQ(scrolls, 1) << "one scroll per step";
}

TEST_F(TourPolling, AMissingAnchorIsReadyAfterEightPollsAndAStepChangeStopsTheOldChain) {
  c.open.set(true);
  c.page.set(P::Research);
  // No anchor is registered for this page, so the card is held back for seven polls, 420 ms, in
  // case one turns up. The eighth, at 480 ms, gives up and shows the step without a spotlight.
  for (int i = 1; i <= 7; ++i) {
    ASSERT_TRUE(tick(60ms));
    EXPECT_FALSE(spot.ready.get_untracked()) << i;
  }
  ASSERT_TRUE(tick(60ms));
  EXPECT_TRUE(spot.ready.get_untracked());
  EXPECT_EQ(spot.anchor_rect.get_untracked(), std::nullopt);
  // With no anchor the top panel alone covers the whole window and there is no hole, so the
  // padding of 4 has nothing to act on.
  const auto g = onboarding::spotlight_geometry(std::nullopt, 4, {1280, 800});
  EXPECT_EQ(g.top, (Rect{0, 0, 1280, 800}));
  EXPECT_FALSE(g.bottom || g.left || g.right || g.ring);

  // The old chain's poll is still pending when the step changes; it stops without writing.
  std::optional<Rect> at = Rect{5, 5, 50, 50};
  // Registered for the old page on purpose: if the old chain still did its work it would find this
  // rectangle and publish it, and the check for an empty one below would fail.
  anchor(static_cast<uint8_t>(P::Research), &at);
  c.page.set(P::Tags);
  // Polling goes on after ready, so the Research chain has its next poll queued beside the first
  // one for Tags.
  ASSERT_EQ(scheduler->pending.size(), 2u);
  clock->advance(60ms);
  scheduler->fire();  // the Research chain
  EXPECT_EQ(spot.anchor_rect.get_untracked(), std::nullopt);
  // The old poll did not queue itself again. What is left belongs to Tags, so step changes do not
  // pile up chains.
  EXPECT_EQ(scheduler->pending.size(), 1u);
}

TEST(TourGeometry, PanelsRingAndCardPlacement) {
  // The padding of 6 widens the hole to 94..306 by 194..246. The top and bottom panels span the
  // full width and the side panels fill only the band between them, so no part of the window is
  // dimmed twice.
  const auto g = onboarding::spotlight_geometry(Rect{100, 200, 300, 240}, 6, {1280, 800});
  EXPECT_EQ(g.top, (Rect{0, 0, 1280, 194}));
  EXPECT_EQ(g.bottom, (Rect{0, 246, 1280, 800}));
  EXPECT_EQ(g.left, (Rect{0, 194, 94, 246}));
  EXPECT_EQ(g.right, (Rect{306, 194, 1280, 246}));
  EXPECT_EQ(g.ring, (Rect{94, 194, 306, 246}));
  // 2 - 8 = -6 lies outside the window and is pulled to 0, so the top panel has no height and the
  // left one no width, rather than negative sizes.
  const auto edge = onboarding::spotlight_geometry(Rect{2, 2, 40, 40}, 8, {1280, 800});
  EXPECT_EQ(edge.top, (Rect{0, 0, 1280, 0}));
  EXPECT_EQ(edge.left, (Rect{0, 0, 0, 54}));

  const onboarding::Size win{1280, 800}, card{400, 200};
  struct Case {
    const char* name;
    Rect anchor;
    Point at;
  };
  // The gap is 16 px: 300 + 16 = 316 to the right, and 1100 - 16 - 400 = 684 when the right side
  // has no room. A side is taken before under or above. Below 740 the card would end at 956, past
  // 800, so it goes above at 700 - 16 - 200 = 484. A centre line near the top gives 15 - 100 =
  // -85, raised to 12.
  const Case cases[] = {
      {"right", {100, 300, 300, 340}, {316, 220}},
      {"left: 10 px from the right edge", {1100, 300, 1270, 340}, {684, 220}},
      {"under", {300, 100, 1000, 140}, {450, 156}},
      {"above near the bottom", {300, 700, 1000, 740}, {450, 484}},
      {"right, clamped to the top margin", {0, 0, 600, 30}, {616, 12}},
      {"under, clamped to the top margin", {200, -300, 1270, -260}, {535, 12}},
  };
  for (const Case& k : cases) EXPECT_EQ(onboarding::place_card(k.anchor, win, card), k.at) << k.name;
}

TEST(TourResearch, ThePickSkipsCashAndLongTickers) {
  auto row = [](std::string ticker) {
    state::HoldingRow r;
    r.ticker = std::move(ticker);
    r.name = r.ticker + " Inc";
    return r;
  };
  // The first fitting row wins, in list order. BRK.B has five characters with its dot and is
  // accepted, though MSFT would fit too.
  EXPECT_EQ(onboarding::research_pick({row("USD"), row("BRK.B"), row("MSFT")}).symbol, "BRK.B");
  // The seven letters of GOOGLEX are too long, and cash is skipped in either case, which leaves
  // the last row.
  EXPECT_EQ(onboarding::research_pick({row("CASH"), row("GOOGLEX"), row("cash"), row("MSFT")}).symbol,
            "MSFT");
  // An empty portfolio still needs something to show, so the pick falls back to a fixed security
  // and the caller never gets an empty symbol.
  const auto none = onboarding::research_pick({});
  EXPECT_EQ(none.symbol, "AAPL");
  EXPECT_EQ(none.name, "Apple Inc.");
  EXPECT_TRUE(onboarding::shows_empty_hint(P::Research, true));
  EXPECT_FALSE(onboarding::shows_empty_hint(P::Research, false));
  EXPECT_FALSE(onboarding::shows_empty_hint(P::Tags, true));
}

TEST_F(OverlayFlow, EnteringResearchKeepsASelectedSecurityElsePicksOne) {
  onboarding::go_to_page(c, P::Research);
  // The empty state has no holdings, so this is the fallback pick arriving through go_to_page.
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "AAPL");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  // A security the user already has open must survive the tour, so the pick is made only when
  // there is none.
  s.subject.open_security.set(state::RecentSecurity{"NVDA", "NVIDIA", std::nullopt});
  onboarding::go_to_page(c, P::Research);
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "NVDA");
}

// --- setup step 1 ----------------------------------------------------------------------

TEST(SourceBadges, StateWordsWinInTheirOrder) {
  // Not being configured beats a link in progress. For the demo below, loaded beats loading in the
  // same way, so a leftover busy flag cannot hide the final state.
  EXPECT_EQ(onboarding::brokerage_badge_text(false, true), "UNAVAILABLE");
  EXPECT_EQ(onboarding::brokerage_badge_text(true, true), "LINKING\u2026");
  EXPECT_EQ(onboarding::brokerage_badge_text(true, false), "READY");
  EXPECT_EQ(onboarding::demo_badge_text(true, true), "LOADED");
  EXPECT_EQ(onboarding::demo_badge_text(false, true), "LOADING\u2026");
  EXPECT_EQ(onboarding::demo_badge_text(false, false), "READY");
  EXPECT_EQ(onboarding::plain_badge_text(true), "READY");
  EXPECT_EQ(onboarding::plain_badge_text(false), "UNAVAILABLE") << "a card the window cannot run says so";
}

TEST(SourceStatusLine, AConnectErrorComesFirstAsAnError) {
  using app::status::connect_progress_label;
  // Everything else is switched on at once, so getting the error text back proves that it outranks
  // all other messages and not just an idle state.
  const auto err = app::status::connect_progress_label("refused", true, "step 2", "notice", true, true, true);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, (app::status::ProgressLabel{"refused", true}));
  EXPECT_EQ(
      app::status::connect_progress_label(std::nullopt, true, "", std::nullopt, false, false, false)->text,
      "Waiting for the SnapTrade portal in your browser\u2026");
  EXPECT_EQ(
      app::status::connect_progress_label(std::nullopt, false, "", std::nullopt, true, false, false)->text,
      "Account added");
  EXPECT_FALSE(
      app::status::connect_progress_label(std::nullopt, false, "", std::nullopt, false, true, true)->error);
  // With nothing to report there is no label at all, not an empty one, so a caller has to check
  // before reading it.
  EXPECT_EQ(app::status::connect_progress_label(std::nullopt, false, "", std::nullopt, false, false, false),
            std::nullopt);
  // The loaded demo promises prices only while they can come.
  const auto online =
      connect_progress_label(std::nullopt, false, "", std::nullopt, false, false, true, false);
  const auto offline =
      connect_progress_label(std::nullopt, false, "", std::nullopt, false, false, true, true);
  ASSERT_TRUE(online && offline);
  EXPECT_TRUE(online->text.starts_with("Demo portfolio loaded. Prices fill in")) << online->text;
  EXPECT_TRUE(offline->text.starts_with("Demo portfolio loaded with its stored prices; Vek is offline"))
      << offline->text;
  EXPECT_EQ(offline->text.find("Prices fill in"), std::string::npos);
}

TEST_F(OverlayFlow, CardClicksStartTheirFlowsOnlyWhenTheyMay) {
  int connects = 0, imports = 0, demos = 0;
  // The actions are shared pointers to functions, and a null pointer means that the window does
  // not offer the action. The counters show whether a click really reached its flow.
  auto counter = [](int& n) { return std::make_shared<const std::function<void()>>([&n] { ++n; }); };
  c.connect_brokerage = counter(connects);
  c.import_statement = counter(imports);
  c.load_demo = counter(demos);
  c.brokerage_configured = true;
  using onboarding::SourceKind;
  for (SourceKind k : {SourceKind::Brokerage, SourceKind::Statement, SourceKind::Manual, SourceKind::Demo})
    EXPECT_TRUE(onboarding::source_enabled(c, k));
  c.brokerage_linking.set(true);
  // A click returns whether it started something. While linking, a second one is refused, so two
  // portals cannot be opened at once.
  EXPECT_FALSE(onboarding::source_click(c, SourceKind::Brokerage, true));
  c.brokerage_linking.set(false);
  EXPECT_TRUE(onboarding::source_click(c, SourceKind::Brokerage, true));
  EXPECT_TRUE(onboarding::source_click(c, SourceKind::Statement, true));
  EXPECT_TRUE(onboarding::source_click(c, SourceKind::Statement, true)) << "no busy state";
  EXPECT_TRUE(onboarding::source_click(c, SourceKind::Demo, true));
  // The click raises the loading flag itself, without waiting for the load to report, so a quick
  // second click is already refused.
  EXPECT_TRUE(c.demo_loading.get_untracked());
  EXPECT_FALSE(onboarding::source_click(c, SourceKind::Demo, true)) << "loading";
  c.demo_loading.set(false);
  c.demo_loaded.set(true);
  EXPECT_FALSE(onboarding::source_click(c, SourceKind::Demo, true)) << "loaded";
  // Refused clicks never reached an action: brokerage ran once out of two clicks, the statement
  // twice out of two, and the demo once out of three.
  EXPECT_EQ(std::tie(connects, imports, demos), std::make_tuple(1, 2, 1));
  // Without actions only the by-hand card works.
  onboarding::OnboardingContext bare = c;
  // Only the copy loses its actions, but its signals are still the shared ones, which is why the
  // manual click shows up in s below.
  bare.connect_brokerage = bare.import_statement = bare.load_demo = nullptr;
  EXPECT_FALSE(onboarding::source_enabled(bare, SourceKind::Demo));
  EXPECT_TRUE(onboarding::source_click(bare, SourceKind::Manual, true));
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), state::AccountFormRequest::Onboarding);
  c.brokerage_configured = false;
  // The brokerage action is still set on c, so the action alone is not enough; the configured flag
  // is needed as well.
  EXPECT_FALSE(onboarding::source_enabled(c, SourceKind::Brokerage));
}

// --- setup step 2 ----------------------------------------------------------------------

class KeymapChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before choose_keymap writes to it. It lies under a temporary home,
    // so the tests leave the real settings alone.
    std::filesystem::create_directories(folder());
    scope = reactive::Scope::root().child();
    config = scope.run([] { return reactive::create_signal(core::config::LayeredConfig{}); });
  }
  void TearDown() override { scope.dispose(); }
  std::filesystem::path folder() const { return home.home() / "config"; }
  window::ConfigWriteTarget target() const { return {folder(), toasts}; }
  testing::TempHome home;
  reactive::Scope scope;
  reactive::Signal<core::config::LayeredConfig> config;
  // Declared before the toast sink because members are initialised in order and the sink is built
  // with this clock. The limit on repeated toasts can then be tested without waiting.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<toast::ToastSink> toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
};

TEST_F(KeymapChoice, VimAnywhereSelectsTheVimTileAndAClickRewritesTheList) {
  auto with = [](core::config::ConfigValue v) {
    core::config::LayeredConfig l;
    // Writes to the user layer, the place where a person's own choice would be.
    core::config::set_dotted(l.user, "keymap", std::move(v));
    return l;
  };
  using core::config::ConfigArray;
  EXPECT_FALSE(onboarding::vim_selected({}));
  EXPECT_FALSE(onboarding::vim_selected(with("vim"))) << "not a list";
  // Any place in the list counts, first here and in the middle on the next line. A bare string
  // does not, even when it reads "vim".
  EXPECT_TRUE(onboarding::vim_selected(with(ConfigArray{"vim"})));
  EXPECT_TRUE(onboarding::vim_selected(with(ConfigArray{"default", "vim", "user"})));
  config.set(with(ConfigArray{"vim"}));
  onboarding::choose_keymap(config, true, target());
  const auto live = core::config::get_keymap(config.get_untracked());
  ASSERT_TRUE(live.get());
  // The list was just ["vim"], so this shows that it is replaced as a whole: default comes first
  // and vim after it, with no second vim added.
  EXPECT_EQ(*live.get(), (std::vector<std::string>{"default", "vim"}));
  // Read back from the folder and not from the signal, so the saved file is shown to match the
  // live setting.
  auto disk = data::config::read_layers(folder());
  ASSERT_TRUE(disk.ok());
  EXPECT_EQ(*core::config::get_keymap(*disk).get(), (std::vector<std::string>{"default", "vim"}));
  onboarding::choose_keymap(config, false, target());
  EXPECT_FALSE(onboarding::vim_selected(config.get_untracked()));
}

TEST_F(KeymapChoice, AFailedWriteWarnsToastsOncePerTenSecondsAndKeepsTheLiveChange) {
  // A plain file in the folder's place makes the write fail whatever rights the test runs with.
  std::filesystem::remove_all(folder());
  std::ofstream(folder()) << "not a folder";
  vek::log::Capture log;
  onboarding::choose_keymap(config, true, target());
  onboarding::choose_keymap(config, true, target());
  // The live setting changes even though nothing could be saved, so the user's choice holds for
  // this session.
  EXPECT_TRUE(onboarding::vim_selected(config.get_untracked()));
  EXPECT_EQ(log.count("failed to persist setting"), 2u);
  // take() empties the sink, so the later count sees only toasts shown after this point. Two
  // failures gave two log lines but a single toast.
  auto shown = toasts->take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Couldn't save setting");
  EXPECT_EQ(shown[0].body, "Your change may not survive a restart.");
  // Exactly ten seconds is enough for the next failure to be shown again.
  clock->advance(10s);
  onboarding::choose_keymap(config, false, target());
  EXPECT_EQ(toasts->take().size(), 1u);
}

}  // namespace
}  // namespace vek::app
