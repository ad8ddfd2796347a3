/*
 * Checks the functions that change a chart workspace: what they store in the page's signals, which
 * store hook they call and with which audit events. Many tests run a table of cases: set the
 * state, clear the records, call one function, then compare the stored workspace and the last
 * record. The cases of a test share ctx and its signals, so a case has to set whatever it depends
 * on. Rename and remove take their signals and hook as arguments and are checked with hooks local
 * to the test. The last two tests compare and filter plain drawings without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/components/tabs.h"
#include "app/logic/tests/chart_workspace_fixture.h"
#include "app/logic/tests/toast_fixture.h"

namespace vek::app {
namespace {
namespace chart_workspace_mutations_test {

using testing::ChartWorkspaceTest;
using testing::did;
using testing::SaveRecord;
using Hook = SaveRecord::Hook;
using core::ChartType;
using core::IndicatorKind;
using Kind = core::ChartType::Kind;

// Adds nothing of its own; it gives these tests a suite name while SetUp comes from the fixture.
class WorkspaceMutations : public ChartWorkspaceTest {};

// ws-1 stays loaded and listed, so this also shows that no function falls back to it when no id is
// current. The page's time range must stay put here, whereas a current id that is not loaded does
// move it, as the time range test shows.
TEST_F(WorkspaceMutations, WithoutACurrentWorkspaceNothingChanges) {
  ctx.page.current_workspace_id.set(std::nullopt);
  const auto before = ctx.page.open_workspaces.get_untracked();
  const auto list_before = ctx.page.workspace_list.get_untracked();
  const core::TimeRange range_before = ctx.page.page_time_range.get_untracked();
  const std::vector<std::function<void()>> mutations = {
      [&] { workspace::set_pane_normalize(ctx, 0, core::Normalize::Percent); },
      [&] { workspace::remove_pane_subject(ctx, 0, {}); },
      [&] { workspace::set_time_range(ctx, 0, {core::TimeRange::Kind::Month1}, true); },
      [&] { workspace::set_chart_type(ctx, ChartType{Kind::Candlestick}); },
      [&] {
        workspace::set_pane_indicators(ctx, 0, {testing::indicator(IndicatorKind::Rsi, "period", "14")});
      },
      [&] { workspace::set_pane_drawings(ctx, 0, {testing::horizontal("d-1", "10")}); },
  };
  for (const auto& m : mutations) m();
  EXPECT_TRUE(records->empty());
  EXPECT_EQ(ctx.page.open_workspaces.get_untracked(), before);
  EXPECT_EQ(ctx.page.workspace_list.get_untracked(), list_before);
  EXPECT_EQ(ctx.page.page_time_range.get_untracked(), range_before);
}

// Absolute is what a fresh pane has, so the first call changes nothing: no hook, no stamp. A real
// change goes to the plain save hook, since the value scale has no audit event, and puts the
// clock's time, cut to whole seconds, into the list row.
TEST_F(WorkspaceMutations, ValueScaleSavesOnlyARealChangeAndStampsTheList) {
  workspace::set_pane_normalize(ctx, 1, core::Normalize::Absolute);
  EXPECT_TRUE(records->empty());
  EXPECT_EQ(ctx.page.workspace_list.get_untracked()[0].updated_at, core::Instant{});

  workspace::set_pane_normalize(ctx, 1, core::Normalize::LogScale);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(records->back().hook, Hook::Save);
  EXPECT_EQ(records->back().workspace.panes[1].normalize, core::Normalize::LogScale);
  EXPECT_EQ(ctx.page.workspace_list.get_untracked()[0].updated_at,
            std::chrono::floor<std::chrono::seconds>(clock->wall()));

  // The unchanged test does not cover a missing pane, so the save still runs. Indicators and
  // drawings differ: for such an index they save nothing.
  workspace::set_pane_normalize(ctx, 5, core::Normalize::Percent);  // no such pane: saved as it is
  EXPECT_EQ(records->size(), 2u);
  EXPECT_EQ(records->back().workspace, ws());
}

TEST_F(WorkspaceMutations, RemovingASubjectRenamesOnlyAnAutoNamedFirstPane) {
  const core::PaneSubject aapl{core::PaneSubject::Kind::Ticker, "AAPL"};
  const core::PaneSubject msft{core::PaneSubject::Kind::Ticker, "MSFT"};
  // A default subject is the portfolio, which appears as "Portfolio" in a generated name.
  const core::PaneSubject portfolio{};
  struct Case {
    const char* what;
    bool auto_named;
    size_t pane;
    std::vector<core::PaneSubject> before;  // of the pane
    core::PaneSubject removed;
    std::vector<core::PaneSubject> left;
    std::string name;
  };
  // Every copy of the removed subject goes: [AAPL, portfolio, AAPL] without AAPL leaves
  // [portfolio]. A generated name joins what pane 0 still shows with commas and falls back to
  // "Unnamed workspace" when nothing is left. It is rebuilt even when no subject matched, which is
  // why "Kept" becomes "AAPL, Portfolio" in the last case.
  const Case cases[] = {
      {"last subject of pane 0", true, 0, {aapl}, aapl, {}, "Unnamed workspace"},
      {"one of two on pane 0", true, 0, {aapl, portfolio, aapl}, aapl, {portfolio}, "Portfolio"},
      {"pane 1 keeps the name", true, 1, {msft}, msft, {}, "Kept"},
      {"a named workspace keeps it", false, 0, {aapl, portfolio}, aapl, {portfolio}, "Kept"},
      {"nothing matched, still saved",
       true,
       0,
       {aapl, portfolio},
       msft,
       {aapl, portfolio},
       "AAPL, Portfolio"},
  };
  for (const Case& c : cases) {
    records->clear();
    // edit leaves the list row alone, so the row still carries an older name and the call itself
    // has to refresh it.
    edit([&](core::ChartWorkspace& w) {
      w.name = "Kept";
      w.auto_named = c.auto_named;
      // Pane 0 gets a subject even in the pane 1 case, so that a rename done by mistake would show
      // as "AAPL". When c.pane is 0 the next line overwrites this.
      w.panes[0].symbols = {aapl};
      w.panes[c.pane].symbols = c.before;
    });
    workspace::remove_pane_subject(ctx, c.pane, c.removed);
    ASSERT_EQ(records->size(), 1u) << c.what;
    EXPECT_EQ(records->back().hook, Hook::Save) << c.what;
    EXPECT_EQ(pane(c.pane).symbols, c.left) << c.what;
    // Refreshed from the workspace even when the name stays.
    EXPECT_EQ(ws().name, c.name) << c.what;
    EXPECT_EQ(ctx.page.workspace_list.get_untracked()[0].name, c.name) << c.what;
  }
}

TEST_F(WorkspaceMutations, TimeRangeReachesOnePaneTheSelectionOrEveryPane) {
  const core::TimeRange month{core::TimeRange::Kind::Month1};
  const core::TimeRange year1{core::TimeRange::Kind::Year1};
  struct Case {
    const char* what;
    size_t pane;
    bool broadcast;
    std::vector<size_t> selected;
    std::vector<bool> changed;  // per pane
    bool workspace_changed;
  };
  // ALL_SELECTED in place of an index means the selected panes. Index 2 does not exist in a
  // two-pane workspace and is skipped, so {0, 2} changes pane 0 alone. A named pane wins over the
  // selection. Broadcast wins over both, and of these cases it is the only one that moves the
  // workspace's own range.
  const Case cases[] = {
      {"one pane", 1, false, {0}, {false, true}, false},
      {"broadcast overrides the pane", 1, true, {0}, {true, true}, true},
      {"selected {0, 2} on two panes", workspace::ALL_SELECTED, false, {0, 2}, {true, false}, false},
      {"a pane past the end", 4, false, {0}, {false, false}, false},
  };
  for (const Case& c : cases) {
    records->clear();
    // Both levels are reset, because a range left by the case before would count as changed.
    edit([](core::ChartWorkspace& w) {
      w.time_range = {core::TimeRange::Kind::Year1};
      for (auto& p : w.panes) p.time_range.reset();
    });
    // front() needs a non-empty list, so a case has to select at least one pane.
    ctx.page.selection.set({c.selected.front(), std::set<size_t>(c.selected.begin(), c.selected.end())});
    workspace::set_time_range(ctx, c.pane, month, c.broadcast);
    // A pane with no range of its own compares unequal to month, so false stands for a pane still
    // in its reset state.
    for (size_t i = 0; i < c.changed.size(); ++i)
      EXPECT_EQ(pane(i).time_range == std::optional(month), c.changed[i]) << c.what << " pane " << i;
    EXPECT_EQ(ws().time_range, c.workspace_changed ? month : year1) << c.what;
    // The page's range is the new one even for pane 4 of two, where no pane changes, and that call
    // is saved as well.
    EXPECT_EQ(ctx.page.page_time_range.get_untracked(), month) << c.what;
    ASSERT_EQ(records->size(), 1u) << c.what;  // no unchanged test
    EXPECT_EQ(records->back().hook, Hook::Save) << c.what;
  }
  // A current id that is not loaded still moves the page's range, and saves nothing.
  records->clear();
  ctx.page.current_workspace_id.set(core::WorkspaceId("ws-gone"));
  workspace::set_time_range(ctx, 0, year1, false);
  EXPECT_EQ(ctx.page.page_time_range.get_untracked(), year1);
  EXPECT_TRUE(records->empty());
}

TEST_F(WorkspaceMutations, ChartTypeResolvesTheBaselineAnchorAndRecordsRealChanges) {
  // A baseline whose anchor is left at its default, which the config may replace.
  const ChartType baseline{Kind::Baseline};
  const ChartType first_bar{Kind::Baseline, {core::BaselineAnchor::Kind::FirstBar}};
  auto exact = [](int d) {
    return ChartType{Kind::Baseline,
                     {core::BaselineAnchor::Kind::ExactDate, core::Date{std::chrono::year{2024} / 3 / d}}};
  };
  struct Case {
    const char* config;
    ChartType before;
    ChartType chosen;
    std::optional<ChartType> stored;  // none: nothing recorded
    std::string type_id;
  };
  // The config supplies the anchor when a plain baseline is chosen. ' first-bar ' and 'FirstBar'
  // are both read as FirstBar; 'FIRST_BAR' is not and leaves the anchor as chosen. In the third
  // case the choice resolves to what the pane already has and nothing is recorded, so the
  // comparison must come after resolving. The exact date takes part in it: going from 1 to 2 March
  // is a real change.
  const Case cases[] = {
      {"charts.types.baseline.default_anchor = ' first-bar '", ChartType{}, baseline, first_bar, "baseline"},
      {"charts.types.baseline.default_anchor = 'FIRST_BAR'", ChartType{}, baseline, baseline, "baseline"},
      {"charts.types.baseline.default_anchor = 'FirstBar'", first_bar, baseline, std::nullopt, ""},
      {"", ChartType{Kind::Candlestick}, ChartType{Kind::Candlestick}, std::nullopt, ""},
      {"", exact(1), exact(2), exact(2), "baseline"},
      {"", ChartType{}, ChartType{Kind::HollowCandlestick}, ChartType{Kind::HollowCandlestick},
       "hollow_candles"},
      {"", ChartType{}, ChartType{Kind::LogLine}, ChartType{Kind::LogLine}, "log_line"},
  };
  // Pane 1 is made the primary pane, so a change that landed on pane 0 instead would fail the
  // checks below.
  ctx.page.selection.set(state::single_pane(1));
  for (const Case& c : cases) {
    records->clear();
    // set_config starts from fresh layers, so an empty string also removes the setting of the case
    // before.
    set_config(c.config);
    edit([&](core::ChartWorkspace& w) { w.panes[1].chart_type = c.before; });
    workspace::set_chart_type(ctx, c.chosen);
    if (!c.stored) {
      EXPECT_TRUE(records->empty()) << c.config;
      continue;
    }
    EXPECT_EQ(pane(1).chart_type, *c.stored) << c.config;
    // Looks at the anchor kind by itself, so that the check does not rest on how ChartType
    // compares.
    EXPECT_EQ(pane(1).chart_type.anchor.kind, c.stored->anchor.kind) << c.config;
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->back().hook, Hook::Audit);
    // The event carries the type's id, which need not follow the enum name: HollowCandlestick is
    // written hollow_candles.
    EXPECT_EQ(last_events(),
              std::vector<std::string>{"chart.type_changed | workspace ws-1 pane 1 type=" + c.type_id});
    EXPECT_EQ(pane(0).chart_type, ChartType{}) << "only the primary pane changes";
  }
}

TEST_F(WorkspaceMutations, BroadcastModifierFollowsTheSettingExactly) {
  struct Case {
    const char* config;
    state::HeldModifiers held;
    bool expected;
  };
  // Shift is the modifier when the setting is missing, is not a string or does not match exactly:
  // 'Ctrl' and ' alt' are neither lowercased nor trimmed, so shift still works there. 'ctrl'
  // accepts control or command, 'alt' accepts option. A recognised setting replaces shift instead
  // of joining it, as the 'ctrl' case with shift held shows.
  const Case cases[] = {
      {"", {.shift = true}, true},
      {"", {.control = true}, false},
      {"charts.broadcast_modifier = 'ctrl'", {.command = true}, true},
      {"charts.broadcast_modifier = 'ctrl'", {.control = true}, true},
      {"charts.broadcast_modifier = 'ctrl'", {.shift = true}, false},
      {"charts.broadcast_modifier = 'Ctrl'", {.control = true}, false},
      {"charts.broadcast_modifier = 'Ctrl'", {.shift = true}, true},
      {"charts.broadcast_modifier = 'alt'", {.option = true}, true},
      {"charts.broadcast_modifier = 'alt'", {.control = true, .shift = true}, false},
      {"charts.broadcast_modifier = ' alt'", {.shift = true}, true},
      {"charts.broadcast_modifier = 3", {.shift = true}, true},
  };
  for (const Case& c : cases) {
    set_config(c.config);
    EXPECT_EQ(workspace::broadcast_modifier_held(ctx.page.config.get_untracked(), c.held), c.expected)
        << c.config;
  }
}

TEST_F(WorkspaceMutations, EveryMutationTakesTheRichestHookPresent) {
  // The two flags say what a mutation can hand over: one event or a list of them. With neither
  // set, only the plain save hook fits.
  struct Mutation {
    const char* what;
    std::function<void()> run;
    bool audited;  // one event
    bool listed;   // an event list
  };
  // The counter never repeats within the test, so the indicator windows and drawing ids made from
  // it are new each time. An equal list would count as unchanged and call no hook, whatever the
  // mask.
  size_t round = 0;
  auto text = [&] { return std::to_string(++round); };
  // For the same reason normalize and chart type switch between two values. Removing a subject and
  // setting a time range save even without a change, so they can repeat the same call.
  const std::vector<Mutation> mutations = {
      {"normalize",
       [&] {
         workspace::set_pane_normalize(ctx, 0,
                                       pane(0).normalize == core::Normalize::Percent
                                           ? core::Normalize::Absolute
                                           : core::Normalize::Percent);
       },
       false, false},
      {"remove subject", [&] { workspace::remove_pane_subject(ctx, 0, {}); }, false, false},
      {"time range", [&] { workspace::set_time_range(ctx, 0, {core::TimeRange::Kind::Day5}, false); }, false,
       false},
      {"chart type",
       [&] {
         workspace::set_chart_type(
             ctx, pane(0).chart_type == ChartType{Kind::Area} ? ChartType{Kind::Bar} : ChartType{Kind::Area});
       },
       true, false},
      {"indicators",
       [&] {
         workspace::set_pane_indicators(ctx, 0, {testing::indicator(IndicatorKind::Sma, "window", text())});
       },
       false, true},
      {"drawings", [&] { workspace::set_pane_drawings(ctx, 0, {testing::horizontal("d-" + text(), "1")}); },
       false, true},
  };
  // Mask 6 is audit and many: indicators go to Many, the chart type to Audit, and normalize calls
  // nothing, as it has no event and the plain save is absent. Mask 5 is save and many: the chart
  // type falls back to Save, since Many is not used for a mutation with a single event.
  for (uint8_t mask = 0; mask < 8; ++mask) {
    install_hooks(mask);
    for (const Mutation& m : mutations) {
      records->clear();
      m.run();
      std::optional<Hook> expected;
      // Tried from the richest hook down, so the order of the branches matters. With mask 3 a list
      // mutation skips this branch and drops to Audit.
      if (m.listed && (mask & testing::kMany))
        expected = Hook::Many;
      else if ((m.listed || m.audited) && (mask & testing::kAudit))
        expected = Hook::Audit;
      else if (mask & testing::kSave)
        expected = Hook::Save;
      if (!expected) {
        EXPECT_TRUE(records->empty()) << m.what << " mask " << int(mask);
        continue;
      }
      ASSERT_EQ(records->size(), 1u) << m.what << " mask " << int(mask);
      EXPECT_EQ(records->back().hook, *expected) << m.what << " mask " << int(mask);
      // Equality with the stored state shows that the hook is handed the workspace after the
      // change and not before it.
      EXPECT_EQ(records->back().workspace, ws()) << m.what << " the copy is the changed workspace";
    }
  }
}

// Indicators.

TEST_F(WorkspaceMutations, IndicatorChangesAreMatchedOneByOne) {
  using core::IndicatorTarget;
  const auto sma = [](const char* w) { return testing::indicator(IndicatorKind::Sma, "window", w); };
  const auto rsi = testing::indicator(IndicatorKind::Rsi, "period", "14", IndicatorTarget::Separate);
  const auto ema = testing::indicator(IndicatorKind::Ema, "window", "21");
  // Without a parameter the text is plain obv, with no parentheses. The Separate target is written
  // as sub.
  const auto obv = testing::indicator(IndicatorKind::Obv, "", "", IndicatorTarget::Separate);
  // Differs from sma("20") in style alone, which the event text does not print.
  auto red = sma("20");
  red.style.color = "#ff0000";
  struct Case {
    const char* what;
    std::vector<core::IndicatorInstance> before;
    std::vector<core::IndicatorInstance> after;
    std::vector<std::string> events;
  };
  const std::string p = "workspace ws-1 pane 0 ";
  // An old entry is used up by one new entry. From [sma 20, rsi] to [sma 30, sma 40], the first
  // takes sma 20 and is an update, the second finds no old sma left and is an addition, and rsi
  // remains as removed. Equal entries pair up wherever they stand, so a reordering gives no events
  // but is still saved. A colour change gives an update whose two halves read the same.
  const Case cases[] = {
      {"the worked example",
       {sma("20"), rsi},
       {sma("50"), rsi, ema},
       {"chart.indicator_updated | " + p +
            "from=sma(20) target=main visible=on to=sma(50) target=main visible=on",
        "chart.indicator_added | " + p + "ema(21) target=main visible=on"}},
      {"a reordering", {sma("20"), rsi, obv}, {obv, sma("20"), rsi}, {}},
      {"a colour only",
       {sma("20")},
       {red},
       {"chart.indicator_updated | " + p +
        "from=sma(20) target=main visible=on to=sma(20) target=main visible=on"}},
      {"two of a kind, one old counterpart",
       {sma("20"), rsi},
       {sma("30"), sma("40")},
       {"chart.indicator_updated | " + p +
            "from=sma(20) target=main visible=on to=sma(30) target=main visible=on",
        "chart.indicator_added | " + p + "sma(40) target=main visible=on",
        "chart.indicator_removed | " + p + "rsi(14) target=sub visible=on"}},
      {"[A, B, C] keeping A removes C before B",
       {sma("20"), rsi, obv},
       {sma("20")},
       {"chart.indicator_removed | " + p + "obv target=sub visible=on",
        "chart.indicator_removed | " + p + "rsi(14) target=sub visible=on"}},
  };
  for (const Case& c : cases) {
    edit([&](core::ChartWorkspace& w) { w.panes[0].indicators = c.before; });
    records->clear();
    workspace::set_pane_indicators(ctx, 0, c.after);
    ASSERT_EQ(records->size(), 1u) << c.what;
    EXPECT_EQ(records->back().hook, Hook::Many) << c.what;
    // The order of events counts. Updates and additions follow the new list, then the removals
    // come. obv before rsi is the order that results when the last old entry fills the place of
    // the matched one: [sma, rsi, obv] becomes [obv, rsi].
    EXPECT_EQ(last_events(), c.events) << c.what;
    EXPECT_EQ(pane(0).indicators, c.after) << c.what;
  }
  // The same list saves nothing; a pane past the end changes nothing.
  records->clear();
  workspace::set_pane_indicators(ctx, 0, pane(0).indicators);
  workspace::set_pane_indicators(ctx, 9, {ema});
  EXPECT_TRUE(records->empty());
  // With only the one-event hook a reordering is summarised with the new count.
  install_hooks(testing::kAudit | testing::kSave);
  // Puts two entries back so that the next call is a pure reordering. That has no event of its
  // own, yet this hook takes exactly one, hence the summary.
  edit([&](core::ChartWorkspace& w) { w.panes[0].indicators = {sma("20"), rsi}; });
  workspace::set_pane_indicators(ctx, 0, {rsi, sma("20")});
  EXPECT_EQ(last_events(),
            std::vector<std::string>{"chart.indicators_changed | workspace ws-1 pane 0 count=2"});
}

// Drawings.

TEST_F(WorkspaceMutations, DrawingChangesAreFoundById) {
  using testing::day;
  const auto a = testing::trend("d-a", day(0), "100", day(2), "110");
  const auto b = testing::horizontal("d-b", "50");
  const auto c = testing::vertical("d-c", day(5));
  auto a_locked = a;
  a_locked.locked = true;
  auto b_moved = b;
  b_moved.y = core::dec("50.00");  // the same price
  // Shares its id with a, so a list holding both has two entries for one old drawing.
  auto a_copy_moved = a;
  a_copy_moved.to.price = core::dec("120");
  const std::string p = "workspace ws-1 pane 1 drawing ";
  struct Case {
    const char* what;
    std::vector<core::Drawing> before;
    std::vector<core::Drawing> after;
    // A missing value and an empty list differ: nullopt expects no save, an empty vector expects a
    // save without events. A bare {} in the table would mean nullopt, so the empty list is spelled
    // out.
    std::optional<std::vector<std::string>> events;  // none: nothing saved
  };
  // Entries are paired by id and compared by value. In the last case both new entries find the old
  // d-a: the first equals it and stays silent, the second ends at 120 instead of 110 and is an
  // update, and d-b is absent from the new list and so deleted. The text leaves out prices, so
  // that update reads the same on both sides. Deletions come last, in the order of the old list.
  const Case cases[] = {
      {"unchanged", {a, b}, {a, b}, std::nullopt},
      {"the same price written another way", {a, b}, {a, b_moved}, std::nullopt},
      {"reordered", {a, b}, {b, a}, std::vector<std::string>{}},
      {"a lock",
       {a, b},
       {a_locked, b},
       std::vector<std::string>{"chart.drawing_updated | " + p +
                                "d-a kind=trendline from=kind=trendline id=d-a locked=false hidden=false "
                                "to=kind=trendline id=d-a locked=true hidden=false"}},
      {"drop one, add one",
       {a, b},
       {a, c},
       std::vector<std::string>{"chart.drawing_created | " + p + "d-c kind=vertical",
                                "chart.drawing_deleted | " + p + "d-b kind=horizontal"}},
      {"an empty list deletes all in the old order",
       {b, a, c},
       {},
       std::vector<std::string>{"chart.drawing_deleted | " + p + "d-b kind=horizontal",
                                "chart.drawing_deleted | " + p + "d-a kind=trendline",
                                "chart.drawing_deleted | " + p + "d-c kind=vertical"}},
      {"two new entries under one id are both checked",
       {a, b},
       {a, a_copy_moved},
       std::vector<std::string>{"chart.drawing_updated | " + p +
                                    "d-a kind=trendline from=kind=trendline id=d-a locked=false hidden=false "
                                    "to=kind=trendline id=d-a locked=false hidden=false",
                                "chart.drawing_deleted | " + p + "d-b kind=horizontal"}},
  };
  for (const Case& cs : cases) {
    edit([&](core::ChartWorkspace& w) { w.panes[1].drawings = cs.before; });
    records->clear();
    workspace::set_pane_drawings(ctx, 1, cs.after);
    if (!cs.events) {
      EXPECT_TRUE(records->empty()) << cs.what;
      EXPECT_EQ(pane(1).drawings, cs.before) << cs.what;
      continue;
    }
    ASSERT_EQ(records->size(), 1u) << cs.what;
    EXPECT_EQ(records->back().hook, Hook::Many) << cs.what;
    EXPECT_EQ(last_events(), *cs.events) << cs.what;
    EXPECT_EQ(pane(1).drawings, cs.after) << cs.what;
    EXPECT_EQ(records->back().workspace.panes[1].drawings, cs.after) << cs.what;
  }
  install_hooks(testing::kAudit);
  edit([&](core::ChartWorkspace& w) { w.panes[1].drawings = {a, b}; });
  // As with indicators, a pure reordering reaches the one-event hook as a summary with a count.
  workspace::set_pane_drawings(ctx, 1, {b, a});
  EXPECT_EQ(last_events(),
            std::vector<std::string>{"chart.drawings_changed | workspace ws-1 pane 1 count=2"});
  records->clear();
  // The workspace has panes 0 and 1, so index 2 is the first one past the end.
  workspace::set_pane_drawings(ctx, 2, {a});
  EXPECT_TRUE(records->empty());
}

// Rename and delete.

TEST_F(WorkspaceMutations, RenameTrimsAndStoresOnlyARealChange) {
  auto saves = std::make_shared<std::vector<core::ChartWorkspace>>();
  const state::Launcher<void(const core::ChartWorkspace&)> save =
      std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
          [saves](const core::ChartWorkspace& w) { saves->push_back(w); });
  const core::WorkspaceId id("ws-1");
  // Not the date of the fixture's clock, so the stamp check below shows that the time passed in is
  // the one used.
  const core::Instant now = core::Instant(std::chrono::sys_days(std::chrono::year{2025} / 2 / 3));
  auto rename = [&](std::string_view name, const core::WorkspaceId& which) {
    workspace::rename_workspace(which, name, ctx.page.workspace_list, ctx.page.open_workspaces, save, now);
  };
  // Blank, unchanged and not loaded: none of the three may save. Any toasts they raise are drained
  // before the next call, so that the count further down covers that call alone.
  rename("   ", id);
  rename("Unnamed workspace", id);
  rename("Tech", core::WorkspaceId("ws-listed-only"));
  (void)app::testing::drain_toasts();
  // Two zero-width spaces are text with nothing to see. The name is refused, and a toast gives the
  // reason.
  rename("\u200b\u200b", id);
  EXPECT_TRUE(saves->empty());
  EXPECT_TRUE(ws().auto_named);
  const auto told = app::testing::drain_toasts();
  ASSERT_EQ(told.size(), 1u) << "a name the rule refuses is told";
  EXPECT_EQ(told[0].title, "Workspace not renamed");
  EXPECT_EQ(told[0].body, std::optional<std::string>("workspace name has no visible characters"));

  // The no-break space is trimmed along with the plain space and the tab.
  rename(" \u00a0Tech\t", id);
  ASSERT_EQ(saves->size(), 1u);
  EXPECT_EQ(saves->back().name, "Tech");
  EXPECT_FALSE(ws().auto_named);
  EXPECT_EQ(ctx.page.workspace_list.get_untracked()[0].name, "Tech");
  EXPECT_EQ(ctx.page.workspace_list.get_untracked()[0].updated_at, now);

  // A user's name is no longer replaced when the first pane's subjects change.
  edit([](core::ChartWorkspace& w) { w.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"}}; });
  // This empties pane 0, which would turn the name of an auto-named workspace into "Unnamed
  // workspace".
  workspace::remove_pane_subject(ctx, 0, {core::PaneSubject::Kind::Ticker, "AAPL"});
  EXPECT_EQ(ws().name, "Tech");
}

TEST_F(WorkspaceMutations, APressOutsideTheTabsRenameFieldCommitsIntoTheWorkspace) {
  auto saves = std::make_shared<std::vector<core::ChartWorkspace>>();
  const state::Launcher<void(const core::ChartWorkspace&)> save =
      std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
          [saves](const core::ChartWorkspace& w) { saves->push_back(w); });
  // The tab signals are made by hand within the scope, so the rename flow can be driven without a
  // tab bar.
  const components::TabSignals tabs = scope.run([] {
    return components::TabSignals{
        reactive::create_signal(std::optional<std::string>()), reactive::create_signal(std::string()),
        reactive::create_signal(std::optional<size_t>()), reactive::create_signal(std::optional<size_t>())};
  });
  const auto on_rename = [&](const std::string& id, const std::string& name) {
    return workspace::rename_workspace(core::WorkspaceId(id), name, ctx.page.workspace_list,
                                       ctx.page.open_workspaces, save, core::Instant{});
  };
  // Covers x from 100 up to 260 and y from 40 up to 64. The left and top edges belong to the
  // field, the right and bottom ones do not.
  const components::InputRect field{100, 40, 160, 24};
  // The press the toolbar hands on: commit only when it lies outside the field.
  auto press = [&](const std::string& typed, double x, double y) {
    // Renaming is started again for each press, because a commit ends it. The typed text is set
    // afterwards so that it is what a commit reads.
    components::start_rename(true, "ws-1", ws().name, tabs);
    tabs.rename_text.set(typed);
    if (components::press_outside(field, x, y)) components::commit_rename(tabs, "ws-1", on_rename);
  };
  const std::string before = ws().name;
  press("  Growth  ", 100, 40);  // on the left and top edges: inside
  EXPECT_EQ(tabs.editing.get_untracked(), std::optional<std::string>("ws-1"));
  EXPECT_TRUE(saves->empty());
  press("   ", 260, 50);  // the right edge: outside
  EXPECT_EQ(tabs.editing.get_untracked(), std::nullopt) << "a blank name only ends renaming";
  press(before, 120, 64);  // the bottom edge
  EXPECT_EQ(tabs.editing.get_untracked(), std::nullopt);
  EXPECT_TRUE(saves->empty()) << "an unchanged name saves nothing";
  EXPECT_EQ(ws().name, before);

  // NaN compares false with every bound, so the point does not count as inside and the press
  // commits.
  press("  Growth  ", std::nan(""), 50);
  EXPECT_EQ(tabs.editing.get_untracked(), std::nullopt);
  ASSERT_EQ(saves->size(), 1u) << "saved once";
  EXPECT_EQ(saves->back().name, "Growth");
  EXPECT_FALSE(saves->back().auto_named);
  EXPECT_EQ(ws().name, "Growth");
}

TEST_F(WorkspaceMutations, RemoveHandsTheSelectionToTheNeighbour) {
  struct Case {
    const char* what;
    std::vector<std::string> tabs;
    std::optional<std::string> current;
    std::string removed;
    // Where the removed tab stands in the list; the caller passes it along with the id.
    size_t position;
    std::vector<std::string> left;
    std::optional<std::string> current_after;
  };
  // When the current tab goes, the one after its position takes over, or the one before when none
  // follows: in [a, b, c], removing a at 0 gives b and removing c at 2 gives b too. Removing
  // another tab leaves the current id alone. zz is not listed, so no row is dropped, but it is the
  // current id: position 0 still hands over to index 1, b, and the delete hook still runs.
  const Case cases[] = {
      {"the current first of three", {"a", "b", "c"}, "a", "a", 0, {"b", "c"}, "b"},
      {"the current last", {"a", "b", "c"}, "c", "c", 2, {"a", "b"}, "b"},
      {"the only tab", {"a"}, "a", "a", 0, {}, std::nullopt},
      {"another tab than the current", {"a", "b", "c"}, "a", "b", 1, {"a", "c"}, "a"},
      {"an unknown current id", {"a", "b"}, "zz", "zz", 0, {"a", "b"}, "b"},
  };
  for (const Case& c : cases) {
    // Clears ws-1 from SetUp and the tabs of the case before. put then appends, so the list has
    // the order of tabs.
    ctx.page.open_workspaces.set({});
    ctx.page.workspace_list.set({});
    for (const auto& t : c.tabs) {
      core::ChartWorkspace w;
      w.id = core::WorkspaceId(t);
      put(w);
    }
    ctx.page.current_workspace_id.set(c.current ? std::optional(core::WorkspaceId(*c.current))
                                                : std::nullopt);
    std::vector<std::string> deleted;
    // Holds deleted by reference, so the hook must not be called after this round of the loop.
    const state::Launcher<void(const core::WorkspaceId&)> hook =
        std::make_shared<const std::function<void(const core::WorkspaceId&)>>(
            [&](const core::WorkspaceId& id) { deleted.push_back(id.str()); });
    workspace::remove_workspace(core::WorkspaceId(c.removed), c.position, ctx.page.workspace_list,
                                ctx.page.current_workspace_id, ctx.page.open_workspaces, hook);
    std::vector<std::string> left;
    for (const auto& r : ctx.page.workspace_list.get_untracked()) left.push_back(r.id.str());
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_FALSE(ctx.page.open_workspaces.get_untracked().contains(core::WorkspaceId(c.removed))) << c.what;
    const auto cur = ctx.page.current_workspace_id.get_untracked();
    EXPECT_EQ(cur ? std::optional(cur->str()) : std::nullopt, c.current_after) << c.what;
    EXPECT_EQ(deleted, std::vector<std::string>{c.removed}) << c.what;
  }
}

// Drawing comparison, the deletion filter and the closes of a correlation.

TEST(DrawingComparison, ValuesNotSpellingsCount) {
  using testing::day;
  // The two differ only in trailing zeros, so their prices are equal as decimals, and with them
  // the anchors and the drawings.
  auto a = testing::trend("d-1", day(0), "100", day(1), "1.5");
  auto b = testing::trend("d-1", day(0), "100.00", day(1), "1.50");
  EXPECT_TRUE(core::drawing::anchors_equal(a.from, b.from));
  EXPECT_TRUE(core::drawing::drawings_equal(a, b));
  b.hidden = true;
  EXPECT_FALSE(core::drawing::drawings_equal(a, b));
  // b goes back to a before the next difference, so that a failing check has one cause only.
  b = a;
  // One nanosecond is enough to differ: times are compared exactly, not rounded to a second or a
  // day.
  b.to.ts += std::chrono::nanoseconds(1);
  EXPECT_FALSE(core::drawing::anchors_equal(a.to, b.to));
  b = a;
  // Symbols are compared with their case.
  b.from.security = "aapl";
  EXPECT_FALSE(core::drawing::drawings_equal(a, b));
  // The same id with another kind: an id alone does not make two drawings equal.
  auto h = testing::horizontal("d-1", "100");
  EXPECT_FALSE(core::drawing::drawings_equal(a, h));  // another variant
}

TEST(DrawingComparison, DeletingTheSelectionKeepsLockedDrawings) {
  // The locked drawing stands in the middle, so with all three selected the walk has to pass
  // deleted entries on both sides of it.
  auto locked = testing::horizontal("d-2", "2");
  locked.locked = true;
  const std::vector<core::Drawing> drawings = {testing::horizontal("d-1", "1"), locked,
                                               testing::horizontal("d-3", "3")};
  struct Case {
    std::set<core::DrawingId> selection;
    std::vector<std::string> kept;
  };
  // A selected drawing goes unless it is locked: selecting all three leaves d-2, and selecting d-2
  // alone leaves the list as it was.
  const Case cases[] = {
      {{}, {"d-1", "d-2", "d-3"}},
      {{did("d-2")}, {"d-1", "d-2", "d-3"}},
      {{did("d-1"), did("d-2")}, {"d-2", "d-3"}},
      {{did("d-1"), did("d-2"), did("d-3")}, {"d-2"}},
  };
  for (const Case& c : cases) {
    // A view that the calls below shorten: each returns the next drawing to keep and moves rest
    // past it, which is what ends the loop. It is made anew for each case, since a finished walk
    // has used it up.
    std::span<const core::Drawing> rest(drawings);
    std::vector<std::string> kept;
    while (auto d = core::drawing::next_kept_after_delete(rest, c.selection)) kept.push_back(d->id.str());
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace chart_workspace_mutations_test
}  // namespace
}  // namespace vek::app
