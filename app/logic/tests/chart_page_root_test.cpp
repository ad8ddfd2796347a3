#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/empty_state.h"
#include "app/logic/kit/components/tabs.h"
#include "app/logic/pages/chart/pane_splitter.h"
#include "app/logic/pages/chart/shell/page_root.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/tests/chart_workspace_fixture.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "core/keymap/keymap.h"

namespace vek::app {
namespace {

namespace cs = chart_shell;
namespace ps = pane_splitter;
using core::LayoutPreset;
using core::TimeRange;

TEST(ChartPageRoot, BreakpointsAreStrictAndTheFirstWidthIsWide) {
  const double unmeasured = std::numeric_limits<double>::max();
  EXPECT_FALSE(cs::is_narrow(unmeasured));
  EXPECT_FALSE(cs::is_very_narrow(unmeasured));
  EXPECT_FALSE(cs::is_narrow(1100));
  EXPECT_TRUE(cs::is_narrow(1099.5));
  EXPECT_FALSE(cs::is_very_narrow(900));
  EXPECT_TRUE(cs::is_very_narrow(899.9));
}

TEST(ChartPageRoot, OnlyHiddenRailsLeaveTheTightPadding) {
  // A collapsed or floating rail still draws its stub at the edge: its side keeps the room.
  EXPECT_EQ(cs::side_padding(false), (cs::SidePadding{48, 48}));
  EXPECT_EQ(cs::side_padding(true), (cs::SidePadding{12, 12}));
  const auto style = cs::chart_column_style(cs::side_padding(false));
  EXPECT_EQ(style.padding.top, 12);
  EXPECT_EQ(style.padding.bottom, 8);
  EXPECT_EQ(style.padding.left, 48);
  EXPECT_EQ(cs::rail_container_style(true, true).display, theme::Display::None);
  EXPECT_EQ(cs::rail_container_style(false, false).z_index, 6);
  EXPECT_EQ(cs::tab_group_style(true).display, theme::Display::None);
}

TEST(ChartPageRoot, ARailRisesThenScrollsOnAShortPage) {
  struct Case {
    double page, rail;
    cs::RailPlace at;
  } cases[] = {
      {900, 500, {156, 500, false}},  // room below its usual place
      {664, 500, {156, 500, false}},  // just fits there
      {600, 500, {92, 500, false}},   // raised until it fits
      {516, 500, {8, 500, false}},    // raised to the top, whole
      {400, 500, {8, 384, true}},     // the rest scrolls
      {10, 500, {8, 0, true}},        // no room at all: nothing shown, nothing past the page
      {0, 0, {8, 0, false}},          // an empty rail
  };
  for (const Case& c : cases) {
    const cs::RailPlace at = cs::rail_place(c.page, c.rail);
    EXPECT_EQ(at, c.at) << c.page << " " << c.rail << " -> " << at.top << " " << at.height;
    EXPECT_LE(at.top + at.height, std::max(c.page - cs::kRailMargin, cs::kRailMargin));
  }
}

TEST(ChartPageRoot, RailModesKeepTheCollapseWhileNarrow) {
  EXPECT_EQ(cs::rail_mode(false, false), cs::RailMode::Expanded);
  EXPECT_EQ(cs::rail_mode(false, true), cs::RailMode::Collapsed);
  // Narrow: the stubs float, collapsed or not.
  EXPECT_EQ(cs::rail_mode(true, false), cs::RailMode::Floating);
  EXPECT_EQ(cs::rail_mode(true, true), cs::RailMode::Floating);

  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto mode = reactive::create_signal(cs::RailMode::Collapsed);
    int rebuilds = 0;
    reactive::create_effect([&] {
      (void)mode.get();
      ++rebuilds;
    });
    cs::write_rail_mode(mode, cs::RailMode::Collapsed);  // equal: nothing wakes
    EXPECT_EQ(rebuilds, 1);
    cs::write_rail_mode(mode, cs::RailMode::Floating);
    EXPECT_EQ(rebuilds, 2);
  });
  scope.dispose();
}

TEST(ChartPageRoot, TabOverflowNeedsMoreThanOnePixel) {
  EXPECT_FALSE(workspace::overflows(501, 500));
  EXPECT_TRUE(workspace::overflows(501.5, 500));
  EXPECT_FALSE(workspace::overflows(0, 0));
}

TEST(ChartPageRoot, ADragReleasedOnItsOwnTabOrLeftMovesNothing) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    components::TabSignals sig{
        reactive::create_signal(std::optional<std::string>()), reactive::create_signal(std::string()),
        reactive::create_signal(std::optional<size_t>()), reactive::create_signal(std::optional<size_t>())};
    std::vector<std::pair<size_t, size_t>> moves;
    auto on_move = [&](size_t a, size_t b) { moves.emplace_back(a, b); };
    sig.drag_from.set(1);
    sig.drag_over.set(1);
    components::finish_drag(sig, on_move);
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(sig.drag_from.get_untracked());
    sig.drag_from.set(0);
    sig.drag_over.set(2);
    components::cancel_drag(sig);
    components::finish_drag(sig, on_move);
    EXPECT_TRUE(moves.empty());
    sig.drag_from.set(0);
    sig.drag_over.set(2);
    components::finish_drag(sig, on_move);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(size_t{0}, size_t{2}));
  });
  scope.dispose();
}

TEST(ChartPageRoot, TheWorkspaceMenuMarksTheExactId) {
  using data::repo::WorkspaceSummary;
  const std::vector<WorkspaceSummary> list = {
      {core::WorkspaceId("ws-a"), "Macro", {}},
      {core::WorkspaceId("WS-A"), "Macro", {}},
      {core::WorkspaceId("ws-b"), "Semis", {}},
  };
  auto rows = cs::saved_workspace_rows(list, std::string("ws-a"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].current);
  EXPECT_FALSE(rows[1].current);  // the same letters in another case
  EXPECT_FALSE(rows[2].current);
  for (const auto& r : cs::saved_workspace_rows(list, std::nullopt)) EXPECT_FALSE(r.current);
  EXPECT_TRUE(cs::saved_workspace_rows({}, std::string("ws-a")).empty());
  EXPECT_EQ(cs::tab_items(list)[2], std::make_pair(std::string("ws-b"), std::string("Semis")));
}

// --- synchronisation --------------------------------------------------------------------------

core::ChartWorkspace two_panes(TimeRange range, std::optional<TimeRange> second_own) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-9");
  ws.time_range = range;
  ws.panes.resize(2);
  ws.panes[1].time_range = second_own;
  return ws;
}

TEST(ChartPageRoot, SynchronisationRulesAsATable) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    const TimeRange year{TimeRange::Kind::Year1};
    const TimeRange month{TimeRange::Kind::Month1};
    const std::map<core::WorkspaceId, core::ChartWorkspace> map = {
        {core::WorkspaceId("ws-9"), two_panes(year, month)}};
    auto range = reactive::create_signal(TimeRange{TimeRange::Kind::All});
    std::optional<core::WorkspaceId> last;

    // An id that is not loaded is remembered but leaves the range.
    EXPECT_TRUE(cs::restore_range_on_switch(core::WorkspaceId("gone"), last, map, range));
    EXPECT_EQ(range.get_untracked().kind, TimeRange::Kind::All);
    EXPECT_TRUE(cs::restore_range_on_switch(core::WorkspaceId("ws-9"), last, map, range));
    EXPECT_EQ(range.get_untracked().kind, TimeRange::Kind::Year1);
    // The same id again does nothing, even after the range moved.
    range.set(TimeRange{TimeRange::Kind::Month3});
    EXPECT_FALSE(cs::restore_range_on_switch(core::WorkspaceId("ws-9"), last, map, range));
    EXPECT_EQ(range.get_untracked().kind, TimeRange::Kind::Month3);

    // A workspace never visited: pane 0 alone.
    const std::map<core::WorkspaceId, state::PaneSelection> memory = {
        {core::WorkspaceId("ws-9"), state::PaneSelection{1, {0, 1}}}};
    EXPECT_EQ(cs::remembered_selection(core::WorkspaceId("ws-new"), memory), state::single_pane(0));
    EXPECT_EQ(cs::remembered_selection(std::nullopt, memory), state::single_pane(0));
    EXPECT_EQ(cs::remembered_selection(core::WorkspaceId("ws-9"), memory), (state::PaneSelection{1, {0, 1}}));

    // The selected pane's own range, else the workspace's; a primary past the panes: the
    // workspace's.
    const auto ws = std::optional(two_panes(year, month));
    EXPECT_EQ(cs::selected_range(ws, state::single_pane(1))->kind, TimeRange::Kind::Month1);
    EXPECT_EQ(cs::selected_range(ws, state::single_pane(0))->kind, TimeRange::Kind::Year1);
    EXPECT_EQ(cs::selected_range(ws, state::single_pane(7))->kind, TimeRange::Kind::Year1);
    EXPECT_FALSE(cs::selected_range(std::nullopt, state::single_pane(0)));
  });
  scope.dispose();
}

class ChartPageSync : public testing::ChartWorkspaceTest {
 protected:
  void install() {
    scope.run([&] {
      tabs = reactive::create_signal(cs::TabItems());
      memory = app.chart.pane_selections;
      cs::PageSync sync = cs::page_sync(app, ctx.page, tabs);
      sync.load_market_events = [this](const std::vector<std::string>& symbols) { asked.push_back(symbols); };
      cs::install_page_sync(sync);
      workspace::follow_current(ctx);
    });
    while (scheduler->fire()) {}
  }
  reactive::Signal<cs::TabItems> tabs;
  reactive::Signal<std::map<core::WorkspaceId, state::PaneSelection>> memory;
  std::vector<std::vector<std::string>> asked;
};

TEST_F(ChartPageSync, SwitchingAwayAndBackRestoresTheSelectionAndTheRange) {
  edit([](core::ChartWorkspace& w) {
    w.panes[1].time_range = TimeRange{TimeRange::Kind::Month6};
    w.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"},
                          {core::PaneSubject::Kind::Ticker, "MSFT"}};
    w.panes[1].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"}};
  });
  install();
  EXPECT_EQ(ctx.page.page_time_range.get_untracked().kind, TimeRange::Kind::Year1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::vector<std::string>{"AAPL", "MSFT"}));
  ASSERT_EQ(tabs.get_untracked().size(), 1u);

  // Pane 1 selected: its own range shows and the selection is kept for ws-1.
  ctx.page.selection.set(state::single_pane(1));
  EXPECT_EQ(ctx.page.page_time_range.get_untracked().kind, TimeRange::Kind::Month6);
  EXPECT_EQ(memory.get_untracked().at(core::WorkspaceId("ws-1")), state::single_pane(1));

  seed(1, "ws-2");
  while (scheduler->fire()) {}
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(0));
  EXPECT_EQ(tabs.get_untracked().size(), 2u);
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-1"));
  while (scheduler->fire()) {}
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(1));
  EXPECT_EQ(ctx.page.page_time_range.get_untracked().kind, TimeRange::Kind::Month6);
  EXPECT_EQ(asked.size(), 1u);  // the same tickers are not asked for twice

  // The events store is rebuilt whole when a note arrives while the page shows.
  app.nav.current_view.set(state::View::Chart);
  const auto before = ctx.page.events.get_untracked();
  core::UserEvent note;
  note.id = core::UserEventId("n-1");
  app.subject.notes.set({note});
  EXPECT_NE(ctx.page.events.get_untracked(), before);
}

state::TransactionRow buy(const std::string& id, const std::string& security, int day) {
  state::TransactionRow r;
  r.id = id;
  r.account_id = "acct-1";
  r.security_id = security;
  r.kind = core::TransactionKind::Buy;
  r.trade_date = core::Date{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(day)};
  r.quantity = core::Decimal::parse("2").value();
  r.amount = core::Decimal::parse("200").value();
  r.price = core::Decimal::parse("100").value();
  return r;
}

std::vector<events_store::EventMarker> markers_of(const events_store::SharedEventsStore& store,
                                                  const std::string& security) {
  if (!store) return {};
  return events_store::markers_for_subjects(*store, {{events_store::kSecurityKey, security}});
}

// The store is built away from the window's thread: until a build lands the page holds none
// (no markers, never stale ones from nothing), the one that lands holds what a build at once
// makes, and of builds asked for while one runs only the newest lands.
TEST_F(ChartPageSync, TheEventsStoreLandsFromTheWorkersAsABuildAtOnceMakesIt) {
  app.portfolio.transaction_rows.set(state::TransactionRows({buy("t1", "AAPL", 4), buy("t2", "MSFT", 5)}));
  std::vector<state::OffThreadWork> queued;
  const performance::Runner queue = [&](state::OffThreadWork work) { queued.push_back(std::move(work)); };
  scope.run([&] {
    tabs = reactive::create_signal(cs::TabItems());
    cs::PageSync sync = cs::page_sync(app, ctx.page, tabs);
    sync.run_build = [&, queue](const std::shared_ptr<performance::DerivationRuns>& runs,
                                state::OffThreadWork work) {
      performance::submit_derivation(app, queue, runs, std::move(work));
    };
    cs::install_page_sync(sync);
  });
  const auto run_next = [&] {
    state::OffThreadWork work = std::move(queued.front());
    queued.erase(queued.begin());
    if (std::function<void()> apply = work()) apply();
  };
  app.nav.current_view.set(state::View::Chart);
  EXPECT_FALSE(ctx.page.events.get_untracked()) << "nothing before the build lands";
  ASSERT_EQ(queued.size(), 1u);

  // Two changes while the first build runs: one build waits, for the newest rows.
  app.portfolio.transaction_rows.set(state::TransactionRows({buy("t1", "AAPL", 4)}));
  const std::vector<state::TransactionRow> newest = {buy("t1", "AAPL", 4), buy("t3", "AAPL", 6)};
  app.portfolio.transaction_rows.set(state::TransactionRows(newest));
  ASSERT_EQ(queued.size(), 1u) << "one build at a time";
  run_next();
  EXPECT_FALSE(ctx.page.events.get_untracked()) << "an answer a newer build replaced is dropped";
  ASSERT_EQ(queued.size(), 1u);
  run_next();
  const events_store::SharedEventsStore landed = ctx.page.events.get_untracked();
  ASSERT_TRUE(landed);

  events_store::StoreInputs in;
  const std::vector<core::UserEvent> notes = app.subject.notes.get_untracked();
  const std::vector<core::Security> securities = app.portfolio.securities.get_untracked();
  in.transactions = &newest;
  in.notes = &notes;
  in.securities = &securities;
  in.symbol_tags = app.subject.symbol_tags.get_untracked();
  in.tags = app.subject.tag_colors.get_untracked();
  const auto at_once = std::make_shared<const events_store::EventsStore>(events_store::build(in));
  const auto shown = markers_of(landed, "AAPL");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(events_store::events_fingerprint(shown),
            events_store::events_fingerprint(markers_of(at_once, "AAPL")));
  EXPECT_TRUE(markers_of(landed, "MSFT").empty()) << "the replaced rows' trade is gone";
}

// The window's pane keys write the kept selection, not the page's: the page follows it, and
// the pane it makes primary brings its own range.
TEST_F(ChartPageSync, ASelectionKeptFromOutsideIsWhatThePageShows) {
  edit([](core::ChartWorkspace& w) { w.panes[1].time_range = TimeRange{TimeRange::Kind::Month6}; });
  install();
  ASSERT_EQ(ctx.page.selection.get_untracked(), state::single_pane(0));
  const auto keep = [&](const char* id, state::PaneSelection selection) {
    memory.update([&](auto& m) { m.insert_or_assign(core::WorkspaceId(id), selection); });
    while (scheduler->fire()) {}
  };
  keep("ws-1", state::PaneSelection{0, {0, 1}});
  EXPECT_EQ(ctx.page.selection.get_untracked(), (state::PaneSelection{0, {0, 1}}));
  keep("ws-1", state::single_pane(1));
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(1));
  EXPECT_EQ(ctx.page.page_time_range.get_untracked().kind, TimeRange::Kind::Month6);
  // Another workspace's entry leaves the shown one alone.
  keep("ws-9", state::single_pane(0));
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(1));
}

size_t marker_count(const events_store::EventsStore& store) {
  size_t n = store.portfolio.size();
  for (const auto& [id, list] : store.per_security) n += list.size();
  for (const auto& [id, list] : store.per_tag) n += list.size();
  return n;
}

// Another page's switches (one tag's page to the next) leave the chart's events alone;
// what arrived meanwhile is built once, when the chart page next shows.
TEST_F(ChartPageSync, TheEventsWaitWhileAnotherPageShowsAndAreBuiltWhenTheChartShows) {
  install();
  const auto built = ctx.page.events.get_untracked();
  ASSERT_TRUE(built);  // built with the page, shown or ahead
  const size_t at_install = marker_count(*built);

  app.nav.current_view.set(state::View::Tag);
  app.subject.selected_tag.set(core::TagId("tag-1"));
  app.nav.current_view.set(state::View::Tag);
  app.subject.symbol_tags.set(app.subject.symbol_tags.get_untracked());
  core::UserEvent note;
  note.id = core::UserEventId("n-1");
  app.subject.notes.set({note});
  EXPECT_EQ(ctx.page.events.get_untracked(), built);

  app.nav.current_view.set(state::View::Chart);
  const auto shown = ctx.page.events.get_untracked();
  ASSERT_TRUE(shown);
  EXPECT_NE(shown, built);
  EXPECT_EQ(marker_count(*shown), at_install + 1);

  // Away and back with nothing new: the same store, so the same events.
  app.nav.current_view.set(state::View::Tag);
  app.nav.current_view.set(state::View::Chart);
  EXPECT_EQ(ctx.page.events.get_untracked(), shown);

  // While the page shows an arrival is built at once.
  app.subject.notes.set({});
  ASSERT_NE(ctx.page.events.get_untracked(), shown);
  EXPECT_EQ(marker_count(*ctx.page.events.get_untracked()), at_install);
}

TEST_F(ChartPageSync, AChangeMadeRightAfterASwitchIsWhatTheSwitchShows) {
  install();
  seed(1, "ws-2");  // the switch: its copy lands 1 ms later
  edit([](core::ChartWorkspace& w) { w.layout = LayoutPreset::TwoHorizontal; }, "ws-2");
  while (scheduler->fire()) {}
  ASSERT_TRUE(ctx.page.workspace.get_untracked());
  EXPECT_EQ(ctx.page.workspace.get_untracked()->id.str(), "ws-2");
  EXPECT_EQ(ctx.page.workspace.get_untracked()->layout, LayoutPreset::TwoHorizontal);
}

TEST_F(ChartPageSync, APendingPaneJoinsTheShownWorkspaceAndGrowsTheLayout) {
  seed(1, "ws-3");
  core::Pane extra;
  extra.symbols = {{core::PaneSubject::Kind::Ticker, "NVDA"}};
  app.chart.pending_pane.set(extra);
  cs::take_pending_requests(app, *clock);
  const core::ChartWorkspace w = ws("ws-3");
  ASSERT_EQ(w.panes.size(), 2u);
  EXPECT_EQ(w.layout, LayoutPreset::TwoHorizontal);
  EXPECT_EQ(w.panes[1].layout, core::placements(LayoutPreset::TwoHorizontal)[1]);
  EXPECT_FALSE(app.chart.pending_pane.get_untracked());

  // A pair opens a workspace of its own comparing the two.
  app.chart.pending_pair.set(std::make_pair(std::string("AAPL"), std::string("MSFT")));
  cs::take_pending_requests(app, *clock);
  EXPECT_FALSE(app.chart.pending_pair.get_untracked());
  const auto id = app.chart.current_workspace.get_untracked();
  ASSERT_TRUE(id);
  EXPECT_NE(id->str(), "ws-3");
  const auto opened = app.chart.workspaces.get_untracked().at(*id);
  ASSERT_EQ(opened.panes.size(), 1u);
  EXPECT_EQ(opened.panes[0].symbols.size(), 2u);
}

// --- the multi-pane host and its dividers ---------------------------------------------------

std::optional<core::ChartWorkspace> with_splits(core::LayoutSplits splits) {
  core::ChartWorkspace ws;
  ws.splits = splits;
  return ws;
}

TEST(ChartPaneHost, RatiosFollowTheStoredSplitsWithinBounds) {
  using A = std::array<float, 3>;
  EXPECT_EQ(ps::ratio_targets(with_splits({0.05f, 0.95f, std::nullopt})), (A{0.1f, 0.9f, 0.5f}));
  EXPECT_EQ(ps::ratio_targets(with_splits({})), (A{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(ps::ratio_targets(std::nullopt), (A{0.5f, 0.5f, 0.5f}));

  // A commit clamps and sets only its own field; without a workspace the others stay absent.
  const auto c =
      ps::committed_splits(with_splits({0.3f, std::nullopt, 0.7f}), ps::SplitField::Vertical, 0.95f);
  EXPECT_EQ(c, (core::LayoutSplits{0.9f, std::nullopt, 0.7f}));
  EXPECT_EQ(ps::committed_splits(std::nullopt, ps::SplitField::Horizontal, 0.4f),
            (core::LayoutSplits{std::nullopt, 0.4f, std::nullopt}));

  auto scope = reactive::Scope::root().child();
  scope.run([] {
    std::array<reactive::Signal<float>, 3> r = {reactive::create_signal(0.5f), reactive::create_signal(0.5f),
                                                reactive::create_signal(0.5f)};
    int writes = 0;
    reactive::create_effect([&] {
      (void)r[0].get();
      ++writes;
    });
    std::optional<std::array<float, 3>> last;
    ps::sync_ratios(with_splits({}), r, last);  // the first run: already in the middle
    EXPECT_EQ(writes, 1);
    r[0].set(0.4f);  // a drag under way
    // The same splits again (the workspace rewritten): the dragged ratio stays.
    ps::sync_ratios(with_splits({}), r, last);
    EXPECT_FLOAT_EQ(r[0].get_untracked(), 0.4f);
    // Stored within an epsilon of what the drag left: the live ratio is not touched.
    ps::sync_ratios(with_splits({0.4f + 5e-8f, std::nullopt, std::nullopt}), r, last);
    EXPECT_EQ(writes, 2);
    ps::sync_ratios(with_splits({0.6f, std::nullopt, std::nullopt}), r, last);
    EXPECT_EQ(writes, 3);
    EXPECT_FLOAT_EQ(r[0].get_untracked(), 0.6f);
    // A rebuilt host starts from the stored splits.
    std::optional<std::array<float, 3>> fresh;
    r[1].set(0.2f);
    ps::sync_ratios(with_splits({0.6f, std::nullopt, std::nullopt}), r, fresh);
    EXPECT_FLOAT_EQ(r[1].get_untracked(), 0.5f);
  });
  scope.dispose();
}

TEST(ChartPaneHost, SlotsFillFromTheEnd) {
  using O = std::vector<std::optional<size_t>>;
  EXPECT_EQ(ps::slot_panes(LayoutPreset::TwoHorizontal, 1), (O{std::nullopt, 0}));
  EXPECT_EQ(ps::slot_panes(LayoutPreset::Three, 3), (O{0, 1, 2}));
  EXPECT_EQ(ps::slot_panes(LayoutPreset::TwoByTwo, 4), (O{0, 1, 2, 3}));
  EXPECT_EQ(ps::slot_panes(LayoutPreset::TwoByTwo, 2), (O{std::nullopt, std::nullopt, 0, 1}));
  EXPECT_EQ(ps::slot_panes(LayoutPreset::Single, 3), (O{0}));
}

TEST(ChartPaneHost, PaneSizesAndTheirMinimums) {
  EXPECT_DOUBLE_EQ(ps::first_pane_extent(1000, 0.3f, 220), 1000 * static_cast<double>(0.3f));
  EXPECT_DOUBLE_EQ(ps::second_pane_extent(1000, 0.5f, 220), 496);
  // 300 px at 0.5: both minimums, overflowing, and the live range falls back.
  EXPECT_DOUBLE_EQ(ps::first_pane_extent(300, 0.5f, 220), 220);
  EXPECT_DOUBLE_EQ(ps::second_pane_extent(300, 0.5f, 220), 220);
  EXPECT_EQ(ps::ratio_bounds(220, 300), (ps::RatioBounds{0.1f, 0.9f}));
  // Before the first layout every pane sits at its minimum.
  EXPECT_DOUBLE_EQ(ps::first_pane_extent(0, 0.5f, 140), 140);
  const auto w = ps::pane_width_style(300);
  EXPECT_EQ(w.width, theme::Length::px(300));
  EXPECT_EQ(w.height, theme::Length::percent(100));
  EXPECT_EQ(w.flex_shrink, 0);
}

TEST(ChartPaneSplitter, BoundsDragCommitAndColours) {
  const ps::RatioBounds wide = ps::ratio_bounds(220, 1000);
  EXPECT_NEAR(wide.lower, 0.22f, 1e-6);
  EXPECT_NEAR(wide.upper, 0.78f, 1e-6);
  EXPECT_EQ(ps::ratio_bounds(220, 400), (ps::RatioBounds{0.1f, 0.9f}));  // 0.55 > 0.45
  EXPECT_EQ(ps::ratio_bounds(0, 1000), (ps::RatioBounds{0.1f, 0.9f}));

  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto extent = reactive::create_signal(1000.0);
    auto ratio = reactive::create_signal(0.5f);
    std::vector<float> commits;
    ps::Splitter s = ps::make_splitter(extent, ratio, 220, false, [&](float x) { commits.push_back(x); });
    EXPECT_EQ(ps::splitter_token(s), core::theme::ThemeToken::BorderSubtle);
    ps::splitter_move(s, 2);
    EXPECT_EQ(ps::splitter_token(s), core::theme::ThemeToken::BorderFocus);  // hovered

    // Press and release without a move: one commit of the unchanged ratio.
    ps::splitter_press(s, 2);
    ps::splitter_release(s);
    EXPECT_EQ(commits, (std::vector<float>{0.5f}));
    ps::splitter_release(s);  // no second commit without a press
    EXPECT_EQ(commits.size(), 1u);

    // Past the end: held at the upper bound; moving back moves again.
    ps::splitter_press(s, 2);
    ps::splitter_move(s, 2 + 900);
    EXPECT_NEAR(ratio.get_untracked(), 0.78f, 1e-6);
    ps::splitter_leave(s);  // a leave during a drag changes nothing
    EXPECT_EQ(ps::splitter_token(s), core::theme::ThemeToken::BorderFocus);
    ps::splitter_move(s, 2 - 100);
    EXPECT_NEAR(ratio.get_untracked(), 0.68f, 1e-6);
    // A move within an epsilon of the press writes nothing.
    const float held = ratio.get_untracked();
    ps::splitter_move(s, 2 + 1e-5);
    EXPECT_EQ(ratio.get_untracked(), held);
    ps::splitter_release(s);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_NEAR(commits[1], 0.68f, 1e-6);
    EXPECT_EQ(ps::splitter_token(s), core::theme::ThemeToken::BorderFocus);  // until it leaves
    ps::splitter_leave(s);
    EXPECT_EQ(ps::splitter_token(s), core::theme::ThemeToken::BorderSubtle);

    // A container of a pixel or less leaves the ratio alone.
    extent.set(1.0);
    ps::splitter_press(s, 0);
    ps::splitter_move(s, 50);
    EXPECT_EQ(ratio.get_untracked(), held);
  });
  scope.dispose();
}

// --- the empty-state panel ---------------------------------------------------------------------

TEST(ChartEmptyState, TheHintFollowsTheKeymap) {
  using core::keymap::KeymapAction;
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto keymap = reactive::create_signal(std::make_shared<const core::keymap::Keymap>());
    components::EmptyStateAction action{"Add symbol", nullptr,
                                        KeymapAction::plain(KeymapAction::Kind::ChartAddSymbol), keymap};
    EXPECT_FALSE(components::empty_state_hint(action));
    EXPECT_EQ(components::empty_state_hint_style(false).display, theme::Display::None);
    auto bound = std::make_shared<core::keymap::Keymap>();
    core::keymap::KeyChord chord{core::keymap::Key::character(U'a')};
    chord.ctrl = true;
    bound->bindings.push_back({{chord}, core::keymap::KeyContext::global(), *action.shortcut});
    keymap.set(bound);
    const auto hint = components::empty_state_hint(action);
    ASSERT_TRUE(hint);
    EXPECT_NE(hint->find('A'), std::string::npos) << *hint;
    components::EmptyStateAction plain{"Open", nullptr};
    EXPECT_FALSE(components::empty_state_hint(plain));
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app
