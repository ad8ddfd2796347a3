/*
 * The tests here run the chart page's workspace actions against the page context and check what
 * ends up in its signals, its workspaces and the recorded saves. The usual pattern is that edit,
 * seed or put prepares a workspace, an action runs, and the test reads back panes, history or
 * records. Preparing state that way records nothing, so a record found afterwards comes from the
 * action, and an empty list means the action saved nothing. The last two tests reach the same
 * actions through the command slots and the page callbacks. Steps within a test build on each
 * other, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/tests/chart_workspace_fixture.h"
#include "core/config/readers.h"

namespace vek::app {
namespace {
namespace chart_workspace_actions_test {

using testing::ChartWorkspaceTest;
using testing::day;
using testing::did;
using testing::SaveRecord;
using Hook = SaveRecord::Hook;
using core::ChartType;
using Kind = core::ChartType::Kind;
using P = core::LayoutPreset;

// The result keeps the order of the list, so a comparison checks the order of the drawings as well
// as their presence. The delete test needs this to see that undo puts d-1 back in front of d-l.
std::vector<std::string> ids_of(const std::vector<core::Drawing>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.id.str());
  return out;
}

class WorkspaceActions : public ChartWorkspaceTest {
 protected:
  // Writes straight into the page signal and replaces whatever was selected in that pane. The ids
  // are not checked against the pane's drawings, and the workspace defaults to ws-1 even when
  // another one is current.
  void select_drawings(size_t pane, std::set<core::DrawingId> ids, const std::string& ws_id = "ws-1") {
    ctx.page.selected_drawings.update([&](auto& sel) {
      sel[{core::WorkspaceId(ws_id), pane}] = std::move(ids);
    });
  }
  // The point is filed under ws-1 whichever workspace is current. The price is passed as text so
  // that it becomes an exact decimal, which the equality checks on pasted prices depend on.
  void paste_point(size_t pane, core::Instant t, const char* price) {
    ctx.page.paste_points.update([&](auto& map) {
      map[{core::WorkspaceId("ws-1"), pane}] = state::ChartPoint{t, core::dec(price)};
    });
  }
  // Returns a copy, so a test must call this again after each action to see the new stacks. A pane
  // with no entry gives an empty history, which looks the same as an entry whose stacks are both
  // empty.
  state::DrawingHistory history(size_t pane, const std::string& ws_id = "ws-1") {
    const auto map = ctx.page.drawing_history.get_untracked();
    auto it = map.find({core::WorkspaceId(ws_id), pane});
    return it == map.end() ? state::DrawingHistory{} : it->second;
  }
  std::vector<std::string> tab_ids() {
    std::vector<std::string> out;
    for (const auto& r : ctx.page.workspace_list.get_untracked()) out.push_back(r.id.str());
    return out;
  }
  // With no current workspace this gives the text of a default id instead of failing, so a
  // comparison with a real id simply does not match.
  std::string current() {
    return ctx.page.current_workspace_id.get_untracked().value_or(core::WorkspaceId()).str();
  }
  // Adds one workspace with a single pane per id, in the order given, behind the tabs already
  // listed. It leaves the current workspace alone, which the test of following the current
  // workspace depends on when it expects ws-1 first.
  void seed_tabs(const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
      core::ChartWorkspace w;
      w.id = core::WorkspaceId(id);
      w.panes.resize(1);
      put(w);
    }
  }
};

// Drawing history and clipboard.

TEST_F(WorkspaceActions, HistoryKeepsTheLastHundredListsAndEmptiesRedoOnAnEdit) {
  // Each commit pushes the list it replaces. The 101 commits therefore push the empty list and
  // then d-0 to d-99, while d-100 stays on the pane. That is one entry over the limit of 100, so
  // the oldest is dropped and d-0 moves to the front.
  for (int i = 0; i < 101; ++i)
    workspace::commit_pane_drawings(ctx, 0, {testing::horizontal("d-" + std::to_string(i), "1")});
  auto h = history(0);
  ASSERT_EQ(h.undo.size(), 100u);
  EXPECT_TRUE(h.undo.front().size() == 1 && h.undo.front()[0].id == did("d-0"))
      << "the empty first list is gone";
  EXPECT_EQ(h.undo.back()[0].id, did("d-99"));

  records->clear();
  workspace::commit_pane_drawings(ctx, 0, pane(0).drawings);  // equal: no entry, nothing saved
  EXPECT_EQ(history(0).undo.size(), 100u);
  EXPECT_TRUE(records->empty());

  // Undo takes d-99 off the undo stack and puts the replaced list, d-100, on the redo stack. The
  // commit that follows starts a new line of edits, so that redo entry must go, or redo would
  // bring back a list that no longer follows from the current one.
  workspace::undo_drawings(ctx);
  EXPECT_EQ(ids_of(pane(0).drawings), std::vector<std::string>{"d-99"});
  EXPECT_EQ(history(0).redo.size(), 1u);
  workspace::commit_pane_drawings(ctx, 0, {});
  EXPECT_TRUE(history(0).redo.empty());
  workspace::redo_drawings(ctx);  // nothing left to redo
  EXPECT_TRUE(pane(0).drawings.empty());
}

TEST_F(WorkspaceActions, UndoActsOnItsOwnPaneAndClearsOnlyThatSelection) {
  // The second workspace also gets a pane 1 with history of its own, so a history keyed by pane
  // index alone would mix the two up and fail the checks at the end.
  seed(2, "ws-2");
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-1"));
  workspace::commit_pane_drawings(ctx, 0, {testing::horizontal("d-a", "1")});
  workspace::commit_pane_drawings(ctx, 1, {testing::horizontal("d-b", "2")});
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-2"));
  workspace::commit_pane_drawings(ctx, 1, {testing::horizontal("d-c", "3")});
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-1"));

  // Pane 0 has no history yet: undo there does nothing and keeps its selection.
  ctx.page.selection.set(state::single_pane(0));
  select_drawings(0, {did("d-a")});
  // Puts the same drawing on the pane without going through a commit. Together with erasing the
  // history entry below, it leaves pane 0 with a drawing and a selection but nothing to undo.
  edit([](core::ChartWorkspace& w) { w.panes[0].drawings = {testing::horizontal("d-a", "1")}; });
  ctx.page.drawing_history.update([](auto& map) { map.erase({core::WorkspaceId("ws-1"), 0}); });
  // The newest edit on the page now belongs to pane 1 while pane 0 is selected. The undo that
  // follows must not reach over to pane 1 just because its edit is the latest.
  workspace::commit_pane_drawings(ctx, 1,
                                  {testing::horizontal("d-b", "2"), testing::horizontal("d-b2", "2")});
  workspace::undo_drawings(ctx);
  EXPECT_EQ(ids_of(pane(0).drawings), std::vector<std::string>{"d-a"});
  EXPECT_EQ(ctx.page.selected_drawings.get_untracked().size(), 1u);

  // Pane 1 has two undo entries by now, the empty list and the list with d-b. A single undo
  // restores the newer of them, so d-b stays and only d-b2 disappears.
  ctx.page.selection.set(state::single_pane(1));
  select_drawings(1, {did("d-b")});
  workspace::undo_drawings(ctx);
  EXPECT_EQ(ids_of(pane(1).drawings), std::vector<std::string>{"d-b"});
  const auto sel = ctx.page.selected_drawings.get_untracked();
  EXPECT_FALSE(sel.contains({core::WorkspaceId("ws-1"), 1}));
  EXPECT_TRUE(sel.contains({core::WorkspaceId("ws-1"), 0}));
  EXPECT_EQ(ids_of(ws("ws-2").panes[1].drawings), std::vector<std::string>{"d-c"})
      << "another workspace's pane 1";
  EXPECT_EQ(history(1, "ws-2").undo.size(), 1u);
}

TEST_F(WorkspaceActions, DeleteKeepsLockedDrawingsAndCanBeUndone) {
  auto locked = testing::horizontal("d-l", "5");
  locked.locked = true;
  edit([&](core::ChartWorkspace& w) { w.panes[0].drawings = {testing::horizontal("d-1", "1"), locked}; });

  // A selection of locked drawings alone is still cleared by the delete, although no drawing goes
  // away and nothing is saved.
  select_drawings(0, {did("d-l")});
  workspace::delete_selected_drawings(ctx);
  EXPECT_TRUE(records->empty()) << "only locked drawings selected: nothing changes";
  EXPECT_TRUE(ctx.page.selected_drawings.get_untracked().empty());

  // In a mixed selection the locked drawing is passed over and the other one is deleted, and the
  // event names only d-1. Undo then restores the whole earlier list, so d-1 returns to its old
  // place and not to the end.
  select_drawings(0, {did("d-1"), did("d-l")});
  workspace::delete_selected_drawings(ctx);
  EXPECT_EQ(ids_of(pane(0).drawings), std::vector<std::string>{"d-l"});
  EXPECT_EQ(last_events(), std::vector<std::string>{
                               "chart.drawing_deleted | workspace ws-1 pane 0 drawing d-1 kind=horizontal"});
  workspace::undo_drawings(ctx);
  EXPECT_EQ(ids_of(pane(0).drawings), (std::vector<std::string>{"d-1", "d-l"}));

  records->clear();
  workspace::delete_selected_drawings(ctx);  // nothing selected
  EXPECT_TRUE(records->empty());
}

TEST_F(WorkspaceActions, CopyAndPasteMoveTheClipboardsCentreOntoThePastePoint) {
  // The line runs from day 0 to day 2 and from 100 to 110, so its centre is day 1 at 105. The
  // original is locked in order to show that pasted copies come out unlocked.
  auto line = testing::trend("d-t", day(0), "100", day(2), "110");
  line.locked = true;
  edit([&](core::ChartWorkspace& w) { w.panes[0].drawings = {line}; });

  workspace::copy_selected_drawings(ctx);  // nothing selected: the clipboard stays empty
  EXPECT_TRUE(ctx.page.drawing_clipboard.get_untracked().empty());
  select_drawings(0, {did("d-t")});
  workspace::copy_selected_drawings(ctx);
  EXPECT_EQ(ctx.page.drawing_clipboard.get_untracked().size(), 1u);
  EXPECT_TRUE(records->empty()) << "copying never saves";

  workspace::paste_drawings(ctx);  // no paste point yet
  EXPECT_TRUE(records->empty());

  // The paste point is day 10 at 12:00 and price 205, which is 9.5 days and 100 away from the
  // centre. The ends therefore land on day 9 at 12:00 with 200 and on day 11 at 12:00 with 210.
  paste_point(0, day(10, 12), "205");
  workspace::paste_drawings(ctx);
  // The second paste lands exactly on the first, because the shift is worked out from the
  // unchanged clipboard and not from the previous copy. Only the ids tell the two copies apart, so
  // each paste has to create new ones.
  workspace::paste_drawings(ctx);
  const auto list = pane(0).drawings;
  ASSERT_EQ(list.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(list[i].from.ts, day(9, 12));
    EXPECT_EQ(list[i].to.ts, day(11, 12));
    EXPECT_EQ(list[i].from.price, core::dec("200"));
    EXPECT_EQ(list[i].to.price, core::dec("210"));
    EXPECT_FALSE(list[i].locked);
    EXPECT_NE(list[i].id, line.id);
  }
  EXPECT_NE(list[1].id, list[2].id);
  EXPECT_EQ(last_events(), std::vector<std::string>{"chart.drawing_created | workspace ws-1 pane 0 drawing " +
                                                    list[2].id.str() + " kind=trendline"});
  // Each paste is an undo step of its own, so one undo takes away the second copy and leaves the
  // original and the first.
  workspace::undo_drawings(ctx);
  EXPECT_EQ(pane(0).drawings.size(), 2u);
}

TEST_F(WorkspaceActions, PasteMovesOnlyAlongTheAxesItsDrawingsHave) {
  struct Case {
    const char* what;
    std::vector<core::Drawing> clip;
    std::vector<std::string> pasted;  // "time price" of each pasted drawing's anchor or line
  };
  // The paste point is day 10 at 205 in each case. The lines at 90 and 110 have their centre at
  // 100 and move up by 105, to 195 and 215. The lines on days 0 and 4 have their centre on day 2
  // and move by 8 days, to days 8 and 12. The two extreme prices have their centre at 0, so adding
  // 205 pushes the largest past the range while the smallest still fits.
  const Case cases[] = {
      {"horizontal lines move in price only",
       {testing::horizontal("h-1", "90"), testing::horizontal("h-2", "110")},
       {"y=195", "y=215"}},
      {"vertical lines move in time only",
       {testing::vertical("v-1", day(0)), testing::vertical("v-2", day(4))},
       {"t=8", "t=12"}},
      {"a line past the decimal range is left out",
       {testing::horizontal("h-max", "79228162514264337593543950335"),
        testing::horizontal("h-min", "-79228162514264337593543950335")},
       {"y=-79228162514264337593543950130"}},
  };
  for (const Case& c : cases) {
    edit([](core::ChartWorkspace& w) { w.panes[0].drawings.clear(); });
    ctx.page.drawing_clipboard.set(c.clip);
    paste_point(0, day(10), "205");
    workspace::paste_drawings(ctx);
    std::vector<std::string> got;
    for (const auto& d : pane(0).drawings) {
      if (d.kind == core::Drawing::Kind::Horizontal) got.push_back("y=" + d.y.to_string());
      // Dividing by one day turns the time into a whole day count from day 0, which gives the
      // short texts listed in the cases.
      if (d.kind == core::Drawing::Kind::Vertical)
        got.push_back("t=" + std::to_string((d.at.ts - day(0)) / std::chrono::days(1)));
    }
    EXPECT_EQ(got, c.pasted) << c.what;
  }
}

// Pane and layout actions.

TEST_F(WorkspaceActions, ALargerLayoutCopiesTheSelectedPaneUnderFreshDrawingIds) {
  seed(1);
  // Each of these settings is visible on a copied pane, except the split, which belongs to the
  // workspace. The changed split is there to show that a new preset resets the splits to their
  // defaults.
  edit([](core::ChartWorkspace& w) {
    w.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"}};
    w.panes[0].drawings = {testing::horizontal("d-1", "1")};
    w.panes[0].chart_type = ChartType{Kind::Candlestick};
    w.splits.vertical = 0.3f;
  });
  workspace::set_layout(ctx, P::TwoByTwo);
  const auto w = ws();
  ASSERT_EQ(w.panes.size(), 4u);
  EXPECT_EQ(w.layout, P::TwoByTwo);
  EXPECT_EQ(w.splits, core::LayoutSplits{});
  std::set<core::DrawingId> ids;
  // The loop starts at pane 0 on purpose. The original pane also has to take its place in the new
  // preset, and its drawing id has to differ from the ids of the three copies.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(w.panes[i].layout, core::placements(P::TwoByTwo)[i]);
    EXPECT_EQ(w.panes[i].symbols, w.panes[0].symbols);
    EXPECT_EQ(w.panes[i].chart_type, ChartType{Kind::Candlestick});
    ASSERT_EQ(w.panes[i].drawings.size(), 1u);
    EXPECT_EQ(w.panes[i].drawings[0].y, core::dec("1"));
    ids.insert(w.panes[i].drawings[0].id);
  }
  EXPECT_EQ(ids.size(), 4u) << "each copy's drawing is a row of its own";
  EXPECT_EQ(last_events(),
            std::vector<std::string>{"chart.layout_changed | workspace ws-1 preset=two_by_two"});

  records->clear();
  workspace::set_layout(ctx, P::TwoByTwo);  // the same preset with its pane count
  EXPECT_TRUE(records->empty());

  // Pane 3 is selected before the layout shrinks to one pane. The selection has to fall back to
  // pane 0, since indices 2 and 3 no longer exist.
  ctx.page.selection.set({3, {2, 3}});
  workspace::set_layout(ctx, P::Single);
  EXPECT_EQ(ws().panes.size(), 1u);
  EXPECT_EQ(ids_of(pane(0).drawings), std::vector<std::string>{"d-1"})
      << "pane 0 stays whatever was selected";
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(0));

  // A preset whose pane count does not match is applied again.
  edit([](core::ChartWorkspace& w) { w.layout = P::TwoVertical; });
  records->clear();
  workspace::set_layout(ctx, P::TwoVertical);
  EXPECT_EQ(ws().panes.size(), 2u);
  EXPECT_EQ(records->size(), 1u);
}

TEST_F(WorkspaceActions, ClosingAPaneReplacesTheLayoutAndShiftsTheSelection) {
  struct Case {
    const char* what;
    size_t panes;
    P layout;
    size_t closed;
    state::PaneSelection before;
    P after;
    state::PaneSelection selection;
    bool saved;
  };
  // The new preset follows from the number of panes left: one gives Single, two give TwoHorizontal
  // and three give Three, whatever the preset was before. In the case of four panes, closed pane 1
  // leaves the selection and pane 3 becomes pane 2. When the selected last pane of three is
  // closed, the selection moves to the new last index, 1. The only pane cannot be closed, and an
  // index equal to the count is ignored.
  const Case cases[] = {
      {"pane 0 of two", 2, P::TwoHorizontal, 0, state::single_pane(0), P::Single, state::single_pane(0),
       true},
      {"pane 1 of four", 4, P::TwoByTwo, 1, {3, {1, 3}}, P::Three, {2, {2}}, true},
      {"a pane of three vertical", 3, P::TwoVertical, 2, state::single_pane(2), P::TwoHorizontal,
       state::single_pane(1), true},
      {"the only pane", 1, P::Single, 0, state::single_pane(0), P::Single, state::single_pane(0), false},
      {"an index equal to the count", 2, P::TwoHorizontal, 2, state::single_pane(0), P::TwoHorizontal,
       state::single_pane(0), false},
  };
  for (const Case& c : cases) {
    // Clearing before seed and edit works because neither of them records a save, so whatever is
    // in the list after the close comes from the close itself.
    records->clear();
    seed(c.panes);
    edit([&](core::ChartWorkspace& w) { w.layout = c.layout; });
    ctx.page.selection.set(c.before);
    workspace::close_pane(ctx, c.closed);
    EXPECT_EQ(ws().layout, c.after) << c.what;
    EXPECT_EQ(ctx.page.selection.get_untracked(), c.selection) << c.what;
    EXPECT_EQ(!records->empty(), c.saved) << c.what;
    if (c.saved) {
      EXPECT_EQ(ws().panes.size(), c.panes - 1) << c.what;
      EXPECT_EQ(last_events(), std::vector<std::string>{"chart.pane_closed | workspace ws-1 pane " +
                                                        std::to_string(c.closed) + " (remaining " +
                                                        std::to_string(c.panes - 1) + ")"})
          << c.what;
    }
  }
}

TEST_F(WorkspaceActions, EventLayersRecordEachSwitchThatChanged) {
  // Starts from the pane's current switches and turns off two, so exactly two differences are
  // expected. They are reported in the order trades, notes.
  core::EventVisibility off = pane(1).events;
  off.trades = false;
  off.notes = false;
  workspace::set_pane_events(ctx, 1, off);
  EXPECT_EQ(last_events(),
            (std::vector<std::string>{"chart.events_toggled | workspace ws-1 pane 1 trades true->false",
                                      "chart.events_toggled | workspace ws-1 pane 1 notes true->false"}));
  records->clear();
  workspace::set_pane_events(ctx, 1, off);
  EXPECT_TRUE(records->empty());

  // With just the audit and save hooks installed, the same action reports one plain event for the
  // pane, without the old and new value of each switch.
  install_hooks(testing::kAudit | testing::kSave);
  workspace::set_pane_events(ctx, 1, core::EventVisibility{});
  EXPECT_EQ(last_events(), std::vector<std::string>{"chart.events_toggled | workspace ws-1 pane 1"});

  ctx.page.selection.set(state::single_pane(1));
  const core::EventVisibility before = pane(1).events;
  // Layers are chosen by number here: 7 flips filings and 4 flips notes. Both checks compare with
  // the values read before the first toggle, so they also show that the second toggle did not
  // disturb the other switches.
  workspace::toggle_event_layer(ctx, 7);
  EXPECT_EQ(pane(1).events.filings, !before.filings);
  workspace::toggle_event_layer(ctx, 4);
  EXPECT_EQ(pane(1).events.notes, !before.notes);
  EXPECT_EQ(pane(1).events.enabled, before.enabled);
  EXPECT_EQ(pane(1).events.trades, before.trades);
}

TEST_F(WorkspaceActions, ChartTypeAndScaleCyclesWrap) {
  const ChartType first_bar{Kind::Baseline, {core::BaselineAnchor::Kind::FirstBar}};
  struct Case {
    const char* config;
    ChartType from;
    bool backward;
    ChartType to;
  };
  // Bar is the last type and the default ChartType the first, so stepping past either end wraps to
  // the other. A baseline anchored to the first bar does not take the place of the plain baseline
  // after Area: it steps forward to Candlestick and back to Bar. Stepping onto Baseline from Area
  // uses the anchor from the config, and the plain baseline when none is set.
  const Case cases[] = {
      {"", ChartType{Kind::Bar}, false, ChartType{}},
      {"", ChartType{}, true, ChartType{Kind::Bar}},
      {"", first_bar, false, ChartType{Kind::Candlestick}},
      {"", first_bar, true, ChartType{Kind::Bar}},
      {"", ChartType{Kind::Area}, false, ChartType{Kind::Baseline}},
      {"charts.types.baseline.default_anchor = 'first_bar'", ChartType{Kind::Area}, false, first_bar},
      {"", ChartType{Kind::Ohlc}, true, ChartType{Kind::LogLine}},
  };
  for (const Case& c : cases) {
    set_config(c.config);
    edit([&](core::ChartWorkspace& w) { w.panes[0].chart_type = c.from; });
    workspace::cycle_chart_type(ctx, c.backward);
    EXPECT_EQ(pane(0).chart_type, c.to) << c.config;
  }
  // From the stored FirstBar baseline the next step is Candlestick, not LogLine.
  set_config("charts.types.baseline.default_anchor = 'first_bar'");
  edit([&](core::ChartWorkspace& w) { w.panes[0].chart_type = ChartType{Kind::Area}; });
  workspace::cycle_chart_type(ctx, false);
  EXPECT_EQ(pane(0).chart_type, first_bar);
  workspace::cycle_chart_type(ctx, false);
  EXPECT_EQ(pane(0).chart_type, ChartType{Kind::Candlestick});

  // Three steps are enough to pass through each scale once and return to Absolute, where the pane
  // started.
  std::vector<core::Normalize> seen;
  for (int i = 0; i < 3; ++i) {
    workspace::cycle_normalize(ctx);
    seen.push_back(pane(0).normalize);
  }
  EXPECT_EQ(seen,
            (std::vector{core::Normalize::Percent, core::Normalize::LogScale, core::Normalize::Absolute}));
}

TEST_F(WorkspaceActions, RecolouringTouchesOnlyTheSelectedDrawings) {
  std::vector<core::Drawing> five;
  for (int i = 0; i < 5; ++i) five.push_back(testing::horizontal("d-" + std::to_string(i), "1"));
  edit([&](core::ChartWorkspace& w) { w.panes[0].drawings = five; });
  ctx.page.drawing_color.set(std::string("#22c55e"));
  workspace::apply_drawing_color(ctx);  // nothing selected
  EXPECT_TRUE(records->empty());
  select_drawings(0, {did("d-1"), did("d-3")});
  // One event is reported for each recoloured drawing, hence two for d-1 and d-3. The other three
  // drawings keep an unset colour, which is not the same as a default colour written into them.
  workspace::apply_drawing_color(ctx);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(pane(0).drawings[i].style.color,
              (i == 1 || i == 3) ? std::optional<std::string>("#22c55e") : std::nullopt);
  EXPECT_EQ(last_events().size(), 2u);
  EXPECT_TRUE(history(0).undo.empty()) << "recolouring keeps no history";
}

TEST_F(WorkspaceActions, SplitsAreSavedPlainlyAndOnlyWhenTheyChange) {
  // Empty splits equal the ones the workspace already has, so this first call must not save. The
  // repeated 0.4 further down checks the same rule for a value that was set.
  workspace::set_splits(ctx, {});
  EXPECT_TRUE(records->empty());
  workspace::set_splits(ctx, {0.4f, std::nullopt, std::nullopt});
  ASSERT_EQ(records->size(), 1u);
  // The change goes through the plain save hook and so carries no audit event, unlike a change of
  // layout.
  EXPECT_EQ(records->back().hook, Hook::Save);
  workspace::set_splits(ctx, {0.4f, std::nullopt, std::nullopt});
  EXPECT_EQ(records->size(), 1u);
}

// Tabs and page actions.

TEST_F(WorkspaceActions, NewWorkspacesFollowTheChartSettings) {
  struct Case {
    const char* config;
    size_t panes;
    bool synced;
    ChartType type;
  };
  // Values have to match in form as well as in name. 'Three' with a capital is not a known preset,
  // so one pane results, and the text 'false' is not a boolean, so the crosshair stays synced.
  // Blanks around the chart type are ignored, and candles is accepted for Candlestick.
  const Case cases[] = {
      {"charts.default_layout = 'three'", 3, true, ChartType{}},
      {"charts.default_layout = 'Three'", 1, true, ChartType{}},
      {"charts.default_crosshair_sync = false", 1, false, ChartType{}},
      {"charts.default_crosshair_sync = 'false'", 1, true, ChartType{}},
      {"charts.default_type = ' candles '", 1, true, ChartType{Kind::Candlestick}},
  };
  // Each new one takes the next name no tab has (the fixture's own is "Unnamed workspace").
  const char* names[] = {"Unnamed workspace 2", "Unnamed workspace 3", "Unnamed workspace 4",
                         "Unnamed workspace 5", "Unnamed workspace 6"};
  size_t made = 0;
  for (const Case& c : cases) {
    records->clear();
    set_config(c.config);
    // The workspaces made by earlier cases stay in the list, which is why the expected count is
    // relative and the number in the name rises from 2 to 6.
    const size_t before = tab_ids().size();
    workspace::new_workspace(ctx);
    const auto tabs = tab_ids();
    ASSERT_EQ(tabs.size(), before + 1) << c.config;
    EXPECT_EQ(current(), tabs.back()) << c.config;
    const auto w = ws(tabs.back());
    EXPECT_EQ(w.name, names[made++]);
    EXPECT_TRUE(w.auto_named);
    ASSERT_EQ(w.panes.size(), c.panes) << c.config;
    for (size_t i = 0; i < c.panes; ++i) {
      EXPECT_EQ(w.panes[i].layout, core::placements(w.layout)[i]) << c.config;
      EXPECT_EQ(w.panes[i].crosshair_synced, c.synced) << c.config;
      EXPECT_EQ(w.panes[i].chart_type, c.type) << c.config;
      EXPECT_FALSE(w.panes[i].events.splits);
    }
    // The list entry stores its time in whole seconds, so the clock's value has to be rounded down
    // before the two can be equal.
    EXPECT_EQ(ctx.page.workspace_list.get_untracked().back().updated_at,
              std::chrono::floor<std::chrono::seconds>(clock->wall()));
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->back().hook, Hook::Save);
  }
  // Index 0 is the fixture's own tab, so index 1 is the workspace made by the first case, the one
  // with the 'three' preset.
  EXPECT_EQ(ws(tab_ids()[1]).layout, P::Three);
  EXPECT_EQ(ws(tab_ids()[1]).panes[0].layout, (core::PaneLayout{0, 0, 2, 1}));
}

TEST_F(WorkspaceActions, TabsCycleAndMoveWithinTheList) {
  ctx.page.workspace_list.set({});
  seed_tabs({"a", "b", "c"});
  struct Cycle {
    std::optional<std::string> from;
    bool backward;
    std::string to;
  };
  // Cycling wraps at both ends. When the current id is not in the list, or there is none, the
  // first tab is chosen in either direction, which is why going backward from zz gives a and not
  // c.
  const Cycle cycles[] = {{"c", false, "a"},  {"a", true, "c"},  {"b", false, "c"},
                          {"zz", false, "a"}, {"zz", true, "a"}, {std::nullopt, true, "a"}};
  for (const Cycle& c : cycles) {
    ctx.page.current_workspace_id.set(c.from ? std::optional(core::WorkspaceId(*c.from)) : std::nullopt);
    workspace::cycle_tab(ctx, c.backward);
    EXPECT_EQ(current(), c.to) << c.from.value_or("none");
  }
  struct Move {
    size_t from, to;
    std::vector<std::string> order;
  };
  // The target is the index the tab has after the move: moving a from 0 to 2 gives b, c, a. A
  // target of 3 equals the number of tabs and is out of range, so the order stays as it was.
  const Move moves[] = {{0, 2, {"b", "c", "a"}}, {0, 3, {"a", "b", "c"}}, {2, 0, {"c", "a", "b"}}};
  for (const Move& m : moves) {
    ctx.page.workspace_list.set({});
    seed_tabs({"a", "b", "c"});
    workspace::move_tab(ctx, m.from, m.to);
    EXPECT_EQ(tab_ids(), m.order);
  }
  EXPECT_TRUE(records->empty()) << "the order is not stored";
  ctx.page.workspace_list.set({});
  seed_tabs({"only"});
  ctx.page.current_workspace_id.set(core::WorkspaceId("only"));
  workspace::cycle_tab(ctx, false);
  EXPECT_EQ(current(), "only");
}

TEST_F(WorkspaceActions, PinningANoteOpensTheEventsTabOnTheCrosshairsDate) {
  // The stored tab starts out different from Events, so that the write made by the action can be
  // seen in the config.
  set_config("charts.inspector.last_tab = 'indicators'");
  ctx.page.inspector_tab.set(state::InspectorTab::Indicators);
  workspace::pin_note_on_date(ctx);  // a pane without subjects: no link, today
  auto note = ctx.page.pending_note.get_untracked();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->link, core::NoteLinkTarget::portfolio());
  EXPECT_EQ(note->date, core::Date(std::chrono::year{2025} / 6 / 1));
  EXPECT_TRUE(note->more_links.empty());
  EXPECT_TRUE(ctx.page.inspector_open.get_untracked());
  EXPECT_EQ(ctx.page.inspector_tab.get_untracked(), state::InspectorTab::Events);
  // Gives an empty text when the setting cannot be read, so a missing value shows up as a failed
  // comparison and not as a null dereference.
  const auto tab_text = [&] {
    const auto read = core::config::get_string(ctx.page.config.get_untracked(), "charts.inspector.last_tab");
    return read.get() ? *read.get() : std::string();
  };
  EXPECT_EQ(tab_text(), "events");

  // Already on Events: the stored tab is not written again.
  set_config("charts.inspector.last_tab = 'indicators'");
  edit([](core::ChartWorkspace& w) { w.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"}}; });
  // The crosshair holds its time as seconds since the epoch. The value is 15:00 on the chosen day,
  // which shows that the note keeps the calendar day, drops the time of day and no longer falls
  // back to today.
  ctx.page.crosshair.set(chart::PageCrosshair{
      static_cast<double>(std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year{2024} / 3 / 15) +
                                                   std::chrono::hours(15))
                              .time_since_epoch()
                              .count()),
      101.5});
  workspace::pin_note_on_date(ctx);
  note = ctx.page.pending_note.get_untracked();
  EXPECT_EQ(note->link, core::NoteLinkTarget::security(core::SecurityId("AAPL")));
  EXPECT_EQ(note->date, core::Date(std::chrono::year{2024} / 3 / 15));
  EXPECT_EQ(tab_text(), "indicators");
}

TEST_F(WorkspaceActions, ExportPassesTheConfiguredFolderOrNone) {
  std::vector<std::string> calls;
  ctx.hooks.export_workspace = std::make_shared<
      const std::function<void(const core::WorkspaceId&, const std::string&, const std::string&)>>(
      [&](const core::WorkspaceId& id, const std::string& name, const std::string& folder) {
        calls.push_back(id.str() + " " + name + " [" + folder + "]");
      });
  workspace::export_to_default_folder(ctx);
  set_config("workspaces.export.default_directory = '/home/me/charts'");
  workspace::export_to_default_folder(ctx);
  // The file name is built from the workspace name: "Unnamed workspace" turns into lower case with
  // a hyphen for the blank, plus .toml. The folder is handed on separately and is not joined to
  // the name.
  EXPECT_EQ(calls, (std::vector<std::string>{"ws-1 unnamed-workspace.toml []",
                                             "ws-1 unnamed-workspace.toml [/home/me/charts]"}));
}

TEST_F(WorkspaceActions, FollowingTheCurrentWorkspaceLetsTheLaterSwitchWin) {
  seed_tabs({"A", "B"});
  std::vector<std::string> shown;
  // Both effects are created inside the scope. The second one reads the workspace with a tracked
  // get, so it runs again on each change and records what the page would show.
  scope.run([&] {
    workspace::follow_current(ctx);
    reactive::create_effect([&] {
      if (auto w = ctx.page.workspace.get()) shown.push_back(w->id.str());
    });
  });
  EXPECT_TRUE(shown.empty()) << "the first run waits a millisecond";
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(shown, std::vector<std::string>{"ws-1"});

  // The two switches leave two timers waiting, as the second does not remove the first. Firing the
  // timer that belongs to A must not show A, since B is current by then, so only B is added to the
  // list.
  ctx.page.current_workspace_id.set(core::WorkspaceId("A"));
  ctx.page.current_workspace_id.set(core::WorkspaceId("B"));
  ASSERT_EQ(scheduler->pending.size(), 2u);
  EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(1));
  while (scheduler->fire()) {}
  EXPECT_EQ(shown, (std::vector<std::string>{"ws-1", "B"}));

  // An edit of the shown workspace is shown at once.
  edit([](core::ChartWorkspace& w) { w.name = "Renamed"; }, "B");
  // The third entry appears without firing the scheduler. The short wait applies to a switch to
  // another workspace and not to an edit of the one on show.
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(ctx.page.workspace.get_untracked()->name, "Renamed");
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(WorkspaceActions, SmallPageClosures) {
  using core::config::SidebarPinConfig;
  const std::vector<SidebarPinConfig> pins = {{SidebarPinConfig::Security{"BRK.b", "Berkshire"}},
                                              {SidebarPinConfig::Workspace{"ws-1"}}};
  // Workspace ids are compared exactly, while security symbols ignore case. A symbol still has to
  // match as a whole, so BRK does not match BRK.b.
  EXPECT_TRUE(workspace::workspace_pinned(pins, "ws-1"));
  EXPECT_FALSE(workspace::workspace_pinned(pins, "WS-1"));
  EXPECT_TRUE(workspace::security_pinned(pins, "brk.B"));
  EXPECT_FALSE(workspace::security_pinned(pins, "BRK"));
  // A difference of exactly 1 does not count as overflow but 1.5 does, which keeps small rounding
  // differences in measured sizes from triggering it.
  EXPECT_FALSE(workspace::overflows(101.0, 100.0));
  EXPECT_TRUE(workspace::overflows(101.5, 100.0));

  scope.run([&] {
    auto flag = reactive::create_signal(false);
    workspace::toggle_page_flag(flag);
    EXPECT_TRUE(flag.get_untracked());
  });
}

// The handlers the page stores for the keys and the palette.

TEST_F(WorkspaceActions, CommandSlotsReachThePageActions) {
  state::PageSlots slots;
  chart_commands::install_command_handlers(ctx, slots);
  using core::keymap::CycleDirection;
  seed_tabs({"ws-2"});
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-1"));
  edit([](core::ChartWorkspace& w) { w.panes[0].drawings = {testing::horizontal("d-1", "1")}; });
  struct Step {
    const char* what;
    std::function<void()> run;
    std::function<bool()> check;
  };
  // The steps share one workspace and rely on the ones before them. Cycling the type gives
  // Baseline because the first step set Area, undo and redo act on the paste, and delete uses the
  // selection made by the colour step. The lambdas hold references to slots and the fixture, so
  // both must outlive the list.
  const std::vector<Step> steps = {
      {"set type", [&] { (*slots.chart_set_type)(ChartType{Kind::Area}); },
       [&] { return pane(0).chart_type == ChartType{Kind::Area}; }},
      {"cycle type", [&] { (*slots.chart_cycle_type)(CycleDirection::Forward); },
       [&] { return pane(0).chart_type == ChartType{Kind::Baseline}; }},
      {"cycle scale", [&] { (*slots.chart_cycle_normalize)(); },
       [&] { return pane(0).normalize == core::Normalize::Percent; }},
      {"toggle layer", [&] { (*slots.chart_toggle_event_layer)(state::ChartEventLayer::MyNotes); },
       [&] { return !pane(0).events.notes; }},
      {"copy", [&] { select_drawings(0, {did("d-1")}), (*slots.chart_copy_drawings)(); },
       [&] { return ctx.page.drawing_clipboard.get_untracked().size() == 1; }},
      {"paste", [&] { paste_point(0, day(3), "7"), (*slots.chart_paste_drawings)(); },
       [&] { return pane(0).drawings.size() == 2 && pane(0).drawings[1].y == core::dec("7"); }},
      {"undo", [&] { (*slots.chart_undo_drawing)(); }, [&] { return pane(0).drawings.size() == 1; }},
      {"redo", [&] { (*slots.chart_redo_drawing)(); }, [&] { return pane(0).drawings.size() == 2; }},
      {"colour",
       [&] {
         // The drawing has to be selected again here, because the undo in an earlier step cleared
         // the selection of this pane.
         ctx.page.drawing_color.set(std::string("#112233")), select_drawings(0, {did("d-1")}),
             (*slots.chart_colour_selected_drawings)();
       },
       [&] { return pane(0).drawings[0].style.color == std::optional<std::string>("#112233"); }},
      {"delete", [&] { (*slots.chart_delete_selected_drawing)(); },
       [&] { return pane(0).drawings.size() == 1; }},
      {"drawings", [&] { (*slots.chart_drawings)({}); }, [&] { return pane(0).drawings.empty(); }},
      {"indicators",
       [&] { (*slots.chart_indicators)({testing::indicator(core::IndicatorKind::Obv, "", "")}); },
       [&] { return pane(0).indicators.size() == 1; }},
      {"pin note", [&] { (*slots.chart_pin_note_on_date)(); },
       [&] { return ctx.page.pending_note.get_untracked().has_value(); }},
      {"cycle tab", [&] { (*slots.chart_cycle_tab)(CycleDirection::Backward); },
       [&] { return current() == "ws-2"; }},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_TRUE(s.check()) << s.what;
  }
  // After clearing, the slots test as empty, so a caller can check a slot before it calls through
  // it.
  chart_commands::clear_command_handlers(slots);
  EXPECT_FALSE(slots.chart_undo_drawing);
  EXPECT_FALSE(slots.chart_set_type);
}

TEST_F(WorkspaceActions, PageCallbacksTakeMinusOneForTheSelectedPanes) {
  const auto cb = chart_commands::page_callbacks(ctx);
  ctx.page.selection.set({0, {0, 1}});
  // With -1 the range goes to both selected panes. The later call with index 1 changes that pane
  // alone, although pane 0 is still selected as well.
  cb.set_time_range(-1, {core::TimeRange::Kind::Month3}, false);
  EXPECT_EQ(pane(0).time_range, std::optional(core::TimeRange{core::TimeRange::Kind::Month3}));
  EXPECT_EQ(pane(1).time_range, std::optional(core::TimeRange{core::TimeRange::Kind::Month3}));
  cb.set_time_range(1, {core::TimeRange::Kind::Day5}, false);
  EXPECT_EQ(pane(1).time_range, std::optional(core::TimeRange{core::TimeRange::Kind::Day5}));
  EXPECT_EQ(pane(0).time_range, std::optional(core::TimeRange{core::TimeRange::Kind::Month3}));
  // The callback object was created before this setting, so the modifier has to be read from the
  // config at the time of the call. The name 'alt' corresponds to the option flag.
  set_config("charts.broadcast_modifier = 'alt'");
  EXPECT_TRUE(cb.broadcast_held({.option = true}));
  EXPECT_FALSE(cb.broadcast_held({.shift = true}));
  cb.delete_workspace("ws-1");
  EXPECT_FALSE(ctx.page.open_workspaces.get_untracked().contains(core::WorkspaceId("ws-1")));
}

}  // namespace chart_workspace_actions_test
}  // namespace
}  // namespace vek::app
