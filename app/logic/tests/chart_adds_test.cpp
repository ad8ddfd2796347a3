/*
 * Drives add_to_chart and open_in_new_workspace against an in-memory app state and checks the
 * workspace that results: its panes, name, chart type and range, and the view shown. A test seeds
 * the state through config() and workspace(), makes the call, then reads the outcome back through
 * current(). The save callback is replaced by one that records into `saved`, so a test can also
 * tell whether a change was handed over for storing, and in what form.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/charts/chart_adds.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::startup {
namespace {

using Kind = core::ChartType::Kind;
using Subject = core::PaneSubject;

Subject ticker(const std::string& t) { return {Subject::Kind::Ticker, t}; }

struct ChartAddsFixture : ::testing::Test {
  void SetUp() override {
    // Set before the state is created, so a config directory taken from this variable lies in the
    // temporary home.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The callback captures the fixture and stores a copy of each workspace, so later edits to the
    // state do not alter what was recorded.
    s.shared->callbacks.jobs.workspaces.save_workspace =
        std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
            [this](const core::ChartWorkspace& ws) { saved.push_back(ws); });
  }
  void TearDown() override { scope.dispose(); }
  void config(std::string_view toml) {
    // Each call replaces all layers with a single user layer, so settings from an earlier call do
    // not carry over. The text must parse, as the result is dereferenced directly.
    core::config::LayeredConfig layers;
    layers.user = *core::config::parse_toml(toml);
    s.prefs.config.set(layers);
  }
  core::ChartWorkspace current() const {
    // Needs a current workspace whose id is in the map: the optional is dereferenced, and at()
    // throws on an unknown id.
    return s.chart.workspaces.get_untracked().at(*s.chart.current_workspace.get_untracked());
  }
  // One workspace of `panes`, shown, pane `selected` selected.
  void workspace(std::vector<core::Pane> panes, core::TimeRange range, size_t selected = 0) {
    // The id is the same on every call and the signals are set, not merged, so a call discards
    // whatever workspaces were there. The map, list, current id and selection must agree on that
    // id. "Mine" is marked auto-named though it matches no ticker, which makes a rename, or the
    // lack of one, visible.
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("ws-1");
    ws.name = "Mine";
    ws.auto_named = true;
    ws.time_range = range;
    ws.panes = std::move(panes);
    s.chart.workspaces.set({{ws.id, ws}});
    s.chart.workspace_list.set({{ws.id, ws.name, {}}});
    s.chart.current_workspace.set(ws.id);
    s.chart.pane_selections.set({{ws.id, state::single_pane(selected)}});
  }
  core::Pane pane(std::vector<Subject> subjects, Kind kind) {
    core::Pane p;
    p.symbols = std::move(subjects);
    p.chart_type = core::ChartType{kind};
    return p;
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::vector<core::ChartWorkspace> saved;
};

TEST_F(ChartAddsFixture, WithoutAWorkspaceOneIsMadeAndNamedAfterItsFirstTicker) {
  chart::add_to_chart(s, ticker("AAPL"));
  const core::ChartWorkspace ws = current();
  EXPECT_EQ(ws.name, "AAPL");
  EXPECT_TRUE(ws.auto_named);
  ASSERT_EQ(ws.panes.size(), 1u);
  EXPECT_EQ(ws.panes[0].symbols, std::vector<Subject>{ticker("AAPL")});
  EXPECT_EQ(ws.panes[0].chart_type.kind, Kind::Area) << "All has no length: the long-range type";
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);
  ASSERT_EQ(s.chart.workspace_list.get_untracked().size(), 1u);
  EXPECT_EQ(s.chart.workspace_list.get_untracked()[0].name, "AAPL");
  ASSERT_EQ(saved.size(), 1u);
  // The saved copy equals the final state, so saving comes after the name and chart type are
  // settled.
  EXPECT_EQ(saved[0], ws);

  // The same ticker again: one subject, the type as it was, nothing saved.
  s.chart.workspaces.update([&](auto& map) { map.begin()->second.panes[0].chart_type = {Kind::Bar}; });
  // Bar was written straight into the signal, which saves nothing itself. It differs from the Area
  // chosen earlier, so a type picked anew for the repeated ticker would show.
  chart::add_to_chart(s, ticker("AAPL"));
  EXPECT_EQ(current().panes[0].symbols.size(), 1u);
  EXPECT_EQ(current().panes[0].chart_type.kind, Kind::Bar);
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(ChartAddsFixture, FurtherSubjectsMoveThePaneToALineType) {
  struct Case {
    std::string name;
    std::string toml;
    Kind before;
    Kind after;
  };
  const std::vector<Case> cases = {
      {"candles take the several-series default", "", Kind::Candlestick, Kind::Line},
      {"a several-series type that is not a line gives Line", "[charts.defaults]\nmulti_symbol = \"bar\"\n",
       Kind::Candlestick, Kind::Line},
      {"log line asked for", "[charts.defaults]\nmulti_symbol = \"log_line\"\n", Kind::Ohlc, Kind::LogLine},
      {"a log line pane stays", "[charts.defaults]\nmulti_symbol = \"line\"\n", Kind::LogLine, Kind::LogLine},
  };
  // workspace() resets the pane on each pass, so MSFT is always the second subject beside AAPL and
  // the type starts from `before`.
  for (const Case& c : cases) {
    config(c.toml);
    workspace({pane({ticker("AAPL")}, c.before)}, core::TimeRange{core::TimeRange::Kind::Year1});
    chart::add_to_chart(s, ticker("MSFT"));
    EXPECT_EQ(current().panes[0].chart_type.kind, c.after) << c.name;
    EXPECT_EQ(current().name, "AAPL, MSFT") << c.name;
  }
}

TEST_F(ChartAddsFixture, PaneOneNeverRenamesAndTheRangeChoosesTheFirstType) {
  // The second pane is selected and empty, so NVDA is its first subject. The type comes from the
  // range, replacing Line with Candlestick, and the name stays "Mine" although auto_named is set,
  // because the pane at index 0 did not change.
  workspace({pane({ticker("AAPL")}, Kind::Line), pane({}, Kind::Line)},
            core::TimeRange{core::TimeRange::Kind::Day1}, 1);
  chart::add_to_chart(s, ticker("NVDA"));
  EXPECT_EQ(current().name, "Mine");
  EXPECT_EQ(current().panes[1].symbols, std::vector<Subject>{ticker("NVDA")});
  EXPECT_EQ(current().panes[1].chart_type.kind, Kind::Candlestick) << "one day is a short range";

  // A selection past the last pane is clamped to it; the portfolio matches by kind.
  workspace({pane({{Subject::Kind::Portfolio, {}}}, Kind::Area)}, core::TimeRange{core::TimeRange::Kind::All},
            4);
  // Index 4 with one pane becomes 0. The stored subject has empty text and this one "anything",
  // yet they count as the same portfolio and no second entry appears.
  chart::add_to_chart(s, {Subject::Kind::Portfolio, "anything"});
  EXPECT_EQ(current().panes[0].symbols.size(), 1u);
}

TEST_F(ChartAddsFixture, ANewWorkspaceOpensOnTheDefaultRange) {
  // The default differs from the Year1 of the workspace on show, so Month1 below can only come
  // from the config, not from a copy of the current range.
  config("[charts]\ndefault_range = \"1M\"\n");
  workspace({pane({ticker("AAPL")}, Kind::Line)}, core::TimeRange{core::TimeRange::Kind::Year1});
  chart::open_in_new_workspace(s, ticker("TSLA"));
  const core::ChartWorkspace ws = current();
  EXPECT_NE(ws.id, core::WorkspaceId("ws-1"));
  EXPECT_EQ(ws.name, "TSLA");
  EXPECT_EQ(ws.time_range.kind, core::TimeRange::Kind::Month1);
  EXPECT_EQ(ws.panes.at(0).chart_type.kind, Kind::Candlestick);
  EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), 2u);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);
  // Only the new workspace is saved; the one already there stays in the list without being written
  // again.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].id, ws.id);
}

}  // namespace
}  // namespace vek::app::startup
