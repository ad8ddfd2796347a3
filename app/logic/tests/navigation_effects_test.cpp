/*
 * Checks the window's navigation effects by writing signals on an empty app state and reading back
 * what the effects left there. Each test installs the effects it needs inside the fixture's
 * reactive scope, then plays the part of the user by changing the page, a request or a list. The
 * effects are expected to have run by the time the write returns, so assertions follow at once
 * without waiting. Timers are the exception: they go to a recording scheduler that the test fires
 * by hand. Requests are one-shot values that the effect empties again, and several tests send an
 * equal request twice to show it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/frame/page_requests.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::window {
namespace {

using namespace std::chrono_literals;
using state::View;

// One-shot timers kept with their delays and fired in order of time.
class RecordingScheduler final : public animation::Scheduler {
 public:
  // Nothing runs here; the callback waits in the list until fire_all, so a test can look at the
  // delays first.
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    pending.push_back({delay, std::move(fn)});
  }
  void fire_all() {
    // The sort is stable, so callbacks with equal delays run in the order they were scheduled.
    std::stable_sort(pending.begin(), pending.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // The list is swapped for an empty one before any callback runs. A callback that schedules
    // again adds to the new list, not to the one being walked, and its timer waits for the next
    // fire_all.
    for (auto& [delay, fn] : std::exchange(pending, {})) fn();
  }
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
};

// State and effects are created inside one child scope, which TearDown disposes, so the effects of
// one test do not go on reacting in the next.
struct NavFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    // Building the state inside the scope ties its signals to the same lifetime as the effects
    // that read them.
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }
  template <class F>
  void in_scope(F&& f) {
    scope.run(std::forward<F>(f));
  }
  // Sets the pages one after another, so each step is a separate change for the effects: two views
  // make two switches, not one jump to the last.
  void go(std::initializer_list<View> views) {
    for (View v : views) s.nav.current_view.set(v);
  }
  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
};

// The state starts on Overview. Going to Holdings twice records Overview once. Going on to
// Overview and back to Holdings adds Holdings and then Overview, so the history may hold a page
// more than once, just not twice in a row.
TEST_F(NavFixture, OnlyARepeatOfTheLastHistoryEntryIsSuppressed) {
  in_scope([&] { install_nav_history_effect(s.nav); });
  go({View::Holdings, View::Holdings});
  EXPECT_EQ(s.nav.back_history.get_untracked(), std::vector<View>{View::Overview});
  go({View::Overview, View::Holdings});
  EXPECT_EQ(s.nav.back_history.get_untracked(),
            (std::vector<View>{View::Overview, View::Holdings, View::Overview}));

  // The back action moves the pages itself and marks the step.
  s.nav.back_history.set({View::Overview, View::Holdings});
  s.nav.forward_history.set({View::Holdings});
  // With the mark set, the change to Overview must leave both lists exactly as the back action
  // wrote them. Without it, the effect would add Holdings to the back history and empty the
  // forward history.
  s.nav.history_step.set(true);
  go({View::Overview});
  EXPECT_EQ(s.nav.back_history.get_untracked(), (std::vector<View>{View::Overview, View::Holdings}));
  EXPECT_EQ(s.nav.forward_history.get_untracked(), std::vector<View>{View::Holdings});
  EXPECT_FALSE(s.nav.history_step.get_untracked()) << "the mark is reset";

  // The mark was used up by the step before, so this change counts as an ordinary one again.
  go({View::Chart});
  EXPECT_TRUE(s.nav.forward_history.get_untracked().empty())
      << "an ordinary change empties the forward history";
}

// The effect runs once when it is installed, and that run must not count as a page switch for the
// focus, though it does record an instant.
TEST_F(NavFixture, TheFirstRunNeverClearsFocusAndTracingMarksEverySwitch) {
  int cleared = 0;
  in_scope([&] {
    install_page_switch_effect(
        s.nav, [&] { ++cleared; }, true);
  });
  EXPECT_EQ(cleared, 0);
  const auto first = perf::page_switch_instant();
  ASSERT_TRUE(first) << "the first run marks the switch too";
  go({View::Notes});
  EXPECT_EQ(cleared, 1);
  // Not strictly greater, since two switches may fall on the same clock reading.
  EXPECT_GE(*perf::page_switch_instant(), *first);
  go({View::Notes});
  EXPECT_EQ(cleared, 1) << "the same page again keeps the focus";
}

// Twelve page timers and a closing one make 13. The checked delays fit a step of 200 ms: 500 for
// the first, 500 + 11 * 200 = 2700 for the last page, and the closing one 500 ms later.
TEST_F(NavFixture, PagesWarmUpInOrderEachTimeThePortfolioBecomesReady) {
  auto timers = std::make_shared<RecordingScheduler>();
  // Set before the effect is installed, so that its first run finds a portfolio that is still
  // loading and schedules nothing.
  s.portfolio.portfolio_not_ready.set(true);
  in_scope([&] { install_page_warmup_effect(s, timers); });
  EXPECT_TRUE(timers->pending.empty()) << "still loading";
  s.portfolio.portfolio_load_error.set("failed");
  s.portfolio.portfolio_not_ready.set(true);  // a failed load stays not ready
  EXPECT_TRUE(timers->pending.empty()) << "a failed load issues no schedule";

  s.portfolio.portfolio_not_ready.set(false);
  ASSERT_EQ(timers->pending.size(), 13u);
  EXPECT_EQ(timers->pending[0].first, 500ms) << "Holdings";
  EXPECT_EQ(timers->pending[1].first, 700ms) << "Performance";
  EXPECT_EQ(timers->pending[11].first, 2700ms) << "Overview";
  EXPECT_EQ(timers->pending[12].first, 3200ms) << "done";
  // Firing also empties the list, which the later checks for "nothing again" and for a second set
  // of 13 rely on.
  timers->fire_all();
  for (View v : warmup_order()) EXPECT_TRUE(s.nav.prebuild.at(v).get_untracked());
  // This page is not part of the warm-up order, so running all the timers leaves it unbuilt.
  EXPECT_FALSE(s.nav.prebuild.at(View::ImportReview).get_untracked());
  EXPECT_TRUE(s.nav.warmup_done.get_untracked());

  s.portfolio.portfolio_not_ready.set(false);
  EXPECT_TRUE(timers->pending.empty()) << "already ready: nothing again";
  s.nav.quick_warmup.set(true);
  // The portfolio has to pass through not ready to start another warm-up. The quick setting was
  // changed after the installation and still shortens the delays, so it is read when the schedule
  // is made.
  s.portfolio.portfolio_not_ready.set(true);
  s.portfolio.portfolio_not_ready.set(false);
  ASSERT_EQ(timers->pending.size(), 13u) << "ready again after a reload";
  EXPECT_EQ(timers->pending[0].first, 100ms);
  EXPECT_EQ(timers->pending[12].first, 850ms);
}

// ------------------------------------------------------------------ requests and guards

template <class F>
state::Slot<F> slot(std::function<F> fn) {
  // Callbacks are held as shared pointers to constant functions; this wraps a lambda in that form.
  return std::make_shared<const std::function<F>>(std::move(fn));
}

// The effect empties the request before it calls the chart, so the second AAPL arrives on an empty
// signal and opens the chart again.
TEST_F(NavFixture, AChartRequestIsConsumedFirstAndRunsOncePerRequest) {
  std::vector<std::string> opened;
  s.shared->callbacks.navigation.open_symbol_chart =
      slot<void(const std::string&)>([&](const std::string& symbol) {
        // Checked inside the callback, because after the set has returned a request cleared too
        // late would look the same.
        EXPECT_FALSE(s.chart.symbol_request.get_untracked()) << "cleared before the work starts";
        opened.push_back(symbol);
      });
  in_scope([&] { install_chart_symbol_request_effect(s); });
  s.chart.symbol_request.set("AAPL");
  s.chart.symbol_request.set("AAPL");
  EXPECT_EQ(opened, (std::vector<std::string>{"AAPL", "AAPL"})) << "a new equal request runs again";

  // What the chart page was about to do is dropped; an unset pair is not written at all.
  int pair_writes = 0;
  // This effect counts the writes to the pending pair: its own first run makes the count 1, and
  // any write by the request effect would raise it.
  in_scope([&] {
    reactive::create_effect([&, pair = s.chart.pending_pair] {
      (void)pair.get();
      ++pair_writes;
    });
  });
  s.chart.pending_pane.set(core::Pane{});
  // Only the pane is pending here. It is dropped, while the pair, already empty, must not be
  // written, so the count stays at 1.
  s.chart.symbol_request.set("MSFT");
  EXPECT_FALSE(s.chart.pending_pane.get_untracked());
  EXPECT_EQ(pair_writes, 1);
  s.chart.pending_pair.set(std::pair<std::string, std::string>{"AAPL", "SPY"});
  s.chart.pending_pane.set(core::Pane{});
  s.chart.symbol_request.set("NVDA");
  EXPECT_FALSE(s.chart.pending_pair.get_untracked());
  EXPECT_FALSE(s.chart.pending_pane.get_untracked());
  EXPECT_EQ(opened.back(), "NVDA");
}

TEST_F(NavFixture, ASeveralSymbolRequestOpensOneNewWorkspaceOnTheChartPage) {
  // The workspaces opened so far, in the order of the list.
  auto opened = [&] {
    // Looks up every listed id with at(), which throws if the list names a workspace that was
    // never stored, so the two are checked against each other on each call.
    std::vector<core::ChartWorkspace> out;
    for (const auto& summary : s.chart.workspace_list.get_untracked())
      out.push_back(s.chart.workspaces.get_untracked().at(summary.id));
    return out;
  };
  // Replaces the whole configuration with one user layer; settings from an earlier call do not
  // carry over.
  auto config = [&](std::string_view toml) {
    core::config::LayeredConfig layers;
    layers.user = *core::config::parse_toml(toml);
    s.prefs.config.set(layers);
  };
  config("[charts.defaults]\nmulti_symbol = \"candles\"\n");
  in_scope([&] { install_chart_symbols_request_effect(s); });

  // A request that is present but holds no symbols differs from no request: it is still consumed,
  // but opens nothing.
  s.chart.symbols_request.set(std::vector<std::string>{});
  EXPECT_FALSE(s.chart.symbols_request.get_untracked());
  EXPECT_TRUE(opened().empty()) << "an empty list is dropped";

  s.chart.symbols_request.set(std::vector<std::string>{"AAPL", "MSFT"});
  EXPECT_FALSE(s.chart.symbols_request.get_untracked()) << "consumed";
  const auto first = opened();
  ASSERT_EQ(first.size(), 1u);
  const core::ChartWorkspace& ws = first[0];
  EXPECT_EQ(ws.id.str().rfind("ws-", 0), 0u) << ws.id.str();
  EXPECT_EQ(ws.name, "AAPL, MSFT");
  ASSERT_EQ(ws.panes.size(), 1u);
  EXPECT_EQ(ws.panes[0].symbols, (std::vector<core::PaneSubject>{{core::PaneSubject::Kind::Ticker, "AAPL"},
                                                                 {core::PaneSubject::Kind::Ticker, "MSFT"}}));
  EXPECT_EQ(ws.panes[0].chart_type.kind, core::ChartType::Kind::Line) << "several series draw no candles";
  EXPECT_EQ(ws.time_range.kind, core::TimeRange::Kind::All);
  ASSERT_EQ(s.chart.workspace_list.get_untracked().size(), 1u);
  EXPECT_EQ(s.chart.workspace_list.get_untracked()[0].id, ws.id);
  EXPECT_EQ(s.chart.workspace_list.get_untracked()[0].name, ws.name);
  EXPECT_EQ(s.chart.workspaces.get_untracked().at(ws.id), ws);
  EXPECT_EQ(s.chart.current_workspace.get_untracked(), ws.id);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);

  // Already on the chart page: the page is not told to show again.
  int view_writes = 0;
  in_scope([&] {
    reactive::create_effect([&, view = s.nav.current_view] {
      (void)view.get();
      ++view_writes;
    });
  });
  // Changed after the effect was installed, so the next requests show that the settings are read
  // for each request and not kept from the installation.
  config(
      "[charts]\ndefault_range = \"1M\"\n[charts.defaults]\nmulti_symbol = \"log_line\"\n"
      "single_symbol_short_range = \"bar\"\n");
  s.chart.symbols_request.set(std::vector<std::string>{"AAPL", "MSFT"});
  // One symbol takes the single-symbol setting, and the 1M default range selects its short-range
  // variant, hence Bar, while the two-symbol request before it gets LogLine.
  s.chart.symbols_request.set(std::vector<std::string>{"NVDA"});
  const auto told = opened();
  ASSERT_EQ(told.size(), 3u) << "an equal request runs again";
  EXPECT_EQ(told[1].panes[0].chart_type.kind, core::ChartType::Kind::LogLine);
  EXPECT_EQ(told[2].panes[0].chart_type.kind, core::ChartType::Kind::Bar) << "one month is a short range";
  EXPECT_EQ(told[2].time_range.kind, core::TimeRange::Kind::Month1);
  EXPECT_NE(told[1].id, told[0].id);
  EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), 3u);
  EXPECT_EQ(s.chart.current_workspace.get_untracked(), told[2].id);
  EXPECT_EQ(view_writes, 1) << "only the effect's first run";
}

// Flow values 1, 2 and 3 refuse the request, 0 and 4 let it through. The final count of 2 also
// shows that the three refused requests were not kept and replayed once the flow allowed a start.
TEST_F(NavFixture, AnInstallRequestStartsTheUpdateOnlyWhenTheFlowIsIdle) {
  int started = 0;
  s.shared->callbacks.self_update.start_self_update = slot<void()>([&] { ++started; });
  in_scope([&] { install_update_install_effect(s); });
  EXPECT_EQ(started, 0) << "installing asks for nothing";
  for (uint8_t flow : {1, 2, 3}) {
    s.status.update_flow_state.set(flow);
    s.update_install_request.notify();
  }
  EXPECT_EQ(started, 0);
  for (uint8_t flow : {0, 4}) {
    s.status.update_flow_state.set(flow);
    s.update_install_request.notify();
  }
  EXPECT_EQ(started, 2);
}

TEST_F(NavFixture, GuardsResetPageStateWhenItsPageOrSubjectGoes) {
  in_scope([&] {
    install_chart_side_panel_guard(s.nav, s.chart);
    install_tag_page_guard(s.nav, s.subject);
  });
  go({View::Chart});
  s.chart.side_panel.set(0);
  go({View::Holdings});
  EXPECT_EQ(s.chart.side_panel.get_untracked(), state::kChartSidePanelClosed);
  go({View::Chart});
  EXPECT_EQ(s.chart.side_panel.get_untracked(), state::kChartSidePanelClosed) << "shown closed on return";

  core::Tag tag;
  tag.id = core::TagId("tag-1");
  s.subject.tags.set({tag});
  // Runs once with a previous page and once without: the first falls back to Holdings, the second
  // to Overview.
  for (std::optional<View> before : {std::optional<View>(View::Holdings), std::optional<View>()}) {
    s.nav.previous_view.set(before);
    s.subject.selected_tag.set(tag.id);
    go({View::Tag});
    // Writing the list again with the tag still in it must not leave the page; only its absence
    // does.
    s.subject.tags.set({tag});
    EXPECT_EQ(s.nav.current_view.get_untracked(), View::Tag) << "the tag still exists";
    s.subject.tags.set({});
    EXPECT_EQ(s.nav.current_view.get_untracked(), before.value_or(View::Overview));
    EXPECT_FALSE(s.subject.selected_tag.get_untracked());
    // Puts the tag back so that the next round can select one that exists.
    s.subject.tags.set({tag});
  }
}

// A list without a starred holdings view does not use up the single recall. In the second list c1
// is starred but belongs to the charts, so v1 is taken, ahead of v2 which comes later.
TEST_F(NavFixture, TheStarredHoldingsViewIsRecalledOnceWhenItAppears) {
  // The saved views arrive before the window's services: the recall needs no callback.
  in_scope([&] { holdings::install_saved_view_recall_effect(s.prefs, s.holdings); });
  s.holdings.saved_views.set({{"v1", "holdings", false, ""}});
  EXPECT_EQ(s.holdings.active_saved_view.get_untracked(), std::nullopt) << "none starred yet";
  s.holdings.saved_views.set(
      {{"c1", "charts", true, ""}, {"v1", "holdings", true, ""}, {"v2", "holdings", true, ""}});
  EXPECT_EQ(s.holdings.active_saved_view.get_untracked(), "v1");
  // Clearing the active view by hand must last: a later list with a starred view does not bring
  // one back.
  s.holdings.active_saved_view.set(std::nullopt);
  s.holdings.saved_views.set({{"v2", "holdings", true, ""}});
  EXPECT_EQ(s.holdings.active_saved_view.get_untracked(), std::nullopt) << "recalled once only";
}

}  // namespace
}  // namespace vek::app::window
