/*
 * Checks the logic behind the window's frame without drawing it: which page is built and shown,
 * where layers and drawers sit, what the command bar does and says, and how the root effects
 * follow the width, the current view and the selections. Part of the checks call plain functions
 * with plain values. The rest install an effect or binding in the fixture's scope, write the
 * signals it reads and look at the signals or callbacks it drives. Since many effects must stay
 * silent when their result is unchanged, the fixture can count the writes a signal's readers are
 * told of. Drawer motion runs on a clock advanced by hand, beside a count of the frame holds in
 * force.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/effects/root_view_effects.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/frame/page_host.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/frame/window.h"
#include "app/logic/window/state/app_state.h"
#include "core/keymap/builtin.h"

namespace vek::app::window {
namespace {

using namespace std::chrono_literals;
using components::EventFlow;
using state::View;

// The window state in a scope of its own, with the built-in keymap installed for tooltips.
struct FrameFixture : app::testing::UiContextTest {
  void SetUp() override {
    UiContextTest::SetUp();
    // Comes before the state is created, so a lookup of the config directory during creation
    // already lands in the temporary home.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    keymap = scope.run([] {
      auto defaults = core::keymap::parse_toml(*core::keymap::builtin_text("default"));
      // The signal holds a pointer to a constant keymap, so a change of shortcuts means setting a
      // new pointer, as the tooltip test does, and not editing the map in place.
      return reactive::create_signal(std::shared_ptr<const core::keymap::Keymap>(
          std::make_shared<core::keymap::Keymap>(std::move(defaults).value())));
    });
    // The tooltip functions take no keymap argument; they find their shortcuts through the signal
    // installed here.
    components::install_keymap_signal(keymap);
  }
  template <class F>
  void in_scope(F&& f) {
    scope.run(std::forward<F>(f));
  }
  // Counts the writes a signal's readers are told of from now on.
  template <class T>
  std::shared_ptr<int> count_writes(state::Signal<T> signal) {
    // Starts at -1 because an effect runs once when it is created, which brings the count to 0
    // before any write. The effect shares ownership of the counter, so it stays valid for as long
    // as either side needs it.
    auto count = std::make_shared<int>(-1);
    in_scope([&] {
      reactive::create_effect([signal, count] {
        // Subscribes without using the value, so the count rises for each notification, whatever
        // was written.
        signal.track();
        ++*count;
      });
    });
    return count;
  }

  app::testing::TempHome home;
  state::AppState s;
  reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
};

// --- page host ---------------------------------------------------------------------------

TEST(PageHost, OnlyPagesThatNeedThePortfolioWaitForIt) {
  // Goes through the full list of views, so a view added later is expected to wait for the
  // portfolio unless it is named in the exemption.
  for (View v : state::all_views()) {
    const bool waits = page_pending(v, true);
    const bool exempt =
        v == View::Settings || v == View::Chart || v == View::Security || v == View::ImportReview;
    EXPECT_EQ(waits, !exempt) << state::view_name(v);
    EXPECT_FALSE(page_pending(v, false)) << state::view_name(v);
  }
}

TEST(PageHost, ContentFollowsBuiltPendingAndTheLoadError) {
  struct Case {
    bool built, pending, failed;
    PageContent want;
  };
  // The order of precedence: a page not built is Empty whatever else holds, a built page that is
  // pending shows Loading or Failed, and a load error no longer matters once nothing is pending,
  // as the last case shows.
  for (const Case& c :
       {Case{false, true, true, PageContent::Empty}, Case{false, false, false, PageContent::Empty},
        Case{true, true, false, PageContent::Loading}, Case{true, true, true, PageContent::Failed},
        Case{true, false, true, PageContent::Page}}) {
    EXPECT_EQ(page_content(c.built, c.pending, c.failed), c.want) << c.built << c.pending << c.failed;
  }
}

TEST_F(FrameFixture, APageBuiltAheadWhileHiddenIsMarkedBuiltOnce) {
  const PageHostInputs in = page_host_inputs(s);
  state::Signal<bool> built = scope.run([] { return reactive::create_signal(false); });
  in_scope([&] {
    install_built_flag_effect(built, in.current_view, View::Holdings, prebuild_flag(in, View::Holdings));
  });
  const auto writes = count_writes(built);
  EXPECT_FALSE(built.get_untracked()) << "Overview is current; Holdings waits";

  // The page is marked built here, while Overview is still current. The visit, the departure and
  // the lowering of the prebuild flag that follow must not write again, which is why the count
  // ends at 1.
  s.nav.prebuild.at(View::Holdings).set(true);
  s.nav.current_view.set(View::Holdings);
  s.nav.current_view.set(View::Chart);
  s.nav.prebuild.at(View::Holdings).set(false);
  EXPECT_TRUE(built.get_untracked());
  EXPECT_EQ(*writes, 1) << "built goes true once and never back";
}

TEST_F(FrameFixture, TheCurrentPageStartsBuiltAndAPageMissingFromTheMapGetsAFreshFlag) {
  PageHostInputs in = page_host_inputs(s);
  in.prebuild.erase(View::Tags);
  // With no entry in the map a new signal has to be made, so the call runs inside the scope that
  // will own it.
  state::Signal<bool> fresh = scope.run([&] { return prebuild_flag(in, View::Tags); });
  EXPECT_FALSE(fresh.get_untracked());
  // Both flags are false in these two calls; the page counts as built simply because it is the
  // current one.
  EXPECT_TRUE(page_built(false, View::Overview, View::Overview, false));
  EXPECT_FALSE(page_built(false, View::Overview, View::Tags, false));
}

TEST(PageHost, TimingLinesFollowTheLogAndTheRecordedSwitch) {
  std::vector<std::string> lines;
  const PerfLog on{true, [&](const std::string& l) { lines.push_back(l); }};
  // Writes to the same list as the enabled log, so a line that slips through while the log is off
  // is caught by the same check.
  const PerfLog off{false, [&](const std::string& l) { lines.push_back(l); }};
  const auto t0 = std::chrono::steady_clock::time_point(10s);

  // Hidden: not displayed and nothing written.
  EXPECT_EQ(page_style(View::Overview, View::Holdings, on, t0, t0 + 5ms).display, theme::Display::None);
  // Shown without a recorded switch, or with the log off: displayed, nothing written.
  EXPECT_FALSE(page_style(View::Holdings, View::Holdings, on, std::nullopt, t0).display);
  (void)page_style(View::Holdings, View::Holdings, off, t0, t0 + 5ms);
  EXPECT_TRUE(lines.empty());

  (void)page_style(View::Chart, View::Chart, on, t0, t0 + 12345us);
  (void)page_style(View::Chart, View::Chart, on, t0 + 1s, t0);  // the clock went backwards
  (void)timed_page_build(View::ImportReview, on, [] { return 7; });
  ASSERT_EQ(lines.size(), 3u);
  // One decimal is kept: 12345us is 12.345 ms and prints as 12.3. The line uses the page's title,
  // Charts, not the name of the enum value.
  EXPECT_EQ(lines[0], "[vek-perf] nav -> Charts: 12.3ms");
  // An end before the start is held at zero and still gives a line.
  EXPECT_EQ(lines[1], "[vek-perf] nav -> Charts: 0.0ms");
  // No times are passed to the build timer, so its figure varies from run to run; the test pins
  // the text before it and the unit after it.
  EXPECT_EQ(lines[2].rfind("[vek-perf] build Import review: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "ms");
}

TEST(PageHost, TheLogIsOnForAnyValueButZero) {
  EXPECT_TRUE(perf::tracing_enabled("1"));
  EXPECT_TRUE(perf::tracing_enabled(""));
  EXPECT_FALSE(perf::tracing_enabled("0"));
  EXPECT_FALSE(perf::tracing_enabled(std::nullopt));
}

TEST_F(FrameFixture, TryAgainRunsTheRetryActionOnceAndNothingWithoutOne) {
  int runs = 0;
  s.shared->callbacks.startup_tasks.retry_portfolio_load =
      std::make_shared<const std::function<void()>>([&] { ++runs; });
  // The inputs are taken after the action is stored, so the pointer handed on is the one just set.
  retry_portfolio_load(page_host_inputs(s).retry);
  EXPECT_EQ(runs, 1);
  retry_portfolio_load(nullptr);
  EXPECT_EQ(runs, 1);
}

// --- layers ------------------------------------------------------------------------------

TEST(OverlayLayers, ALayerIsPlacedByItsInsetsSizeAndShift) {
  // The drawer half-way in: the right edge, full height, pushed right by half its width.
  EXPECT_EQ(layer_rect(slide_panel_style(0.5, true), 1280, 820, 10, 10), (LayerRect{1040, 0, 480, 820}));
  // Insets on all four sides cover the window.
  EXPECT_EQ(layer_rect(overlay_layer_style(OverlayLayer::Picker, true), 1280, 820, 10, 10),
            (LayerRect{0, 0, 1280, 820}));
}

TEST(OverlayLayers, EachLayerKindShowsItsOwnWay) {
  // The palette layer adds nothing while closed; the picker and the catcher are not drawn.
  EXPECT_EQ(overlay_layer_style(OverlayLayer::Palette, false), theme::StyleRecord{});
  EXPECT_EQ(overlay_layer_style(OverlayLayer::Palette, true).position, theme::Position::Absolute);
  EXPECT_EQ(overlay_layer_style(OverlayLayer::Picker, false).display, theme::Display::None);
  const theme::StyleRecord catcher = overlay_layer_style(OverlayLayer::DrawerCatcher, true);
  EXPECT_EQ(catcher.z_index, kSecurityDrawerCatcherZ);
  EXPECT_EQ(catcher.inset, (theme::Edges{0, 0, 0, 0}));
  // Display stays unset for a visible layer, which leaves its layout alone; hiding is expressed by
  // None.
  EXPECT_FALSE(catcher.display);
}

TEST_F(FrameFixture, EscapeClosesOnlyTheOpenModalAndPassesOnWithNoneOpen) {
  const auto& o = s.overlays;
  EXPECT_EQ(close_modal_on_escape(true, o.note_editor_request), EventFlow::Continue);
  EXPECT_EQ(close_modal_on_escape(true, o.quick_capture_request), EventFlow::Continue);

  // A default request is enough: the modal counts as open because the signal holds a value,
  // whatever is in it.
  o.quick_capture_request.set(state::QuickCaptureRequest{});
  EXPECT_EQ(close_modal_on_escape(false, o.quick_capture_request), EventFlow::Continue) << "not Escape";
  // Another modal is open, but the call looks only at the request it was given, so Escape passes
  // on and nothing closes.
  EXPECT_EQ(close_modal_on_escape(true, o.note_editor_request), EventFlow::Continue);
  // Stop keeps the same key press from reaching further handlers, so one Escape closes one modal.
  EXPECT_EQ(close_modal_on_escape(true, o.quick_capture_request), EventFlow::Stop);
  EXPECT_FALSE(o.quick_capture_request.get_untracked());
  EXPECT_EQ(close_modal_on_escape(true, o.quick_capture_request), EventFlow::Continue) << "closed already";
}

TEST_F(FrameFixture, ANoteThatIsGoneClosesTheEditorWithOneWarningUnlessAnotherNoteWasOpened) {
  app::testing::drain_toasts();
  core::UserEvent kept;
  kept.id = core::UserEventId("ue-7");
  kept.title = "Kept";
  const state::NoteEditorRequest gone{core::UserEventId("ue-9"), {}};
  const state::NoteEditorRequest other{kept.id, {}};
  // A request names a note by id. ue-9 is not in the list and gives nothing, while ue-7 gives the
  // note itself.
  EXPECT_FALSE(requested_note(gone, {kept}));
  EXPECT_EQ(requested_note(other, {kept})->title, "Kept");

  s.overlays.note_editor_request.set(gone);
  s.overlays.note_editor_request.set(other);  // before the deferred step runs
  // The step receives the request it was scheduled for and acts only if the signal still holds
  // that one. Here another note has taken its place, and closing now would shut an editor the
  // person has just opened.
  close_missing_note(s.overlays.note_editor_request, gone);
  EXPECT_EQ(s.overlays.note_editor_request.get_untracked(), other);
  EXPECT_TRUE(app::testing::drain_toasts().empty());

  s.overlays.note_editor_request.set(gone);
  close_missing_note(s.overlays.note_editor_request, gone);
  EXPECT_FALSE(s.overlays.note_editor_request.get_untracked());
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Warning);
  EXPECT_EQ(toasts[0].title, "Note not found");
  EXPECT_EQ(toasts[0].body, "It may have been deleted already.");
}

// --- command bar ---------------------------------------------------------------------------

TEST_F(FrameFixture, BackAndForwardStepThroughTheHistories) {
  // Live from the start, so the steps below also show that going back or forward is not recorded
  // as an ordinary page switch.
  in_scope([&] { install_nav_history_effect(s.nav); });
  state::Signal<bool> back_active = scope.run([] { return reactive::create_signal(false); });
  state::Signal<bool> forward_active = scope.run([] { return reactive::create_signal(false); });
  in_scope([&] {
    // Each flag tells whether its list has entries, which is what enables the button.
    install_history_enabled_binding(back_active, s.nav.back_history);
    install_history_enabled_binding(forward_active, s.nav.forward_history);
  });
  s.nav.back_history.set({View::Overview, View::Holdings});
  s.nav.forward_history.set({});
  s.nav.history_step.set(true);  // a switch the histories should not record
  s.nav.current_view.set(View::Chart);
  EXPECT_FALSE(forward_active.get_untracked());

  // Back takes the last entry of the back list and puts the page being left on the forward list.
  // From {Overview, Holdings}, Chart, {} it goes to {Overview}, Holdings, {Chart}.
  history_step(s.nav, HistoryDirection::Back);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(s.nav.back_history.get_untracked(), std::vector<View>{View::Overview});
  EXPECT_EQ(s.nav.forward_history.get_untracked(), std::vector<View>{View::Chart});
  EXPECT_TRUE(forward_active.get_untracked());

  // The mirror image of the step above: it must restore exactly the lists and the page from
  // before, including the order of the back list.
  history_step(s.nav, HistoryDirection::Forward);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_EQ(s.nav.back_history.get_untracked(), (std::vector<View>{View::Overview, View::Holdings}));
  EXPECT_TRUE(s.nav.forward_history.get_untracked().empty());
  EXPECT_FALSE(forward_active.get_untracked());
  EXPECT_TRUE(back_active.get_untracked());

  history_step(s.nav, HistoryDirection::Forward);  // nothing ahead: nothing changes
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_EQ(s.nav.back_history.get_untracked().size(), 2u);
}

TEST_F(FrameFixture, RefreshIsDisabledWhileRefreshingAndItsTooltipSaysSo) {
  state::Signal<bool> enabled = scope.run([] { return reactive::create_signal(true); });
  // The button's flag is the opposite of the refreshing signal and follows it both ways.
  in_scope([&] { install_refresh_enabled_binding(enabled, s.status.prices_refreshing); });
  EXPECT_EQ(refresh_tooltip(false), "Refresh Prices (quotes and FX only, not accounts)   Ctrl+R");

  s.status.prices_refreshing.set(true);
  EXPECT_FALSE(enabled.get_untracked());
  // The text while refreshing leaves the shortcut out.
  EXPECT_EQ(refresh_tooltip(true), "Refreshing prices (quotes and FX only)…");
  s.status.prices_refreshing.set(false);
  EXPECT_TRUE(enabled.get_untracked());
}

TEST_F(FrameFixture, TooltipsNameTheBoundShortcutAndFollowTheKeymap) {
  // The flag says whether amounts are hidden now, and the label names what a click would do, so
  // false reads Hide.
  EXPECT_EQ(amounts_tooltip(false), "Hide Amounts   Ctrl+Shift+M");
  EXPECT_EQ(amounts_tooltip(true), "Show Amounts   Ctrl+Shift+M");
  EXPECT_NE(amounts_icon_svg(false), amounts_icon_svg(true));
  EXPECT_EQ(command_tooltip(kToggleSidebarLabel, core::keymap::KeymapAction::Kind::ToggleSidebar),
            "Toggle Sidebar   Ctrl+B");

  // Told for the page shown, a key that runs another action there is not named: on Charts
  // Ctrl+Tab is the next chart tab.
  EXPECT_EQ(command_tooltip(kBackLabel, core::keymap::KeymapAction::Kind::NavigateBack, View::Overview),
            std::string(kBackLabel) + "   Ctrl+Tab");
  EXPECT_EQ(command_tooltip(kBackLabel, core::keymap::KeymapAction::Kind::NavigateBack, View::Chart),
            std::string(kBackLabel));
  EXPECT_EQ(
      command_tooltip(kToggleSidebarLabel, core::keymap::KeymapAction::Kind::ToggleSidebar, View::Chart),
      "Toggle Sidebar   Ctrl+B");

  keymap.set(std::make_shared<core::keymap::Keymap>());  // nothing bound
  // The same call as before now gives the bare label, with no trailing gap. The shortcut is
  // therefore looked up when the text is made and not remembered from an earlier keymap.
  EXPECT_EQ(command_tooltip(kToggleSidebarLabel, core::keymap::KeymapAction::Kind::ToggleSidebar),
            "Toggle Sidebar");
}

// The button and its key run the window's price refresh; before one is installed they wake
// the background cycle, whose full channel drops the wake silently.
TEST_F(FrameFixture, RefreshPricesRunsTheWindowsRefreshElseWakesTheCycle) {
  int woken = 0;
  int refreshed = 0;
  s.shared->background = state::BackgroundSender{[&] {
    // Counted before the sender reports that it is full, so the attempt is visible although
    // nothing was queued.
    ++woken;
    return false;  // full: dropped silently
  }};
  refresh_prices(s);
  EXPECT_EQ(woken, 1);
  s.shared->callbacks.price_sync.refresh_prices =
      std::make_shared<const std::function<void()>>([&] { ++refreshed; });
  refresh_prices(s);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(woken, 1) << "the refresh wakes the cycle itself";
  EXPECT_EQ(command_bar_style().padding.left, kCommandBarLeftPadding);
}

// --- drawers -----------------------------------------------------------------------------

TEST_F(FrameFixture, WithMotionOffADrawerIsInOrOutInTheFirstFrame) {
  set_prefs([](animation::MotionPrefs& p) { p.enabled = false; });
  // The caller keeps the slide state between frames. Each drive_slide call stands for one frame
  // and is told whether the drawer should be open; the returned value describes that frame alone.
  SlideState slide;
  SlideFrame f = drive_slide(slide, true);
  EXPECT_TRUE(f.visible);
  // With motion off a single call reaches progress 1.0 and the settled state, with no tween frame
  // in between.
  EXPECT_TRUE(f.settled_open);
  EXPECT_EQ(slide.motion.progress, 1.0);
  EXPECT_EQ(slide_panel_style(slide.motion.progress, f.visible).translate_x, 0.0);

  f = drive_slide(slide, false);
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(slide_panel_style(slide.motion.progress, f.visible).display, theme::Display::None);
  EXPECT_EQ(active(), 0u) << "no frame is held without motion";
}

TEST_F(FrameFixture, ASlidingDrawerCountsAsOpenOnlyAtTheEnd) {
  SlideState slide;
  SlideFrame f = drive_slide(slide, true);
  // The first frame merely starts the tween. The drawer is already visible but not yet settled,
  // and one hold keeps frames coming until the motion ends.
  EXPECT_EQ(f.step, SlideStep::StartTween);
  EXPECT_TRUE(f.visible);
  EXPECT_FALSE(f.settled_open);
  EXPECT_EQ(active(), 1u);
  // Progress 0 shifts the panel by its whole width, so it begins just outside the right edge.
  EXPECT_EQ(slide_panel_style(0, true).translate_x, kDrawerWidth);

  // 90ms falls inside the tween, and the further 200ms pass its end, so the three frames cover
  // start, middle and finish.
  clock->advance(90ms);
  f = drive_slide(slide, true);
  EXPECT_EQ(f.step, SlideStep::Running);
  EXPECT_GT(slide.motion.progress, 0.0);
  EXPECT_LT(slide.motion.progress, 1.0);
  EXPECT_FALSE(f.settled_open);

  clock->advance(200ms);
  f = drive_slide(slide, true);
  EXPECT_EQ(f.step, SlideStep::Finished);
  EXPECT_TRUE(f.settled_open);
  EXPECT_EQ(active(), 0u) << "the frame hold is given back";

  // Closing half-way turns the drawer back at once, from where it is.
  (void)drive_slide(slide, false);
  clock->advance(90ms);
  (void)drive_slide(slide, false);
  // Remembered before the turn, because the new tween must begin at this progress. Starting again
  // from 0 would make the panel jump.
  const double half = slide.motion.progress;
  f = drive_slide(slide, true);
  EXPECT_EQ(f.step, SlideStep::StartTween);
  EXPECT_DOUBLE_EQ(slide.motion.progress, half);
  // The interrupted closing already held a frame. Turning round must not add a second hold, or one
  // would remain after the drawer has settled.
  EXPECT_EQ(active(), 1u);
}

TEST_F(FrameFixture, ARemovedHoldingFlipsTheHeldFlagWithoutClosingTheDrawer) {
  s.portfolio.holding_rows.set({state::HoldingRow{"sec-1", "acct-1", "Brokerage", "AAPL", {}}});
  s.overlays.holdings_drawer_target.set(HoldingTarget{"acct-1", "sec-1"});
  state::Signal<bool> held = scope.run([] { return reactive::create_signal(false); });
  in_scope(
      [&] { install_held_flag_effect(held, s.overlays.holdings_drawer_target, s.portfolio.holding_rows); });
  // Right as soon as the effect is installed, without waiting for the rows or the target to
  // change.
  EXPECT_TRUE(held.get_untracked());

  // The same security, now in another account. The flag needs both ids to match, so it drops
  // although sec-1 is still listed.
  s.portfolio.holding_rows.set({state::HoldingRow{"sec-1", "acct-2", "IRA", "AAPL", {}}});
  EXPECT_FALSE(held.get_untracked());
  EXPECT_TRUE(s.overlays.holdings_drawer_target.get_untracked());
}

TEST_F(FrameFixture, TheCatcherClosesTheSecurityDrawerAndTheSharedSelection) {
  const state::SecurityTarget msft{"sec-2", "MSFT", "Microsoft"};
  s.overlays.security_drawer_target.set(msft);
  s.overlays.drawer_selection.set(msft);
  // Both signals are cleared by one click. Emptying the shared selection matters for the next
  // pick: the open watch acts on a change of security, so choosing MSFT again counts as new.
  EXPECT_EQ(clear_selections_on_click(s.overlays), EventFlow::Stop);
  EXPECT_FALSE(s.overlays.security_drawer_target.get_untracked());
  EXPECT_FALSE(s.overlays.drawer_selection.get_untracked());
}

// --- root effects and bindings -------------------------------------------------------------

TEST_F(FrameFixture, TheSidebarAndTheSwitcherKeysFollowTheWidthOnlyAcrossTheirThresholds) {
  state::Signal<double> width = scope.run([] { return reactive::create_signal(1200.0); });
  state::Signal<LayoutMetrics> metrics = scope.run([] { return reactive::create_signal(LayoutMetrics{}); });
  s.nav.sidebar_visible.set(true);
  in_scope([&] {
    install_sidebar_width_effect(width, s.nav.sidebar_visible);
    install_layout_metrics_memo(width, metrics);
  });
  // The counters are set up after the effects, so the writes made at installation are not part of
  // the figures below.
  const auto sidebar_writes = count_writes(s.nav.sidebar_visible);
  const auto metric_writes = count_writes(metrics);
  EXPECT_EQ(metrics.get_untracked(), (LayoutMetrics{false, 280}));

  // The two write counts are running totals since the start, not the writes of one step.
  struct Step {
    double width;
    bool sidebar;
    int sidebar_writes;
    LayoutMetrics metrics;
    int metric_writes;
  };
  // From 1200, the sidebar hides at 880, shows at 950, hides at 859.5 and shows at 1240: four
  // writes in six steps. The metrics change twice: at 859.5, since 860 still gives false, and at
  // 1240, where the second value goes from 280 to 320. Steps that cross no threshold, such as 880
  // to 860, write nothing, which spares readers needless work.
  for (const Step& step : {Step{880, false, 1, {false, 280}, 0}, Step{860, false, 1, {false, 280}, 0},
                           Step{950, true, 2, {false, 280}, 0}, Step{859.5, false, 3, {true, 280}, 1},
                           Step{700, false, 3, {true, 280}, 1}, Step{1240, true, 4, {false, 320}, 2}}) {
    width.set(step.width);
    EXPECT_EQ(s.nav.sidebar_visible.get_untracked(), step.sidebar) << step.width;
    EXPECT_EQ(*sidebar_writes, step.sidebar_writes) << step.width;
    EXPECT_EQ(metrics.get_untracked(), step.metrics) << step.width;
    EXPECT_EQ(*metric_writes, step.metric_writes) << step.width;
  }
}

TEST_F(FrameFixture, AWindowOpenedNarrowStartsWithTheSidebarHidden) {
  for (auto [start, visible] : {std::pair{899.5, false}, {900.0, true}}) {
    // Switched on again for each width, so a hidden sidebar comes from the effect's first run and
    // not from the previous round.
    s.nav.sidebar_visible.set(true);
    state::Signal<double> width = scope.run([start = start] { return reactive::create_signal(start); });
    in_scope([&] { install_sidebar_width_effect(width, s.nav.sidebar_visible); });
    EXPECT_EQ(s.nav.sidebar_visible.get_untracked(), visible) << start;
  }
  state::Signal<double> width = scope.run([] { return reactive::create_signal(0.0); });
  int relayouts = 0;
  // The rectangle is given by its edges: 1290 - 10 is a width of 1280 and 840 - 20 a height of
  // 820. Taking the right edge for the width would be off by the window's position.
  on_root_resize(width, {10, 20, 1290, 840}, [&] { ++relayouts; });
  EXPECT_EQ(width.get_untracked(), 1280);
  EXPECT_EQ(window_size().height.load(), 820);
  EXPECT_EQ(relayouts, 1);
}

// The sidebar keeps room beside the page only where it shows below 900, shown there by hand;
// from 900 up a narrowing crosses 900 and hides it before the page is squeezed.
TEST(SidebarRoom, OnlyWhereTheSidebarShowsInANarrowWindow) {
  struct Case {
    bool shown;
    double width;
    double room;
  };
  for (const Case& c : {Case{true, 700, 221}, Case{true, 899.5, 221}, Case{true, 900, 0}, Case{true, 1280, 0},
                        Case{false, 700, 0}, Case{false, 1280, 0}}) {
    // The third argument is the sidebar's own width, which comes back unchanged or as 0. At 899.5
    // the room is still 221, at exactly 900 it is gone.
    EXPECT_EQ(sidebar_room(c.shown, c.width, 221), c.room) << c.shown << " at " << c.width;
  }
}

state::HoldingRow holding_row(std::string ticker) {
  // The id is built before the ticker is moved from: a braced list is evaluated from left to
  // right, so the order of these fields matters.
  return {"sec-" + ticker, "acct-1", "Brokerage", std::move(ticker), {}};
}

TEST_F(FrameFixture, FundamentalsAreAskedForOncePerNewSymbolListWhileHoldingsShow) {
  // Tickers are put in capitals before doubles are dropped, so aapl and AAPL give one AAPL.
  EXPECT_EQ(holding_symbols({holding_row("aapl"), holding_row("AAPL"), holding_row(""), holding_row("msft")}),
            (std::vector<std::string>{"AAPL", "MSFT"}));
  std::vector<std::vector<std::string>> calls;
  // Deliberately not in alphabetical order. The list sent is sorted, so the reload in the other
  // order below must not count as a new one.
  s.portfolio.holding_rows.set({holding_row("msft"), holding_row("aapl")});
  in_scope([&] {
    install_fundamentals_watch(s.nav.current_view, s.portfolio.holding_rows,
                               [&](const std::vector<std::string>& l) { calls.push_back(l); });
  });
  EXPECT_TRUE(calls.empty()) << "another page shows";
  // Arriving on the page sends the list; the reload on the next line must not, which leaves one
  // call.
  s.nav.current_view.set(View::Holdings);
  s.portfolio.holding_rows.set({holding_row("aapl"), holding_row("msft")});  // reloaded, same symbols
  ASSERT_EQ(calls.size(), 1u);
  s.portfolio.holding_rows.set({holding_row("aapl"), holding_row("msft"), holding_row("nvda")});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], (std::vector<std::string>{"AAPL", "MSFT", "NVDA"}));
  // A running total that other tests add to as well, so it is compared with a value taken just
  // before and not with a fixed number.
  const uint64_t made = holding_symbol_lists_made();
  s.nav.current_view.set(View::Chart);
  s.nav.current_view.set(View::Holdings);
  // Leaving the page forgets what was sent, so the return sends the same symbols a second time.
  // The list itself is kept and not built again.
  EXPECT_EQ(calls.size(), 3u) << "coming back sends again";
  EXPECT_EQ(calls[2], calls[1]);
  EXPECT_EQ(holding_symbol_lists_made(), made) << "from the same rows, the list they made";
  s.portfolio.holding_rows.set({holding_row("aapl")});
  EXPECT_EQ(holding_symbol_lists_made(), made + 1);
  EXPECT_EQ(calls.back(), (std::vector<std::string>{"AAPL"}));
}

// New rows with the tickers of the rows before (the figures in another base currency, a
// quote moved) keep the symbol list those made: sorting every ticker again was part of the
// window's turn that took the new figures.
TEST_F(FrameFixture, RowsWithTheSameTickersKeepTheirSymbolList) {
  std::vector<std::vector<std::string>> calls;
  const auto rows = [](std::string value, std::vector<std::string> tickers) {
    std::vector<state::HoldingRow> out;
    for (auto& t : tickers) {
      state::HoldingRow r = holding_row(std::move(t));
      // The one field that differs between two sets of rows with the same tickers.
      r.market_value = value;
      out.push_back(std::move(r));
    }
    return out;
  };
  // The page and the rows are in place before the watch is installed, so its first run sends the
  // first call.
  s.nav.current_view.set(View::Holdings);
  s.portfolio.holding_rows.set(rows("$1.00", {"msft", "aapl"}));
  in_scope([&] {
    install_fundamentals_watch(s.nav.current_view, s.portfolio.holding_rows,
                               [&](const std::vector<std::string>& l) { calls.push_back(l); });
  });
  ASSERT_EQ(calls.size(), 1u);
  const uint64_t made = holding_symbol_lists_made();
  // The rows are new but their tickers are not, so the watch neither builds a list nor calls out.
  s.portfolio.holding_rows.set(rows("€0.90", {"msft", "aapl"}));
  EXPECT_EQ(holding_symbol_lists_made(), made) << "the same tickers in the same order";
  EXPECT_EQ(calls.size(), 1u);
  // Tickers that differ only in their order, or their case, still make a list of their own.
  for (const std::vector<std::string>& tickers :
       {std::vector<std::string>{"aapl", "msft"}, std::vector<std::string>{"AAPL", "msft"},
        std::vector<std::string>{"aapl", "ms", "ft"}, std::vector<std::string>{"aapl", "msft", "nvda"}}) {
    // Taken anew in each round, since rows are compared with those of the round before. Ignoring
    // case, AAPL, msft and aapl, ms, ft run together into the same letters, so the comparison must
    // also see where one ticker ends and the next begins.
    const uint64_t before = holding_symbol_lists_made();
    s.portfolio.holding_rows.set(rows("$1.00", tickers));
    EXPECT_EQ(holding_symbol_lists_made(), before + 1) << tickers.size() << " " << tickers[0];
  }
  EXPECT_EQ(calls.back(), (std::vector<std::string>{"AAPL", "MSFT", "NVDA"}));
}

TEST_F(FrameFixture, EachNewlySelectedSecurityIsOpenedOnce) {
  std::vector<std::string> opened;
  in_scope([&] {
    install_security_open_watch(s.overlays.drawer_selection,
                                [&](std::string id, std::string, std::string) { opened.push_back(id); });
  });
  const state::SecurityTarget a{"sec-a", "AAA", "A"}, b{"sec-b", "BBB", "B"};
  // Going back to the first security opens it again: what counts is a change from the selection
  // just before, not whether it was ever opened.
  for (const auto& pick : {a, b, a}) s.overlays.drawer_selection.set(pick);
  // The id decides. A new name under the same id is no new selection.
  s.overlays.drawer_selection.set(state::SecurityTarget{"sec-a", "AAA", "A, renamed"});  // same security
  EXPECT_EQ(opened, (std::vector<std::string>{"sec-a", "sec-b", "sec-a"}));
  // Clearing opens nothing itself, but it makes the watch forget the last id, so picking the same
  // security afterwards is the fourth opening.
  s.overlays.drawer_selection.set(std::nullopt);
  s.overlays.drawer_selection.set(a);
  EXPECT_EQ(opened.size(), 4u);
}

TEST_F(FrameFixture, LeavingAPageClosesItsDrawerAndOtherSwitchesWriteNothing) {
  in_scope([&] { install_drawer_leave_bindings(s); });
  s.nav.current_view.set(View::Holdings);
  s.overlays.holdings_drawer_target.set(HoldingTarget{"acct-1", "sec-1"});
  s.loaded.position_detail.set(state::PositionDetail{"sec-1", "acct-1", {}});
  // Counted from here, after the drawer was opened, so the one write expected below is its
  // closing.
  const auto target_writes = count_writes(s.overlays.holdings_drawer_target);

  s.nav.current_view.set(View::Overview);
  EXPECT_FALSE(s.overlays.holdings_drawer_target.get_untracked());
  // The loaded detail goes with the drawer, so it cannot show for a moment when another position
  // is opened.
  EXPECT_FALSE(s.loaded.position_detail.get_untracked());
  // The target is already empty at this point. An effect that cleared it on every switch would
  // bring the count to 2.
  s.nav.current_view.set(View::Chart);
  EXPECT_EQ(*target_writes, 1);

  s.nav.current_view.set(View::Tag);
  s.overlays.security_drawer_target.set(state::SecurityTarget{"sec-1", "AAPL", "Apple"});
  // Setting the page that is already current is not leaving it.
  s.nav.current_view.set(View::Tag);
  EXPECT_TRUE(s.overlays.security_drawer_target.get_untracked()) << "its own page keeps it";
  // Tag and Tags are separate pages, so this switch does leave the drawer's page and closes it.
  s.nav.current_view.set(View::Tags);
  EXPECT_FALSE(s.overlays.security_drawer_target.get_untracked());
}

TEST_F(FrameFixture, TheAboutSectionOrTheImportReviewOpensOnRequest) {
  state::Signal<bool> review = scope.run([] { return reactive::create_signal(false); });
  // The last argument chooses between the two. Without a review the view and its section are set
  // together, so Settings opens at About, and the review signal is left alone.
  open_about_or_review(s.nav, review, false);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(s.nav.settings_section.get_untracked(), "About");
  EXPECT_FALSE(review.get_untracked());
  open_about_or_review(s.nav, review, true);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::ImportReview);
  EXPECT_TRUE(review.get_untracked());
}

TEST(LayoutSwitchers, FlagTests) {
  EXPECT_EQ(fill_hidden_style(true).display, theme::Display::None);
  // Visible means that display is left unset, not that a particular layout is forced.
  EXPECT_FALSE(fill_hidden_style(false).display);
}

}  // namespace
}  // namespace vek::app::window
