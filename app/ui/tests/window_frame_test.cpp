/*
 * Tests the window frame as a whole: page hosting, layers, drawers, sidebar, command bar and
 * dialogs. The fixture makes a fresh state and an unshown window; a test prepares its page
 * builders and state, calls build once, then changes signals or sends input and reads the widgets
 * back by name. The state's signals are the shared path between test and frame: the test sets
 * them, the frame reacts, and clicks in the frame write to them in turn. Many checks follow a
 * signal directly with no settling, and so also require the reaction to be immediate.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/dialog_host.h"
#include "app/ui/window/frame/page_host_view.h"
#include "app/ui/window/frame/window_frame.h"
#include "core/keymap/builtin.h"
#include "reactive/reactive.h"

namespace vek::app::ui {
namespace {

using app::components::EventFlow;
using state::View;

// The keymap dispatcher as the router sees it: records what reaches it.
class RecordingDispatcher final : public toolkit::KeyDispatcher {
 public:
  // Answers Continue, so a recorded key is not consumed here and goes on its way.
  EventFlow dispatch(const keymap::KeyPress& press) override {
    seen.push_back(press);
    return EventFlow::Continue;
  }
  std::vector<keymap::KeyPress> seen;
};

// The frame in a shown 1280 × 820 window over a fresh window state, motion off.
class WindowFrame : public test_support::WidgetSuite {
 protected:
  // Hides the base's static function of the same name, so it calls that one itself before adding
  // the keymap that the frame's views read.
  static void SetUpTestSuite() {
    WidgetSuite::SetUpTestSuite();
    install_keymap(std::make_shared<core::keymap::Keymap>(core::keymap::initial_bindings()));
  }
  void SetUp() override {
    UiContextTest::SetUp();
    // With animation off, the tests can check final positions at once instead of waiting for a
    // transition.
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    // Puts the configuration directory inside the temporary home, so a test does not touch the
    // user's own settings.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    // Lets pages build straight away; the test of the waiting pages sets this back to true before
    // it builds.
    s.portfolio.portfolio_not_ready.set(false);
    // Left unshown and without a layout, so that a test can prepare its state first, or put
    // something other than the full frame in it.
    window = new QWidget;
    window->resize(1280, 820);
  }
  void TearDown() override {
    // The window goes first, then the events it leaves are run, and only then the context is torn
    // down that the widgets were bound to.
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Call at most once in a test, since a widget takes only one layout. The page parts are always
  // the application's own; the caller's inputs supply the rest. The pointers in f belong to
  // widgets the window owns.
  void build(frame::FrameInputs in = {}) {
    in.parts = ::vek::app::ui::startup::frame_pages();
    f = scope.run([&] { return frame::build_window_frame(window, s, std::move(in)); });
    auto* layout = new QVBoxLayout(window);
    // Without margins the frame fills the full 1280 × 820, which the positions expected in the
    // tests rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(f.root);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  // Work posted in one round may post more, hence three. Unlike settle_views, this sends no
  // deferred deletes itself.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    // Null when the name is missing or the widget is not of type W.
    return window->findChild<W*>(QString::fromUtf8(name));
  }
  // Whether `w` is `layer` or lies inside it.
  static bool within(QWidget* w, QWidget* layer) {
    return w && layer && (w == layer || layer->isAncestorOf(w));
  }

  // Gives each test its own home directory.
  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
  frame::Frame f;
};

TEST_F(WindowFrame, APageIsBuiltOnceEvenWhenBuiltAheadWhileHidden) {
  int builds = 0;
  frame::PageBuilders pages;
  // Captures the counter by reference: the builder runs later, when the page is first needed, not
  // here.
  pages.set(View::Holdings, [&] {
    ++builds;
    return new toolkit::View;
  });
  frame::FrameInputs in;
  in.pages = pages;
  build(std::move(in));
  // Registering a builder and building the frame make no page by themselves.
  EXPECT_EQ(builds, 0);
  s.nav.prebuild.at(View::Holdings).set(true);
  EXPECT_EQ(builds, 1) << "built ahead while hidden";
  s.nav.current_view.set(View::Holdings);
  // Leaves the page and comes back, which must show the kept widget, not build another.
  s.nav.current_view.set(View::Chart);
  s.nav.current_view.set(View::Holdings);
  s.portfolio.portfolio_not_ready.set(false);  // no change: nothing rebuilt
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(find("page-holdings")->isVisible());
  // The chart was given no builder, yet its host exists under its own name and is hidden again
  // once left.
  EXPECT_FALSE(find("page-chart")->isVisible());
}

// A page built ahead, or left, does none of its work for data changes while hidden: its
// bindings run once when it shows, with the latest data. Leaving it still reaches the page's
// own reaction to the switch, and the rest of the window goes on meanwhile.
TEST_F(WindowFrame, AHiddenPageRunsItsBindingsOnceWhenItShowsWithTheLatestData) {
  int label_runs = 0;
  std::vector<View> seen_by_page;
  toolkit::TextLabel* figure = nullptr;
  frame::PageBuilders pages;
  pages.set(View::Tags, [&] {
    auto* page = new toolkit::View(toolkit::Axis::Column);
    figure = new toolkit::TextLabel;
    figure->setObjectName(QStringLiteral("figure"));
    // This is the binding that should pause while hidden. The signal is captured by copy, while
    // the counter is a reference to the test's own variable.
    toolkit::bind_text(figure, [&, label = s.status.last_sync_label] {
      ++label_runs;
      return label.get().value_or(std::string());
    });
    page->add(figure);
    // The effect belongs to the page's scope and stands for the page's own reaction to a switch.
    // It runs once when created, so seen_by_page already has an entry before the page is shown.
    page->scope().run([&] {
      reactive::create_effect([&, view = s.nav.current_view] { seen_by_page.push_back(view.get()); });
    });
    return page;
  });
  frame::FrameInputs in;
  in.pages = pages;
  build(std::move(in));
  s.nav.prebuild.at(View::Tags).set(true);
  settle();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(label_runs, 1) << "built ahead: its bindings ran once when made";
  int outside_runs = 0;
  // A control in the fixture's scope, outside any page. An effect runs once on creation, so five
  // changes make six runs; this shows that the changes really went out while the page's label
  // stayed still.
  scope.run([&] {
    reactive::create_effect([&, label = s.status.last_sync_label] {
      (void)label.get();
      ++outside_runs;
    });
  });
  // Settles after each change, so that a binding which was merely delayed would have been counted
  // too.
  for (int i = 1; i <= 5; ++i) {
    s.status.last_sync_label.set(std::optional<std::string>("Synced " + std::to_string(i) + "m ago"));
    settle();
  }
  EXPECT_EQ(label_runs, 1) << "hidden: none of the five changes ran its binding";
  EXPECT_EQ(outside_runs, 6) << "the rest of the window follows every change";

  s.nav.current_view.set(View::Tags);
  // One run for five missed changes: the binding reads the latest value on showing and does not
  // replay the others.
  EXPECT_EQ(label_runs, 2) << "shown: it caught up once";
  EXPECT_EQ(figure->text(), QStringLiteral("Synced 5m ago"));
  s.status.last_sync_label.set(std::optional<std::string>("Synced just now"));
  EXPECT_EQ(label_runs, 3) << "shown: it follows each change";
  EXPECT_EQ(figure->text(), QStringLiteral("Synced just now"));

  // Drops the entries made so far, so that what follows shows only the switches from here on.
  seen_by_page.clear();
  s.nav.current_view.set(View::Holdings);
  EXPECT_EQ(seen_by_page, std::vector<View>{View::Holdings}) << "the page still sees it was left";
  s.nav.current_view.set(View::Chart);
  s.status.last_sync_label.set(std::optional<std::string>("Synced 1m ago"));
  // The page was already hidden when the window moved from Holdings to Chart, so it does not hear
  // of that switch, and the label's binding rests as well.
  EXPECT_EQ(seen_by_page, std::vector<View>{View::Holdings});
  EXPECT_EQ(label_runs, 3);
  s.nav.current_view.set(View::Tags);
  // Chart is absent: on return the page sees only the current view. The label likewise makes one
  // run, its fourth, for the change it missed.
  EXPECT_EQ(seen_by_page, (std::vector<View>{View::Holdings, View::Tags}));
  EXPECT_EQ(label_runs, 4);
  EXPECT_EQ(figure->text(), QStringLiteral("Synced 1m ago"));
}

// A page's dialog covers the window, not the page: left behind in the middle of an action
// (Discard moves on, then closes the dialog), the page's dialog still closes.
TEST_F(WindowFrame, ADialogOfAPageLeftBehindStillCloses) {
  // Assigned only when the settings page is built, so it must not be used before that page has
  // been visited.
  reactive::Signal<bool> open;
  frame::PageBuilders pages;
  pages.set(View::Settings, [&] {
    auto* page = new toolkit::View(toolkit::Axis::Column);
    // Created in the page's scope, so the signal belongs to the page and not to the test.
    page->scope().run([&] { open = reactive::create_signal(false); });
    components::DialogSpec dialog;
    dialog.open = open;
    dialog.object_name = QStringLiteral("page-dialog");
    dialog.content = [] { return new toolkit::TextLabel(QStringLiteral("Unsaved")); };
    components::dialog_host(page, std::move(dialog));
    return page;
  });
  frame::FrameInputs in;
  in.pages = pages;
  build(std::move(in));
  s.nav.current_view.set(View::Settings);
  settle();
  // Counts the dialog as closed whether its card was removed or only hidden.
  const auto dialog_shown = [&] {
    QWidget* card = find("page-dialog");
    return card && card->isVisible();
  };
  open.set(true);
  settle();
  ASSERT_TRUE(dialog_shown());

  // The order is the point: the page is left first, and the signal that closes its dialog changes
  // only when the page is already hidden.
  s.nav.current_view.set(View::Notes);
  open.set(false);
  settle();
  EXPECT_FALSE(dialog_shown()) << "closed after its page was left";
}

TEST_F(WindowFrame, OnlyPagesThatNeedThePortfolioWaitAndTryAgainRetriesOnce) {
  int retries = 0, settings_builds = 0;
  // Put in place before the frame is built, as the action that the retry button should reach.
  s.shared->callbacks.startup_tasks.retry_portfolio_load =
      std::make_shared<const std::function<void()>>([&] { ++retries; });
  s.portfolio.portfolio_not_ready.set(true);
  frame::PageBuilders pages;
  pages.set(View::Settings, [&] {
    ++settings_builds;
    return new toolkit::View;
  });
  frame::FrameInputs in;
  in.pages = pages;
  build(std::move(in));
  // These four pages show no loading panel even though the portfolio is not ready. Only Settings
  // has a builder here, and its count shows that its content was really built during the wait.
  for (View v : {View::Settings, View::Chart, View::Security, View::ImportReview}) {
    s.nav.current_view.set(v);
    settle();
    const std::string name = "page-" + std::string(state::view_name(v));
    EXPECT_EQ(find(name.c_str())->findChild<QWidget*>(QStringLiteral("page-loading")), nullptr) << name;
  }
  EXPECT_EQ(settings_builds, 1);

  s.nav.current_view.set(View::Holdings);
  settle();
  QWidget* holdings = find("page-holdings");
  EXPECT_NE(holdings->findChild<QWidget*>(QStringLiteral("page-loading")), nullptr);
  // Still not ready, but now with an error: the panel has to offer a retry where it only showed
  // loading before.
  s.portfolio.portfolio_load_error.set(std::string("disk I/O error"));
  settle();
  auto* retry = holdings->findChild<toolkit::View*>(QStringLiteral("page-retry"));
  ASSERT_NE(retry, nullptr);
  retry->dispatch_click();
  EXPECT_EQ(retries, 1);
}

// The switch's line waits for the paint that shows the page (the page's own work included),
// once per switch; a switch away drops the watch.
TEST_F(WindowFrame, TheNavLineIsWrittenOnceAfterTheSwitchedToPageHasPainted) {
  // Each entry keeps the paint count at the moment the line was written, which tells whether the
  // line came before or after the page painted.
  std::vector<std::pair<std::string, int>> lines;  // "nav ->" lines, with the page's paints then
  test_support::EventCounter counter(QEvent::Paint);
  // Hosts one page directly, without build, so that the log can be replaced by a sink the test
  // reads.
  window::PageHostInputs in = window::page_host_inputs(s);
  // Other performance lines may reach the sink too, so only those about a switch are kept.
  in.log = {true, [&](const std::string& line) {
              if (line.find("nav -> ") != std::string::npos) lines.emplace_back(line, counter.count);
            }};
  auto* layout = new QVBoxLayout(window);
  QWidget* host = scope.run([&] {
    return frame::page_host(in, View::Holdings, [&] {
      auto* page = new toolkit::View;
      // A page with no area would get no paint, and the line waits for one.
      page->setMinimumSize(200, 200);
      page->installEventFilter(&counter);
      return page;
    });
  });
  layout->addWidget(host);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The page may paint here already, but without a marked switch there is nothing to report.
  settle();
  ASSERT_TRUE(lines.empty()) << "no switch recorded, no line";

  // Marks the time before changing the view, in the order a real switch has, so the switch is
  // already recorded when the host reacts.
  const auto switch_to = [&](View v) {
    perf::mark_page_switch(std::chrono::steady_clock::now());
    s.nav.current_view.set(v);
  };
  switch_to(View::Holdings);
  EXPECT_TRUE(lines.empty()) << "not at the switch";
  // Runs events only until the line appears, with a limit of 50 rounds so that a missing line
  // fails the test instead of hanging it.
  for (int i = 0; i < 50 && lines.empty(); ++i) QApplication::processEvents();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].first.starts_with("[vek-perf] nav -> Holdings: ")) << lines[0].first;
  EXPECT_GE(lines[0].second, 1) << "written after the page painted";
  host->update();
  settle();
  EXPECT_EQ(lines.size(), 1u) << "a later paint writes nothing";

  // No events run between these three switches, so Holdings is shown and left before it can paint,
  // and the recorded switch must be dropped without a line.
  switch_to(View::Chart);
  switch_to(View::Holdings);
  switch_to(View::Chart);
  settle();
  EXPECT_EQ(lines.size(), 1u) << "left before it painted";
  // Dropping the earlier watch must not stop the next one: this switch gets its own line.
  switch_to(View::Holdings);
  for (int i = 0; i < 50 && lines.size() < 2; ++i) QApplication::processEvents();
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(WindowFrame, TheTopmostLayerTakesThePointAndEscapeClosesOneLayerAtATime) {
  auto dispatcher = std::make_shared<RecordingDispatcher>();
  toolkit::EventRouter router(dispatcher);
  // The row's account and security match the drawer target below, so the drawer has a holding to
  // show.
  s.portfolio.holding_rows.set({state::HoldingRow{"sec-1", "acct-1", "Brokerage", "AAPL", {}}});
  build();
  // Opens three layers from the bottom up: drawer, context menu, note editor.
  s.overlays.holdings_drawer_target.set(window::HoldingTarget{"acct-1", "sec-1"});
  shell::open_context_menu(s.overlays, {{"Copy weight", std::nullopt, nullptr, false, false}}, {900, 300});
  s.overlays.note_editor_request.set(state::NoteEditorRequest{});
  settle();
  // Lies inside the drawer, which covers x from 800 to 1280, and is covered by the layers above it
  // as well, so the widget found there tells which layer is on top.
  const QPoint in_drawer(1000, 400);
  EXPECT_TRUE(within(window->childAt(in_drawer), f.modals.note_editor));

  window->setFocus();
  // Sent to the window and not to the modal, so the router has to pass the key to the topmost
  // layer.
  QTest::keyClick(window, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(s.overlays.note_editor_request.get_untracked());
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked()) << "only the modal closed";
  EXPECT_TRUE(within(window->childAt(in_drawer), find("context-menu")));

  QTest::keyClick(window, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
  EXPECT_TRUE(within(window->childAt(in_drawer), f.drawers.holdings));
  // Both presses so far were used up by a layer; neither reached the shortcuts.
  EXPECT_TRUE(dispatcher->seen.empty());

  QTest::keyClick(window, Qt::Key_Escape);
  // The drawer does not take Escape: the key goes to the dispatcher and the drawer stays open.
  EXPECT_EQ(dispatcher->seen.size(), 1u) << "with nothing open Escape passes on";
  EXPECT_TRUE(s.overlays.holdings_drawer_target.get_untracked());
}

TEST_F(WindowFrame, TheMenuNearTheBottomRightCornerStaysInsideAndAClickOutsideRunsNothing) {
  build();
  int runs = 0;
  // Shared by both rows, so the count would also show a run from the wrong row or from the click
  // outside.
  auto action = std::make_shared<const std::function<void()>>([&] { ++runs; });
  shell::open_context_menu(s.overlays,
                           {{"Pin to sidebar", std::nullopt, action, true, false},
                            {"Duplicate", std::nullopt, action, false, false}},
                           {1270, 810});
  settle();
  auto* card = find("context-menu-card");
  ASSERT_NE(card, nullptr);
  const QRect r = card->geometry();
  // QRect::right() is the last pixel inside, left plus width minus 1, so adding 1 gives the true
  // edge. The menu was asked for at x = 1270 but has to end by 1272, 8 px short of the window's
  // edge.
  EXPECT_LE(r.right() + 1, 1280 - 8);
  EXPECT_LE(r.bottom() + 1, 810) << "opened above the point";
  EXPECT_GE(r.left(), 8);

  auto rows = card->findChildren<toolkit::View*>(QStringLiteral("context-menu-row"));
  ASSERT_EQ(rows.size(), 2);
  // The first row has the flag that keeps the menu open after its action has run.
  rows[0]->dispatch_click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked()) << "kept open";

  // The catcher takes clicks outside the card: the menu closes and the count stays at 1.
  find<toolkit::View>("context-menu-catcher")->dispatch_click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
}

TEST_F(WindowFrame, WithMotionOffDrawersAreInOrOutAtOnce) {
  s.portfolio.holding_rows.set({state::HoldingRow{"sec-1", "acct-1", "Brokerage", "AAPL", {}}});
  build();
  s.overlays.holdings_drawer_target.set(window::HoldingTarget{"acct-1", "sec-1"});
  settle();
  EXPECT_TRUE(f.drawers.holdings->isVisible());
  // The drawer sits at the right edge over the full height: 1280 less its width of 480 puts its
  // left side at 800.
  EXPECT_EQ(f.drawers.holdings->geometry(), QRect(800, 0, 480, 820));
  EXPECT_TRUE(f.drawers.holdings_settled.get_untracked());
  EXPECT_TRUE(f.drawers.held.get_untracked());

  s.overlays.holdings_drawer_target.set(std::nullopt);
  // Checked without settling, since with motion off the drawer has to be gone as soon as its
  // target is cleared.
  EXPECT_FALSE(f.drawers.holdings->isVisible());
  EXPECT_FALSE(f.drawers.holdings_settled.get_untracked());

  s.overlays.security_drawer_target.set(state::SecurityTarget{"sec-1", "AAPL", "Apple"});
  settle();
  EXPECT_TRUE(f.drawers.security->isVisible());
  EXPECT_TRUE(f.drawers.catcher->isVisible());
  // A click beside the drawer has to clear the target as well as hide the drawer, or the state
  // would still name an open drawer.
  f.drawers.catcher->dispatch_click();
  EXPECT_FALSE(f.drawers.security->isVisible());
  EXPECT_FALSE(s.overlays.security_drawer_target.get_untracked());
}

TEST_F(WindowFrame, TheSidebarFollowsTheWindowWidthAcross900) {
  s.nav.sidebar_visible.set(true);
  build();
  // The sidebar's host stays in place when closed; what it holds is removed, so the test looks for
  // views inside it.
  auto sidebar_shown = [&] { return !find("sidebar")->findChildren<toolkit::View*>().isEmpty(); };
  EXPECT_TRUE(sidebar_shown());
  // Passes 900 once in each direction, with a move from 880 to 860 on the narrow side that must
  // change nothing. The visibility signal itself follows the width, so the sidebar comes back at
  // 950 without being asked for.
  for (auto [width, shown] : {std::pair{1200, true}, {880, false}, {860, false}, {950, true}}) {
    window->resize(width, 820);
    settle();
    EXPECT_EQ(f.root_width.get_untracked(), width);
    EXPECT_EQ(s.nav.sidebar_visible.get_untracked(), shown) << width;
    EXPECT_EQ(sidebar_shown(), shown) << width;
  }
}

// The top bar's search field is its full width while there is room and gives way in a
// narrow bar down to a width it still reads at: the prompt cut with an ellipsis, the
// shortcut whole, the bar's buttons kept, nothing past the bar's end.
TEST_F(WindowFrame, TheSearchFieldGivesWayInANarrowBarAndStillReads) {
  frame::FrameInputs in;
  // The search trigger is handed to the command bar ready made, as it has to exist before the
  // frame is built.
  in.command_bar.centre = scope.run([&] { return palette::search_trigger(s); });
  build(std::move(in));
  auto* trigger = find<toolkit::View>("palette-trigger");
  auto* keys_chip = find<toolkit::TextLabel>("palette-trigger-keys");
  ASSERT_TRUE(trigger && keys_chip);
  toolkit::TextLabel* prompt = nullptr;
  // The prompt is found by the beginning of its text, which also tells it apart from the shortcut
  // label.
  for (auto* l : trigger->findChildren<toolkit::TextLabel*>())
    if (l->text().startsWith(QStringLiteral("Search"))) prompt = l;
  ASSERT_TRUE(prompt);
  QWidget* bar = find("command-bar");
  // Gives the edge just past the widget's last pixel, in the bar's coordinates. Widgets in
  // different parents can then be compared, and two that touch without overlapping pass a
  // less-or-equal check.
  const auto right_in_bar = [&](const QWidget* w) { return w->mapTo(bar, QPoint(w->width(), 0)).x(); };
  // At 1280 and 640 the field has its full 420 px; at 520 and 440 it must shrink, but not below
  // 160.
  for (const auto& [width, whole] : {std::pair{1280, true}, {640, true}, {520, false}, {440, false}}) {
    SCOPED_TRACE(width);
    window->resize(width, 820);
    settle();
    if (whole) {
      EXPECT_EQ(trigger->width(), 420);
      // shown_text is what is drawn and text is the whole string; they are equal only when nothing
      // was cut.
      EXPECT_EQ(prompt->shown_text(), prompt->text());
    } else {
      EXPECT_LT(trigger->width(), 420);
      EXPECT_GE(trigger->width(), 160);
      EXPECT_TRUE(prompt->shown_text().endsWith(QChar(0x2026))) << prompt->shown_text().toStdString();
    }
    EXPECT_LE(right_in_bar(prompt), keys_chip->mapTo(bar, QPoint(0, 0)).x())
        << "the prompt runs under the keys";
    EXPECT_LE(right_in_bar(keys_chip), right_in_bar(trigger)) << "the keys are cut";
    for (const char* button : {"toggle-sidebar", "back", "forward", "refresh-prices", "hide-amounts"}) {
      QWidget* b = find(button);
      ASSERT_TRUE(b) << button;
      EXPECT_GT(b->width(), 0) << button;
      EXPECT_LE(right_in_bar(b), bar->width()) << button;
    }
    // The field must end before the button to its right begins, or the two would overlap.
    EXPECT_LE(right_in_bar(trigger), find("refresh-prices")->mapTo(bar, QPoint(0, 0)).x());
  }
}

// While the figures are worked out in a new base, the pages of figures say so in their place
// (the page stays built beneath, for when they land); the others go on as they were.
TEST_F(WindowFrame, WhileANewBaseIsWorkedOutThePagesOfFiguresSaySoAboveTheirFigures) {
  std::map<View, int> builds;
  frame::PageBuilders pages;
  for (View v : {View::Holdings, View::Notes, View::Settings}) {
    // The page is captured by value because the builder runs long after this loop has ended.
    pages.set(v, [&builds, v] {
      ++builds[v];
      auto* page = new toolkit::View;
      page->setObjectName(QStringLiteral("built-page"));
      return page;
    });
  }
  frame::FrameInputs in;
  in.pages = pages;
  build(std::move(in));
  // Skips hidden widgets, so a panel that exists but is not shown counts as absent. Null means
  // that nothing visible has the name.
  const auto shown_in = [&](View v, const char* name) -> QWidget* {
    const std::string host = "page-" + std::string(state::view_name(v));
    for (QWidget* w : find(host.c_str())->findChildren<QWidget*>(QString::fromUtf8(name)))
      if (w->isVisible()) return w;
    return nullptr;
  };
  // Visits each page first, so all three are built before the recomputing starts and a later build
  // would show in the counts.
  for (View v : {View::Holdings, View::Notes, View::Settings}) {
    s.nav.current_view.set(v);
    settle();
  }
  s.portfolio.recomputing_in.set(core::Currency::EUR);
  for (View v : {View::Holdings, View::Notes, View::Settings}) {
    SCOPED_TRACE(std::string(state::view_name(v)));
    s.nav.current_view.set(v);
    settle();
    // Of the three, only Holdings shows figures in the base currency.
    const bool figures = v == View::Holdings;
    QWidget* panel = shown_in(v, "page-recomputing");
    EXPECT_EQ(panel != nullptr, figures);
    // Must be visible as well as present: the panel covers the page and does not hide it.
    EXPECT_NE(shown_in(v, "built-page"), nullptr) << "the page stays, to be rebound in place";
    if (panel) {
      std::vector<QString> texts;
      for (auto* l : panel->findChildren<toolkit::TextLabel*>()) texts.push_back(l->text());
      EXPECT_EQ(texts,
                (std::vector<QString>{QString::fromUtf8("Recomputing in EUR\u2026"),
                                      QStringLiteral("Working out every figure in the new base currency")}));
    }
  }
  // Clearing the currency ends the wait, and the page beneath is seen again without a new build.
  s.portfolio.recomputing_in.set(std::nullopt);
  s.nav.current_view.set(View::Holdings);
  settle();
  EXPECT_EQ(shown_in(View::Holdings, "page-recomputing"), nullptr);
  EXPECT_NE(shown_in(View::Holdings, "built-page"), nullptr);
  EXPECT_EQ(builds, (std::map<View, int>{{View::Holdings, 1}, {View::Notes, 1}, {View::Settings, 1}}))
      << "never built again";
}

TEST_F(WindowFrame, TheHotkeyDialogTakesFocusAndEveryKeyWhileOpen) {
  auto dispatcher = std::make_shared<RecordingDispatcher>();
  toolkit::EventRouter router(dispatcher);
  build();
  std::vector<std::vector<core::keymap::KeyChord>> applied;
  state::HotkeyRequest request;
  request.label = "Open Holdings";
  // Collects what the dialog would apply, so that the end of the test can show that nothing was.
  request.apply = std::make_shared<const std::function<void(const std::vector<core::keymap::KeyChord>&)>>(
      [&](const std::vector<core::keymap::KeyChord>& c) { applied.push_back(c); });
  shell::open_hotkey_dialog(s.keys, std::move(request));
  settle();
  auto* box = find<toolkit::TextLabel>("hotkey-recording-box");
  ASSERT_NE(box, nullptr);
  // The test sends no click or focus request, so the dialog must have taken the focus when it
  // opened.
  EXPECT_EQ(QApplication::focusWidget(), box) << "focused without a click";
  EXPECT_EQ(box->text(), QStringLiteral("Recording\u2026 press a key or sequence")) << "recording at once";

  // The first key is the shortcut's, no click first.
  for (Qt::Key k : {Qt::Key_G, Qt::Key_H, Qt::Key_J, Qt::Key_K}) QTest::keyClick(box, k);
  settle();
  // Four keys were pressed but three are shown: K, the fourth, is not added to the sequence.
  EXPECT_EQ(box->text(), QStringLiteral("G H J …"));
  EXPECT_TRUE(dispatcher->seen.empty()) << "no window shortcut fires while the dialog is open";

  // Escape closes the dialog instead of being recorded as a key, and the keys typed so far are not
  // applied.
  QTest::keyClick(box, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(s.keys.hotkey_dialog_open.get_untracked());
  EXPECT_EQ(find("hotkey-dialog"), nullptr);
  EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace vek::app::ui
