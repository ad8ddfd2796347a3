/*
 * Checks the chart page's object list: how panes become titled groups of drawing and indicator
 * rows, how the indicator catalog is filtered, and how rows are selected, deleted and hidden.
 * Small builders make subjects, drawings, panes and workspaces as plain values, which the tests
 * hand straight to the functions under test. Tests that need signals or effects run their bodies
 * inside the fixture's scope, and lambdas over local vectors take the place of real pane storage.
 * The last test covers a signal that mirrors a computed list and must stay quiet when that list
 * comes out equal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/inspector/objects_model.h"
#include "app/logic/pages/chart/objects.h"

namespace vek::app {
namespace {
namespace chart_objects_test {

using core::Drawing;
using core::DrawingId;
using core::PaneSubject;
using reactive::create_signal;
using K = Drawing::Kind;

// Gives each test its own child scope, so the effects a test creates in it end with that test
// instead of reacting during the next one.
class ChartObjects : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  // The root is just an initial value: SetUp replaces it with a child before the test body runs,
  // so TearDown disposes the child and not the root.
  reactive::Scope scope = reactive::Scope::root();
};

PaneSubject ticker(std::string t) { return PaneSubject{PaneSubject::Kind::Ticker, std::move(t)}; }
PaneSubject portfolio() { return PaneSubject{PaneSubject::Kind::Portfolio, {}}; }

// Writes the security to both anchors, so a test need not know which one a given kind is labelled
// from.
Drawing drawing(K kind, std::string id, std::string security = {}) {
  Drawing d;
  d.kind = kind;
  d.id = DrawingId(std::move(id));
  d.from.security = security;
  d.at.security = security;
  return d;
}

core::ChartWorkspace workspace_of(std::vector<core::Pane> panes) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.panes = std::move(panes);
  return ws;
}

core::Pane pane(std::vector<PaneSubject> subjects, std::vector<Drawing> drawings = {},
                std::vector<core::IndicatorInstance> indicators = {}) {
  core::Pane p;
  p.symbols = std::move(subjects);
  p.drawings = std::move(drawings);
  p.indicators = std::move(indicators);
  return p;
}

TEST_F(ChartObjects, GroupsListOnlyPanesWithObjectsUnderTheirTitles) {
  const objects::LabelContext labels;
  const Drawing line = drawing(K::TrendLine, "d-1");
  struct Case {
    const char* what;
    std::vector<PaneSubject> subjects;
    std::string title;
  };
  // Titles count panes from one, so index 1 reads "Pane 2". With no subjects the dash is dropped
  // too, and with four the first two are named and an ellipsis stands for the rest.
  const std::vector<Case> cases = {
      {"no subjects", {}, "Pane 2"},
      {"portfolio then a ticker", {portfolio(), ticker("AAPL")}, "Pane 2 \u2014 Portfolio, AAPL"},
      {"four subjects",
       {ticker("AAPL"), ticker("MSFT"), ticker("NVDA"), ticker("GOOG")},
       "Pane 2 \u2014 AAPL, MSFT, \u2026"},
  };
  for (const Case& c : cases) {
    // Only the second pane carries anything: one group, at index 1.
    const auto groups =
        objects::build_pane_objects(labels, workspace_of({pane({ticker("SPY")}), pane(c.subjects, {line})}));
    // Stops the test here on a wrong count, because the next lines read groups[0]. The streamed
    // text names the failing case.
    ASSERT_EQ(groups.size(), 1u) << c.what;
    EXPECT_EQ(groups[0].pane_index, 1u) << c.what;
    EXPECT_EQ(groups[0].title, c.title) << c.what;
  }
  // No workspace at all, and a workspace whose panes hold neither drawings nor indicators, both
  // give an empty list.
  EXPECT_TRUE(objects::build_pane_objects(labels, std::nullopt).empty());
  EXPECT_TRUE(objects::build_pane_objects(labels, workspace_of({pane({ticker("AAPL")}), pane({})})).empty());
}

TEST_F(ChartObjects, DrawingRowsNameTheirKindAndSymbol) {
  const objects::LabelContext labels;
  Drawing hidden = drawing(K::Rect, "d-5");
  hidden.hidden = true;
  hidden.locked = true;
  core::IndicatorInstance sma =
      inspector::default_indicator(core::IndicatorKind::Sma, core::IndicatorTarget::Main);
  core::IndicatorInstance rsi =
      inspector::default_indicator(core::IndicatorKind::Rsi, core::IndicatorTarget::Separate);
  rsi.style.visible = false;
  const auto groups = objects::build_pane_objects(
      labels, workspace_of({pane({ticker("AAPL")},
                                 {drawing(K::Horizontal, "d-1", "MSFT"), drawing(K::TrendLine, "d-2", "MSFT"),
                                  drawing(K::Text, "d-3", "  "), drawing(K::Measurement, "d-4"), hidden},
                                 {sma, rsi}),
                            pane({}, {drawing(K::Horizontal, "d-6"), drawing(K::Vertical, "d-7", "NVDA")})}));
  ASSERT_EQ(groups.size(), 2u);
  const auto& rows = groups[0].drawings;
  ASSERT_EQ(rows.size(), 5u);
  // A horizontal line always takes the pane's symbol; the others their anchor's, else the pane's.
  EXPECT_EQ(rows[0].label, "Horizontal line \u2014 AAPL");
  EXPECT_EQ(rows[1].label, "Trend line \u2014 MSFT");
  // The anchor's security is two spaces. A blank one counts as missing, so the label falls back to
  // the pane's AAPL.
  EXPECT_EQ(rows[2].label, "Text \u2014 AAPL");
  EXPECT_EQ(rows[3].label, "Measurement \u2014 AAPL");
  EXPECT_EQ(rows[3].glyph, "\u21d4");
  // Compares the whole row, so the id, label, glyph and both flags must all match.
  EXPECT_EQ(rows[4],
            (inspector_lists::ObjectRow{DrawingId("d-5"), "Rectangle \u2014 AAPL", "\u25a1", true, true}));
  ASSERT_EQ(groups[0].indicators.size(), 2u);
  // The index is the indicator's position in the pane: SMA was passed first and gets 0, RSI gets
  // 1.
  EXPECT_EQ(groups[0].indicators[0], (inspector_lists::ObjectIndicatorRow{"SMA(20)", 0, true}));
  EXPECT_EQ(groups[0].indicators[1].index, 1u);
  EXPECT_FALSE(groups[0].indicators[1].visible);
  // A pane without subjects: the name alone, unless the anchor names a security.
  ASSERT_EQ(groups[1].drawings.size(), 2u);
  EXPECT_EQ(groups[1].drawings[0].label, "Horizontal line");
  EXPECT_EQ(groups[1].drawings[1].label, "Vertical line \u2014 NVDA");
  EXPECT_TRUE(groups[1].indicators.empty());
}

TEST_F(ChartObjects, CatalogMatchesTakeTheGroupAndTheQueryAsTyped) {
  using inspector::IndicatorGroup;
  // Collects every match in catalog order. Each call has to move rest past the entry it returns,
  // otherwise the loop would find the same entry forever.
  const auto matches = [](IndicatorGroup group, std::string_view query) {
    std::vector<std::string> out;
    std::span<const inspector::IndicatorCatalogEntry> rest = inspector::indicator_catalog();
    while (auto e = inspector_lists::next_catalog_match(rest, group, query))
      out.emplace_back(e->abbreviation);
    return out;
  };
  // "vol" finds every volatility entry through the group's name.
  EXPECT_EQ(matches(IndicatorGroup::Volatility, "vol"), (std::vector<std::string>{"BB", "ATR", "Drawdown"}));
  // An empty query filters nothing out, leaving the group as the sole condition.
  EXPECT_EQ(matches(IndicatorGroup::Volatility, ""), (std::vector<std::string>{"BB", "ATR", "Drawdown"}));
  // Case is not folded: "Vol" finds nothing where "vol" found three, so a caller wanting either
  // case to match must lower the query first.
  EXPECT_TRUE(matches(IndicatorGroup::Volatility, "Vol").empty());
  // None of these abbreviations contains "moving", so an entry's longer text is searched as well.
  EXPECT_EQ(matches(IndicatorGroup::Trend, "moving"), (std::vector<std::string>{"SMA", "EMA", "WMA"}));
  EXPECT_EQ(matches(IndicatorGroup::Volume, "obv"), (std::vector<std::string>{"OBV"}));
}

TEST_F(ChartObjects, SelectingARowLeavesOnlyItSelectedInItsPane) {
  scope.run([] {
    const core::WorkspaceId ws("ws-1");
    // Selections are keyed by workspace id and pane index together; pane 1 is filled to show that
    // a click in pane 0 leaves it alone.
    auto selection = create_signal(objects::Selection{
        {{ws, 0}, {DrawingId("a"), DrawingId("b"), DrawingId("c")}},
        {{ws, 1}, {DrawingId("x")}},
    });
    auto id = create_signal(std::optional<core::WorkspaceId>(ws));
    objects::select_only_drawing(selection, id, 0, DrawingId("b"));
    // A copy of the map, kept to compare against after the click without a workspace below.
    const auto now = selection.get_untracked();
    EXPECT_EQ(now.at({ws, 0}), std::set<DrawingId>{DrawingId("b")});
    EXPECT_EQ(now.at({ws, 1}), std::set<DrawingId>{DrawingId("x")});
    EXPECT_TRUE(objects::is_drawing_selected(selection, id, 0, DrawingId("b")));
    EXPECT_FALSE(objects::is_drawing_selected(selection, id, 0, DrawingId("a")));
    // Pane 2 has no entry in the map, which must read as not selected.
    EXPECT_FALSE(objects::is_drawing_selected(selection, id, 2, DrawingId("b")));

    // Without a workspace id nothing is selected and a click changes nothing.
    id.set(std::nullopt);
    EXPECT_FALSE(objects::is_drawing_selected(selection, id, 0, DrawingId("b")));
    objects::select_only_drawing(selection, id, 1, DrawingId("y"));
    EXPECT_EQ(selection.get_untracked(), now);
  });
}

TEST_F(ChartObjects, DeletingADrawingTakesItOutOfThePaneAndItsSelection) {
  scope.run([] {
    const core::WorkspaceId ws("ws-1");
    // Two drawings share the id "a" on purpose, since deletion goes by id and not by position.
    std::vector<Drawing> list = {drawing(K::TrendLine, "a"), drawing(K::Rect, "b"), drawing(K::Fib, "a")};
    std::vector<std::pair<size_t, std::vector<Drawing>>> commits;
    objects::RowContext c;
    c.pane_drawings = [&](size_t) { return list; };
    c.commit_drawings = [&](size_t pane, std::vector<Drawing> l) {
      // Records a copy before the list is moved from; in the opposite order the recorded commit
      // could be empty.
      commits.emplace_back(pane, l);
      list = std::move(l);
    };
    c.workspace_id = create_signal(std::optional<core::WorkspaceId>(ws));
    c.selection = create_signal(objects::Selection{{{ws, 3}, {DrawingId("b")}}});
    int notified = 0;
    // An effect runs once when created, so notified starts at 1 and each later write to the
    // selection adds one.
    reactive::create_effect([&] {
      c.selection.track();
      ++notified;
    });

    // Unselected, and shared by two drawings: both go, the selection is not written.
    inspector::delete_drawing(c, 3, DrawingId("a"));
    // Both drawings leave in a single commit, not one commit each.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].first, 3u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, DrawingId("b"));
    EXPECT_EQ(notified, 1);

    // The only selected drawing: its pane's entry leaves the map.
    inspector::delete_drawing(c, 3, DrawingId("b"));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(c.selection.get_untracked().empty());
    EXPECT_EQ(notified, 2);

    // Gone meanwhile: nothing.
    inspector::delete_drawing(c, 3, DrawingId("b"));
    // An id that is no longer in the list must not cause a commit, not even of an unchanged list.
    EXPECT_EQ(commits.size(), 2u);
  });
}

TEST_F(ChartObjects, HidingFlipsOnlyTheFirstDrawingWithTheId) {
  std::vector<Drawing> list = {drawing(K::TrendLine, "a"), drawing(K::Rect, "a")};
  std::vector<std::vector<Drawing>> stored;
  auto get = [&] { return list; };
  // Records the result without storing it back, so the second call still starts from the original
  // list.
  auto apply = [&](const std::vector<Drawing>& l) { stored.push_back(l); };
  objects::toggle_drawing_hidden(get, apply, DrawingId("a"));
  objects::toggle_drawing_hidden(get, apply, DrawingId("gone"));
  // Just the first call was applied: the unknown id "gone" never reaches apply.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0][0].hidden);
  EXPECT_FALSE(stored[0][1].hidden);
}

TEST_F(ChartObjects, TheMirrorWritesOnlyARealChange) {
  scope.run([] {
    auto source = create_signal(std::vector<int>{1, 2, 3});
    auto unrelated = create_signal(0);
    auto target = create_signal(std::vector<int>());
    // The mirror fills the target right away, before the counting effect below exists, so that
    // first write is not counted.
    chart_bindings::mirror_if_changed<int>(target, [source, unrelated] {
      // Tracking a signal that does not affect the result makes the mirror recompute an equal
      // list, which is the case to be ignored.
      unrelated.track();
      return source.get();
    });
    int wakes = 0;
    reactive::create_effect([&] {
      target.track();
      ++wakes;
    });
    EXPECT_EQ(target.get_untracked(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wakes, 1);
    unrelated.set(1);  // the same list again
    source.set({1, 2, 3});
    EXPECT_EQ(wakes, 1);
    // Same length with one element changed, so comparing sizes would not be enough.
    source.set({1, 2, 4});
    EXPECT_EQ(wakes, 2);
    // The new list is a prefix of the old {1, 2, 4}, so comparing just the shared elements would
    // miss this change.
    source.set({1, 2});
    EXPECT_EQ(wakes, 3);
  });
}

}  // namespace chart_objects_test
}  // namespace
}  // namespace vek::app
