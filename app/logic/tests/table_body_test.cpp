/*
 * Checks the table component from its smallest parts up: line keys, the window of lines a viewport
 * shows, the plan that leads from one window to the next, clicks, sorting and column widths. Many
 * tests run a plain function over a list of cases. The tests at the end join the parts: a model is
 * made from a config and a state, body_effect watches its lines and viewport, and each BodyUpdate
 * it hands over is recorded. Tests that use signals run inside a reactive scope, and the body
 * tests send a resize first, because lines are built once the viewport has a height.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/activation.h"
#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/reconcile.h"
#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/components/table/table.h"
#include "app/logic/kit/components/table/text_advances.h"
#include "app/logic/kit/components/table/viewport.h"
#include "app/logic/tests/table_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/decimal.h"
#include "core/unicode.h"
#include "test_data_dir.h"

namespace vek::app::components::table {
namespace {

using namespace std::chrono_literals;
using testing::Item;
using testing::TableTest;

// Cases written by tests/data/table/hash_texts.py, an implementation of its own: the hash
// in hex, then each text after a tab.
TEST(TableRowKeys, HashTextsMatchesTheReferenceValues) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/table/hash_texts.txt");
  ASSERT_TRUE(in) << "reference file missing";
  std::string line;
  size_t cases = 0;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    const std::string want = line.substr(0, tab);
    std::vector<std::string> texts;
    // Cuts the rest of the line at its tabs: for "1f", "a" and "b" with tabs between, it starts at
    // 2, takes "a", goes on from 4 and takes "b" up to the end. A tab at the end of the line adds
    // one empty text.
    for (size_t at = tab; at != std::string::npos;) {
      const size_t next = line.find('\t', at + 1);
      texts.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
    // Made after the loop, once texts has stopped growing: growth moves the strings, and views
    // taken earlier could point at freed storage.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    EXPECT_EQ(hex_u64(hash_texts(views)), want) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 10u);
}

TEST(TableRowKeys, EachLineKindHasItsKey) {
  EXPECT_EQ(hex_u64(0), "0");
  EXPECT_EQ(hex_u64(0xABC), "abc");
  EXPECT_EQ(hex_u64(~uint64_t{0}), "ffffffffffffffff");

  const std::function<std::string(const Item&)> row_key = [](const Item& i) { return i.id; };
  const std::function<uint64_t(const Item&)> fingerprint = [](const Item& i) {
    return uint64_t(i.value) * 0x100;
  };
  const Item item{"h-7", "x", 0xAB};
  EXPECT_EQ(line_key(DisplayRow<Item>(Data<Item>{item}), row_key, fingerprint), "d:h-7#ab00");
  // Without a fingerprint the key is the row's id alone, so a changed value would leave the key,
  // and with it the built line, as it was.
  EXPECT_EQ(line_key(DisplayRow<Item>(Data<Item>{item}), row_key, {}), "d:h-7");

  // The hashes below are reference values: H("AAPL") and H("", "", "", "").
  Group g;
  g.key = "acct-1";
  EXPECT_EQ(group_line_key(g), "g:acct-1#52c40c8874cad6e2");  // no value text hashes as ""
  g.info.value_text = "";
  EXPECT_EQ(group_line_key(g), "g:acct-1#52c40c8874cad6e2");
  EXPECT_EQ(cash_line_key(Cash{"cash-1", "AAPL", true}), "c:cash-1#dd051abbbc12d697");
  EXPECT_EQ(sum_line_key(Sum{"total", "Total", core::dec("-12.50"), nullptr, 0}), "s:total#-12.50");
  EXPECT_EQ(sum_line_key(Sum{"total", "Total", core::dec("3"), nullptr, 0}), "s:total#3");
}

TEST(TableViewport, WindowHoldsExactlyTheLinesInView) {
  // top and bottom are the visible range in pixels. The wanted window holds the first line, the
  // line after the last, the pixel top of the first line and the height of all lines together.
  struct Case {
    double top, bottom;
    size_t count;
    LineWindow want;
  };
  // With lines of 36 px, the range 18 to 378 starts at 18 / 36 = 0.5, rounded down to 0, and ends
  // at 378 / 36 = 10.5, rounded up to 11. Both ends are held at count, so 5000 gives 100 and 100,
  // an empty window.
  const std::vector<Case> cases = {
      {0, 360, 100, {0, 10, 0, 3600}},
      {18, 378, 100, {0, 11, 0, 3600}},  // first and last partly visible
      {360, 720, 100, {10, 20, 360, 3600}},
      {3600, 3960, 100, {100, 100, 3600, 3600}},  // past the end: nothing built
      {5000, 5360, 100, {100, 100, 3600, 3600}},
      {0, 360, 4, {0, 4, 0, 144}},
      {0, 0, 100, {0, 0, 0, 3600}},  // not laid out yet
      {0, 360, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_window(c.top, c.bottom, 36, c.count), c.want) << c.top << ".." << c.bottom;
  }
}

// Lines of differing heights: equal heights give what the fixed height gives; a short line
// between tall ones is in the window only while it meets the viewport.
TEST(TableViewport, TheWindowOverLineTopsFollowsEachLinesHeight) {
  for (const size_t count : {size_t{0}, size_t{4}, size_t{100}}) {
    std::vector<double> tops;
    // There is one entry more than there are lines, the last being the full height, so an empty
    // list is {0} and not an empty vector.
    for (size_t i = 0; i <= count; ++i) tops.push_back(36.0 * static_cast<double>(i));
    for (const auto& [top, bottom] : std::vector<std::pair<double, double>>{
             {0, 360}, {18, 378}, {360, 720}, {3600, 3960}, {5000, 5360}, {0, 0}, {-40, 20}}) {
      EXPECT_EQ(line_window(top, bottom, tops), line_window(top, bottom, 36, count))
          << count << " lines, " << top << ".." << bottom;
    }
  }
  // A 30 px heading, an 80 px row, a 30 px heading, an 80 px row.
  const std::vector<double> tops = {0, 30, 110, 140, 220};
  EXPECT_EQ(line_window(0, 30, tops), (LineWindow{0, 1, 0, 220}));
  EXPECT_EQ(line_window(29, 111, tops), (LineWindow{0, 3, 0, 220}));
  EXPECT_EQ(line_window(110, 140, tops), (LineWindow{2, 3, 110, 220}));
  EXPECT_EQ(line_window(139, 400, tops), (LineWindow{2, 4, 110, 220}));
  EXPECT_EQ(line_window(220, 400, tops), (LineWindow{4, 4, 220, 220}));
}

// Ten lines in view, three a frame: 3, 6, 9, then the rest and no budget from then on;
// waiting while nothing shows; a window that fits at once.
TEST(TableViewport, TheLineBudgetGrowsUntilTheWindowIsWholeOnce) {
  // The budget cuts the end of the window alone; the top and the full height stay, so the scroll
  // range does not change while lines are filled in.
  EXPECT_EQ(within_budget({0, 10, 0, 3600}, 3), (LineWindow{0, 3, 0, 3600}));
  EXPECT_EQ(within_budget({10, 20, 360, 3600}, 3), (LineWindow{10, 13, 360, 3600}));
  EXPECT_EQ(within_budget({0, 2, 0, 72}, 3), (LineWindow{0, 2, 0, 72}));
  EXPECT_EQ(within_budget({0, 10, 0, 3600}, kNoLineBudget), (LineWindow{0, 10, 0, 3600}));

  // From 9 the next step would be 12, which covers the 10 lines in view, so the budget is lifted
  // instead. The size check ends the loop, and the comparison then fails, if the budget is not
  // lifted in time.
  std::vector<size_t> budgets = {3};
  while (budgets.back() != kNoLineBudget && budgets.size() < 10)
    budgets.push_back(next_line_budget(budgets.back(), 3, 10, 100));
  EXPECT_EQ(budgets, (std::vector<size_t>{3, 6, 9, kNoLineBudget}));
  EXPECT_EQ(next_line_budget(3, 3, 0, 100), 3u) << "not laid out yet";
  EXPECT_EQ(next_line_budget(3, 3, 0, 0), 3u) << "no line yet: the first rows still come over frames";
  EXPECT_EQ(next_line_budget(3, 3, 2, 2), kNoLineBudget);
  // Once lifted, the budget stays lifted, so later scrolling does not bring lines in by steps.
  EXPECT_EQ(next_line_budget(kNoLineBudget, 3, 10, 100), kNoLineBudget);
}

TEST_F(TableTest, ViewportSignalsAreWrittenOnlyWhenTheyMove) {
  in_scope([&] {
    auto v = make_viewport(974);
    std::vector<std::string> runs;
    // Each effect runs once when it is created, which gives "x0" and the first width, and again
    // when its signal notifies, so runs shows which events reached a watcher.
    reactive::create_effect([&] { runs.push_back("x" + std::to_string(int(v.scroll_x.get()))); });
    reactive::create_effect([&] { runs.push_back("w" + std::to_string(v.row_width.get())); });
    // The rectangle is left, top, right, bottom: the offset becomes 120 and the height 480 - 120 =
    // 360. Left stays 0, so the watcher of scroll_x does not run again.
    on_body_scroll(v, {0, 120, 800, 480});  // vertical only
    EXPECT_EQ(v.scroll_y.get_untracked(), 120);
    EXPECT_EQ(v.viewport_height.get_untracked(), 360);
    // The row width is the larger of viewport and content: 600 against 974 keeps 974, while 1200
    // replaces it.
    on_body_resize(v, {0, 0, 600, 360}, 974);  // narrower than the content
    EXPECT_EQ(v.row_width.get_untracked(), 974);
    on_body_resize(v, {0, 0, 1200, 360}, 974);
    on_body_resize(v, {0, 0, 1200.3, 360}, 974);
    EXPECT_EQ(v.row_width.get_untracked(), 1200);
    // A new width is compared with the stored 1200, not with the last one seen: 1200.3 was off by
    // 0.3 and dropped, 1200.6 is off by 0.6 and written.
    on_body_resize(v, {0, 0, 1200.6, 360}, 974);
    EXPECT_EQ(v.row_width.get_untracked(), 1200.6);
    EXPECT_EQ(runs, (std::vector<std::string>{"x0", "w974.000000", "w1200.000000", "w1200.600000"}));
  });
}

TEST(TableReconcile, PlansOnlyWhatChanged) {
  using Move = ReconcilePlan::Move;
  // A KeyWindow is the index of its first line and the keys from there on. The plan lists removed
  // lines by old index, added lines by new index, and moves as old and new index, counted from the
  // start of the list and not of the window.
  struct Case {
    const char* name;
    KeyWindow before, after;
    ReconcilePlan want;
  };
  const std::vector<Case> cases = {
      {"no change", {0, {"a", "b", "c"}}, {0, {"a", "b", "c"}}, {}},
      {"first run", {0, {}}, {0, {"a", "b"}}, {{}, {0, 1}, {}}},
      {"insert in the middle", {0, {"a", "b", "c"}}, {0, {"a", "x", "b", "c"}}, {{}, {1}, {{1, 2}, {2, 3}}}},
      {"remove", {0, {"a", "b", "c"}}, {0, {"a", "c"}}, {{1}, {}, {{2, 1}}}},
      {"reorder", {0, {"a", "b", "c"}}, {0, {"c", "a", "b"}}, {{}, {}, {{2, 0}, {0, 1}, {1, 2}}}},
      {"changed key rebuilds that line", {0, {"a#1", "b#1"}}, {0, {"a#1", "b#2"}}, {{1}, {1}, {}}},
      {"scroll by one line moves nothing", {0, {"a", "b", "c"}}, {1, {"b", "c", "d"}}, {{0}, {3}, {}}},
      {"duplicate keys pair in order", {0, {"a", "a"}}, {0, {"a"}}, {{1}, {}, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_reconcile(c.before, c.after), c.want) << c.name;
  }
  EXPECT_TRUE(plan_reconcile({0, {"a"}}, {0, {"a"}}).empty());
  (void)Move{};
}

TEST(TableActivation, DoubleClicksPairWithinTheWindowOnOneKey) {
  const auto t0 = ClickTime{} + 10s;
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    struct Click {
      std::string key;
      std::chrono::milliseconds at;
      bool want;
    };
    // Two clicks pair up to and including 400 ms apart. A pair uses up both clicks, so the third
    // of four quick ones starts anew and the fourth pairs with it. A click on another key replaces
    // the remembered one: A, B, A gives no pair although the two A clicks are 200 ms apart.
    const std::vector<std::vector<Click>> sequences = {
        {{"A", 0ms, false}, {"A", 350ms, true}},
        {{"A", 0ms, false}, {"A", 400ms, true}},
        {{"A", 0ms, false}, {"A", 450ms, false}},
        {{"A", 0ms, false}, {"B", 100ms, false}, {"A", 200ms, false}},
        {{"A", 0ms, false}, {"A", 100ms, true}, {"A", 200ms, false}, {"A", 300ms, true}},  // a new pair
        {{"A", 500ms, false}, {"A", 0ms, true}},  // the clock went back: no time passed
        {{"A", 0ms, false}, {"a", 10ms, false}},  // byte for byte
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
      LastClickSlot slot = reactive::create_signal(std::optional<LastClick>{});
      for (const auto& c : sequences[s]) {
        // The call also records the click in the slot, so it must be made once for each click and
        // in order.
        EXPECT_EQ(is_double_click(slot, c.key, t0 + c.at), c.want)
            << "sequence " << s << " at " << c.at.count();
      }
    }
  });
  scope.dispose();
}

TEST(TableActivation, ClickOutcomes) {
  int asked = 0;
  // Counts its calls, because the real question has an effect: is_double_click changes its slot,
  // so asking when the answer is not needed could start or use up a pair.
  auto dbl = [&](bool answer) {
    return std::function<bool()>([&asked, answer] {
      ++asked;
      return answer;
    });
  };
  EXPECT_EQ(click_outcome(false, true, {}, dbl(true)), ClickOutcome::None);
  EXPECT_EQ(click_outcome(true, true, {true, true}, dbl(true)), ClickOutcome::ActivateChart);
  EXPECT_EQ(click_outcome(true, false, {}, dbl(false)), ClickOutcome::Activate);
  EXPECT_EQ(asked, 0);  // only a plain click on a double-click table asks
  EXPECT_EQ(click_outcome(true, true, {}, dbl(false)), ClickOutcome::Select);
  EXPECT_EQ(click_outcome(true, true, {}, dbl(true)), ClickOutcome::Activate);
  EXPECT_EQ(click_outcome(true, true, {false, true}, dbl(false)),
            ClickOutcome::Select);  // keyboard: no modifier
  EXPECT_EQ(asked, 3);
}

TEST_F(TableTest, RowClicksSelectByKeyAndActivateOnTheSecondClick) {
  in_scope([&] {
    std::vector<std::pair<std::string, bool>> opened;
    auto config = config_for();
    config.on_activate = [&](const Item& i, bool chart) { opened.emplace_back(i.id, chart); };
    // The values matter later: as given, b stands at index 1; sorted by value downwards the order
    // is c, a, b, which puts b at 2.
    auto state = make_table_state<Item>({{"a", "", 2}, {"b", "", 1}, {"c", "", 3}});
    create_table_model(config, state);
    LastClickSlot last = reactive::create_signal(std::optional<LastClick>{});
    const auto t0 = ClickTime{} + 1s;
    auto click = [&](const char* id, ClickTime at, ClickInput in = {}) {
      const Item row =
          state.display_rows.get_untracked()[*index_of_key(id, config.row_key, state.display_rows)];
      row_click(row, id, config.row_key, config.on_activate, true, state.selected, state.display_rows, last,
                in, at);
    };
    click("b", t0);
    EXPECT_EQ(state.selected.get_untracked(), 1u);
    click("b", t0 + 300ms);
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"b", false}}));
    click("b", t0 + 900ms);  // a fresh pair: selects again
    click("c", t0 + 1000ms, {true, true});
    EXPECT_EQ(opened.back(), (std::pair<std::string, bool>{"c", true}));
    EXPECT_EQ(state.selected.get_untracked(), 1u);  // the command click does not select

    // A new order moves another row under the selected index: the selection and its
    // highlight go with b to its new place.
    auto selected_b = [&] {
      return is_selected_row<Item>("b", config.row_key, state.selected, state.display_rows);
    };
    EXPECT_TRUE(selected_b());
    state.sort.set(TableSort{1, true});
    EXPECT_TRUE(selected_b());
    EXPECT_EQ(state.selected.get_untracked(), 2u);
    // Row a now stands at index 1, the one selected before the sort, and must not take over the
    // highlight.
    EXPECT_FALSE(is_selected_row<Item>("a", config.row_key, state.selected, state.display_rows));
  });
}

TEST(TableHeader, LabelAndClickFollowTheEffectiveSort) {
  // A direction of None means there is no default sort, so the column 0 beside it is not a choice
  // of column.
  const DefaultSort none{0, SortDirection::None};
  const DefaultSort col3_desc{3, SortDirection::Descending};
  EXPECT_EQ(header_label("Value", 1, std::nullopt), "Value");
  EXPECT_EQ(header_label("Value", 3, effective_sort(std::nullopt, col3_desc)), "Value \u25BC");
  EXPECT_EQ(header_label("Value", 3, TableSort{3, false}), "Value \u25B2");
  EXPECT_EQ(header_label("Name", 0, TableSort{3, false}), "Name");

  struct Case {
    const char* name;
    size_t column;
    bool sortable, desc_first;
    std::optional<TableSort> sort;
    DefaultSort fallback;
    std::optional<TableSort> want;
  };
  // A click works on the sort in effect, not just the stored one: with column 3 descending by
  // default, the first click there makes it ascending. desc_first counts when the click moves to a
  // column not yet sorted. An unsortable column answers nullopt although column 3 is sorted, so
  // that answer is not the current sort handed back.
  const std::vector<Case> cases = {
      {"first click, descending first", 2, true, true, std::nullopt, none, TableSort{2, true}},
      {"default column flips", 3, true, true, std::nullopt, col3_desc, TableSort{3, false}},
      {"sorted column flips back", 3, true, true, TableSort{3, false}, col3_desc, TableSort{3, true}},
      {"other column starts ascending", 1, true, false, TableSort{3, false}, none, TableSort{1, false}},
      {"other column ignores the old direction", 1, true, false, TableSort{3, true}, none,
       TableSort{1, false}},
      {"not sortable", 1, false, true, TableSort{3, true}, none, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sort_after_click(c.column, c.sortable, c.desc_first, c.sort, c.fallback), c.want) << c.name;
  }
}

// Flex columns take the room by what their content needs: a column whose content would be
// cut takes room from one with room to spare; once everything fits they even out.
TEST(TableHeader, FlexColumnsShareTheRoomByWhatTheirContentNeeds) {
  // A column is flex or not, then comes its width (a minimum for a flex column), the width its
  // content wants, and a floor it may shrink to when room is short. A floor of 0 means it keeps
  // its width.
  struct Case {
    const char* name;
    std::vector<ColumnSize> columns;
    double available;
    std::vector<double> widths;
  };
  // In the second case the columns need 260 and 170, the second by its minimum, so 70 of 500 are
  // left and go to the narrower: 240. With 400 the minimums take 320, and the 80 left go to the
  // cut column: 150 + 80 = 230. Below the minimums the floors count: a fixed 200 in 400 leaves 200
  // for 180 and 100, so the wider gives up 80 and both stand at 100. With 140 left both go to 70,
  // and with 50 left they stop at 60.
  const std::vector<Case> cases = {
      {"no wants: an even share", {{false, 100}, {true, 150}, {true, 170}}, 500, {100, 200, 200}},
      {"a long account beside a short symbol", {{true, 150, 260}, {true, 170, 60}}, 500, {260, 240}},
      {"short of room: the cut one takes the spare", {{true, 150, 260}, {true, 170, 60}}, 400, {230, 170}},
      {"both cut: the room evens out", {{true, 100, 300}, {true, 100, 260}}, 400, {200, 200}},
      {"both cut, one nearly fits", {{true, 100, 300}, {true, 100, 150}}, 400, {250, 150}},
      {"too narrow: each its minimum", {{true, 150, 260}, {true, 170, 60}}, 200, {150, 170}},
      {"everything fits: the rest evens out", {{true, 100, 120}, {true, 100, 110}}, 500, {250, 250}},
      {"the rest goes to the narrower", {{true, 100, 320}, {true, 100, 110}}, 500, {320, 180}},
      {"a want below the minimum is the minimum", {{true, 200, 50}, {true, 100, 0}}, 300, {200, 100}},
      {"fixed columns keep their width",
       {{false, 120}, {true, 100, 400}, {false, 80}, {true, 100, 90}},
       600,
       {120, 300, 80, 100}},
      {"three columns, one needs nothing: the two short share evenly",
       {{true, 100, 300}, {true, 100, 200}, {true, 100}},
       500,
       {200, 200, 100}},
      {"a fixed column as wide as its widest figure", {{false, 100, 140}, {true, 100}}, 400, {140, 260}},
      {"short of room: the wider text column gives way first",
       {{false, 200}, {true, 180, 300, 60}, {true, 100, 0, 60}},
       400,
       {200, 100, 100}},
      {"shorter still: both give way alike",
       {{false, 200}, {true, 180, 300, 60}, {true, 100, 0, 60}},
       340,
       {200, 70, 70}},
      {"below every floor: each its floor, the row overflows",
       {{false, 200}, {true, 180, 300, 60}, {true, 100, 0, 60}},
       250,
       {200, 60, 60}},
      {"no floor: keeps its width", {{false, 200}, {true, 180}, {true, 100, 0, 60}}, 400, {200, 180, 60}},
  };
  for (const Case& c : cases) {
    const std::vector<double> widths = column_widths(c.columns, c.available);
    EXPECT_EQ(widths, c.widths) << c.name;
    double sum = 0;
    for (const double w : widths) sum += w;
    double least = 0;
    // Adds up the least the row can take: a flex column's floor, or its width if it has none, and
    // for a fixed column the larger of width and want. In the last case that is 200 + 180 + 60 =
    // 440, more than the 400 there is, so the row overflows.
    for (const ColumnSize& col : c.columns)
      least += col.flex ? (col.least > 0 ? col.least : col.width) : std::max(col.width, col.want);
    // The sums are compared exactly, which holds for the whole numbers used here; a case that
    // splits its room into thirds could miss by a rounding error.
    EXPECT_EQ(sum, std::max(c.available, least)) << c.name << ": the row is filled, or overflows";
  }
}

TEST(TableHeader, MeasuredColumnsWantTheirWidestRow) {
  struct Row {
    std::string text;
  };
  std::vector<TableColumn<Row>> columns(3);
  columns[0].width = 80;  // fixed: as wide as its widest row
  columns[0].want = [](const Row& r, const MeasureWidth& m) { return 8 + m(r.text, {}); };
  columns[1].flex = true;
  columns[1].width = 100;
  columns[1].want = [](const Row& r, const MeasureWidth& m) { return 16 + m(r.text, {}); };
  columns[2].flex = true;
  columns[2].width = 100;
  EXPECT_TRUE(measures_content(columns));
  const MeasureWidth seven_a_letter = [](std::string_view text, const theme::StyleRecord&) {
    return 7.0 * static_cast<double>(text.size());
  };
  const std::vector<Row> rows = {{"short"}, {"a rather longer account name"}, {""}};
  const std::vector<ColumnSize> sizes = column_sizes(columns, rows, seven_a_letter);
  // The longest text has 28 characters, so the wants are 8 + 196 = 204 and 16 + 196 = 212. The
  // third column has no want function and gets 0, which asks for nothing beyond its minimum.
  EXPECT_EQ(sizes,
            (std::vector<ColumnSize>{{false, 80, 8 + 7 * 28}, {true, 100, 16 + 7 * 28}, {true, 100, 0}}));
  EXPECT_EQ(column_sizes(columns, std::vector<Row>{}, seven_a_letter)[1].want, 0);
  columns[0].want = nullptr;
  columns[1].want = nullptr;
  EXPECT_FALSE(measures_content(columns));
}

TEST(TableHeader, AKeptMeasureMeasuresOnlyNewAndChangedRows) {
  struct Row {
    std::string key;
    std::string text;
  };
  std::vector<TableColumn<Row>> columns(2);
  columns[0].width = 80;
  columns[0].want = [](const Row& r, const MeasureWidth& m) { return 8 + m(r.text, {}); };
  columns[1].flex = true;
  columns[1].width = 100;
  size_t calls = 0;
  const MeasureWidth counted = [&calls](std::string_view text, const theme::StyleRecord&) {
    ++calls;
    return 7.0 * static_cast<double>(text.size());
  };
  const std::function<std::string(const Row&)> key = [](const Row& r) { return r.key; };
  // The fingerprint covers the text that want measures. A row with the same key and fingerprint
  // keeps its old measure, so a want reading a field left out here would go stale.
  const std::function<uint64_t(const Row&)> print = [](const Row& r) { return hash_texts({r.text}); };
  std::vector<Row> rows;
  for (int i = 0; i < 20'000; ++i) rows.push_back({"t" + std::to_string(i), "row " + std::to_string(i % 7)});
  MeasuredWants kept;
  struct Step {
    std::string name;
    std::function<void(std::vector<Row>&)> change;
    size_t measured;
  };
  // The steps build on each other, so their order counts: the row widened at index 123 is the one
  // erased next. The widest is then found among the kept measures, without a call.
  const std::vector<Step> steps = {
      {"the first list measures every row", [](std::vector<Row>&) {}, 20'000},
      {"the same rows again measure none", [](std::vector<Row>&) {}, 0},
      {"one changed text measures its row", [](std::vector<Row>& r) { r[123].text = "a much longer text"; },
       1},
      {"the widest row gone: its want goes with it", [](std::vector<Row>& r) { r.erase(r.begin() + 123); },
       0},
      {"a new row measures itself",
       [](std::vector<Row>& r) {
         r.push_back({"t-new", "new"});
       },
       1},
  };
  for (const Step& step : steps) {
    step.change(rows);
    calls = 0;
    const std::vector<ColumnSize> sizes =
        column_sizes(columns, rows, TextMeasure{counted, {}, 0, {}}, key, print, kept);
    EXPECT_EQ(kept.measured, step.measured) << step.name;
    // This must be read before the next check, which measures the rows again through the same
    // counter.
    EXPECT_EQ(calls, step.measured) << step.name;
    EXPECT_EQ(sizes, column_sizes(columns, rows, counted)) << step.name << ": the same as measuring all";
    EXPECT_EQ(kept.rows.size(), rows.size()) << step.name;
  }
}

// With a guess, only the rows whose guess comes within its error of the widest are measured,
// and the widths are those measuring every row gives.
TEST(TableHeader, AGuessedMeasureMeasuresOnlyTheRowsThatMayBeTheWidest) {
  struct Row {
    std::string key;
    std::string text;
  };
  std::vector<TableColumn<Row>> columns(2);
  columns[0].width = 40;
  columns[0].want = [](const Row& r, const MeasureWidth& m) { return 8 + m(r.text, {}); };
  columns[1].flex = true;
  columns[1].width = 100;
  // A text ending in '9' measures 1.5 wider than seven a letter: only the exact measure knows.
  size_t exact_calls = 0;
  const MeasureWidth exact = [&exact_calls](std::string_view text, const theme::StyleRecord&) {
    ++exact_calls;
    return 7.0 * static_cast<double>(text.size()) + (!text.empty() && text.back() == '9' ? 1.5 : 0);
  };
  // The second number is the most by which the true width may differ from the guess. It has to
  // cover the 1.5 the exact measure can add, or the widest row could be passed over.
  const GuessWidth guess = [](std::string_view text, const theme::StyleRecord&) {
    return WidthGuess{7.0 * static_cast<double>(text.size()), 1.5};
  };
  const TextMeasure measure{exact, guess, 0, {}};
  const std::function<std::string(const Row&)> key = [](const Row& r) { return r.key; };
  const std::function<uint64_t(const Row&)> print = [](const Row& r) { return hash_texts({r.text}); };
  // Amounts of one to seven digits; two of the longest, the wider one near the end.
  std::vector<Row> rows;
  // These texts have one to six characters, so the two of seven set below stand apart: guessed at
  // 49, they are at least 47.5 wide, while six characters reach 42 + 1.5 = 43.5 at most and need
  // no exact measure.
  for (int i = 0; i < 20'000; ++i) rows.push_back({"k" + std::to_string(i), std::string(1 + i % 6, '1')});
  rows[40].text = "1111110";
  rows[19'990].text = "1111119";
  MeasuredWants kept;
  struct Step {
    std::string name;
    std::function<void(std::vector<Row>&)> change;
    size_t exact;   // cells measured exactly
    double widest;  // the first column's want
  };
  // Seven characters ending in '9' want 8 + 49 + 1.5 = 58.5. The eight of the third step are
  // guessed at 56, beyond the reach of the others, and want 64. When that row is popped, the two
  // measured first are still kept, so the old want returns without a new call.
  const std::vector<Step> steps = {
      {"a new list measures only the two longest", [](std::vector<Row>&) {}, 2, 8 + 49 + 1.5},
      {"the same rows again measure none", [](std::vector<Row>&) {}, 0, 8 + 49 + 1.5},
      {"a wider late row is measured and wins", [](std::vector<Row>& r) { r[19'999].text = "12345678"; }, 1,
       8 + 56},
      {"the widest gone: the next ones were measured before", [](std::vector<Row>& r) { r.pop_back(); }, 0,
       8 + 49 + 1.5},
      {"a narrow change is not measured", [](std::vector<Row>& r) { r[7].text = "2"; }, 0, 8 + 49 + 1.5},
  };
  for (const Step& step : steps) {
    step.change(rows);
    exact_calls = 0;
    const std::vector<ColumnSize> sizes = column_sizes(columns, rows, measure, key, print, kept);
    EXPECT_EQ(kept.exact, step.exact) << step.name;
    EXPECT_EQ(exact_calls, step.exact) << step.name;
    EXPECT_EQ(sizes[0].want, step.widest) << step.name;
    EXPECT_EQ(sizes, column_sizes(columns, rows, exact)) << step.name << ": the same as measuring all";
  }
}

// Wants guessed on another thread from a font's advances: the sizes are those the window's
// own guess gives, with the rows the other thread could not guess (a sign it has no advance
// for, a broken text) guessed by the window, and only the likely widest measured exactly.
TEST(TableHeader, WantsGuessedAheadGiveTheSizesOfTheWindowsOwnMeasure) {
  struct Row {
    std::string key;
    std::string text;
  };
  std::vector<TableColumn<Row>> columns(2);
  columns[0].width = 40;
  columns[0].want = [](const Row& r, const MeasureWidth& m) { return 8 + m(r.text, {}); };
  columns[1].flex = true;
  columns[1].width = 100;
  // Seven a character, kerned one less after a '1'; '\u00a5' is wide and the advances lack it.
  const auto advance = [](char16_t c) { return c == u'\u00a5' ? 11.0 : 7.0; };
  const auto pair_advance = [&](char16_t a, char16_t b) {
    return advance(a) + advance(b) - (a == u'1' ? 1 : 0);
  };
  auto font = std::make_shared<FontAdvances>();
  const std::u16string known = u"0123456789.,$\u20ac\u2212";
  for (const char16_t a : known) {
    if (a < kAsciiAdvances)
      font->ascii_singles[a] = advance(a);
    else
      font->singles[a] = advance(a);
    for (const char16_t b : known) {
      if (a < kAsciiAdvances && b < kAsciiAdvances) {
        // The pair table is made on first use and filled with kUnknown, so that a pair outside the
        // known set reads as missing and not as 0 wide.
        if (font->ascii_pairs.empty())
          font->ascii_pairs.assign(kAsciiAdvances * kAsciiAdvances, FontAdvances::kUnknown);
        font->ascii_pairs[a * kAsciiAdvances + b] = pair_advance(a, b);
      } else {
        // The first character takes the high 16 bits and the second the low ones: a euro sign
        // before a '1' is 0x20ac0031.
        font->pairs[(uint32_t(a) << 16) | b] = pair_advance(a, b);
      }
    }
  }
  auto tables = std::make_shared<AdvanceTables>();
  tables->source = 7;
  tables->fonts.emplace_back(FontAsked{}, font);
  // The window's guess: the same arithmetic over every character; its exact measure adds a
  // half for a final '9', which no guess sees.
  const GuessWidth guess = [&](std::string_view text, const theme::StyleRecord&) {
    std::u16string units;
    // next_scalar moves i forward itself, hence no step in the loop head. A broken sequence comes
    // back negative and is measured as '?', so the window can still guess a text that the advance
    // tables leave to it.
    for (size_t i = 0; i < text.size();) {
      const int32_t c = core::unicode::next_scalar(text, i);
      units.push_back(static_cast<char16_t>(c < 0 ? u'?' : c));
    }
    return guess_of_units(units, advance, pair_advance);
  };
  size_t exact_calls = 0;
  const MeasureWidth exact = [&](std::string_view text, const theme::StyleRecord& style) {
    ++exact_calls;
    return guess(text, style).width + (!text.empty() && text.back() == '9' ? 0.5 : 0);
  };
  const TextMeasure measure{exact, guess, 7, {}};

  std::vector<Row> rows;
  for (int i = 0; i < 5'000; ++i)
    rows.push_back(
        {"k" + std::to_string(i), (i % 2 ? "\u20ac" : "\u2212$") + std::string(1 + i % 3, '1') + ".00"});
  // Ends in '9', so its exact width is half a pixel over its guess; the want made ahead must still
  // hold the plain guess.
  rows[17].text = "\u20ac1111111.09";
  rows[4'990].text = "\u00a511111111.00";  // a sign without advances, and the widest
  rows[4'991].text = "12\xe2\x82";         // cut UTF-8
  const WantsAhead ahead = guess_wants(WantsGuess<Row>{{columns[0].want}, tables}, rows);
  EXPECT_EQ(ahead.source, 7u);
  ASSERT_EQ(ahead.wants.size(), rows.size());
  EXPECT_LT(ahead.wants[4'990], 0) << "left to the window";
  EXPECT_LT(ahead.wants[4'991], 0);
  // Compared for equality, not nearness: the tables hold results of the same two functions, and
  // they must be added up alike, or the last bit could differ.
  EXPECT_EQ(ahead.wants[17], 8 + guess(rows[17].text, {}).width) << "the window's own guess, to the bit";
  EXPECT_EQ(ahead.errors[17], guess(rows[17].text, {}).error);

  const std::vector<ColumnSize> everything = column_sizes(columns, rows, exact);
  exact_calls = 0;
  EXPECT_EQ(column_sizes(columns, rows, measure, ahead), everything);
  EXPECT_LT(exact_calls, 10u) << "only the likely widest are measured exactly";
  EXPECT_EQ(everything[0].want, 8 + exact(rows[4'990].text, {})) << "the unguessed row is the widest";

  // Wants for another list (or none at all) are the window's to find.
  rows.pop_back();
  // ahead still holds 5,000 wants while 4,999 rows are left. Wants belong to rows by position, so
  // they are of no use for a list of another length.
  EXPECT_EQ(column_sizes(columns, rows, measure, ahead), column_sizes(columns, rows, exact));
  // An empty text is known and 0 wide, which differs from nullopt, the answer for a text with a
  // character that has no advance. The ASSERT guards the dereference below.
  ASSERT_TRUE(guess_from_advances(*font, ""));
  EXPECT_EQ(guess_from_advances(*font, "")->width, 0);
  EXPECT_FALSE(guess_from_advances(*font, "1a")) << "a letter it has no advance for";
}

TEST(TableHeader, ColumnWidthsAndStickyOffsets) {
  // A flex column of minimum 200 beside 100 px of fixed columns.
  EXPECT_EQ(column_widths({{false, 60}, {true, 200}, {false, 40}}, 500), (std::vector<double>{60, 400, 40}));
  EXPECT_EQ(column_widths({{false, 60}, {true, 200}, {false, 40}}, 250), (std::vector<double>{60, 200, 40}));
  EXPECT_EQ(column_widths({{true, 100}, {true, 100}}, 500), (std::vector<double>{250, 250}));
  // The wider minimum holds; the other takes the rest.
  EXPECT_EQ(column_widths({{true, 300}, {true, 50}}, 500), (std::vector<double>{300, 200}));
  EXPECT_EQ(column_widths({}, 500), (std::vector<double>{}));

  const std::vector<ColumnSize> six = {{false, 120}, {false, 80}, {true, 200},
                                       {false, 90},  {false, 60}, {false, 70}};
  // The flags pick columns 0 and 3, so the width is 120 + 90 = 210; the unflagged columns between
  // them do not count.
  const StickyColumns sticky = sticky_columns(six, {true, false, false, true, false, false});
  EXPECT_EQ(sticky.indices, (std::vector<size_t>{0, 3}));
  EXPECT_EQ(sticky.width, 210);
  EXPECT_EQ(sticky_columns(six, std::vector<bool>(6, false)).width, 0);
  // Offsets are rounded to whole pixels, halves away from zero: 37.5 gives 38, and a scroll of 0.5
  // gives 1 before the sign is turned.
  EXPECT_EQ(sticky_left(37.5), 38);
  EXPECT_EQ(header_offset(120.4), -120);
  EXPECT_EQ(header_offset(0.5), -1);
}

// The body over a list of 100 rows, scrolled and updated.
class TableBodyTest : public app::testing::UiContextTest {};

TEST_F(TableBodyTest, ScrollBuildsEnteringLinesAndChangedRowsAloneAreRebuilt) {
  scope.run([&] {
    TableState<Item> state;
    TableConfig<Item> config;
    config.columns = std::make_shared<const std::vector<TableColumn<Item>>>(testing::item_columns());
    config.row_key = [](const Item& i) { return i.id; };
    // Covers the value, so changing row 3 changes that line's key. Nothing in it depends on
    // whether amounts are hidden, so the refresh at the end finds equal keys and hands over no
    // update.
    config.row_fingerprint = [](const Item& i) {
      const std::string v = std::to_string(i.value);
      return hash_texts({i.id, v});
    };
    config.content_width = 204;
    std::vector<Item> rows;
    for (int i = 0; i < 100; ++i) rows.push_back({"r" + std::to_string(i), "", i});
    state = make_table_state(rows);
    auto model = create_table_model(config, state);
    std::vector<BodyUpdate> updates;
    body_effect<Item>(
        model.lines, model.viewport, 36, {config.row_key, config.row_fingerprint},
        [&](const SharedList<DisplayRow<Item>>&, const BodyUpdate& u) { updates.push_back(u); });
    ASSERT_EQ(updates.size(), 1u);  // not laid out: no line, the full height
    EXPECT_EQ(updates[0].window, (LineWindow{0, 0, 0, 3600}));

    on_body_resize(model.viewport, {0, 0, 300, 360}, config.content_width);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].plan.added, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    on_body_scroll(model.viewport, {0, 18, 300, 378});
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[2].plan.added, (std::vector<size_t>{10}));
    EXPECT_TRUE(updates[2].plan.removed.empty());

    // A changed value of row 3 changes its fingerprint: that line alone is rebuilt.
    rows[3].value = 1000;
    state.rows.set(share_list(rows));
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[3].plan.added, (std::vector<size_t>{3}));
    EXPECT_EQ(updates[3].plan.removed, (std::vector<size_t>{3}));

    // Showing or hiding amounts re-keys the window; unchanged keys ask for nothing.
    hidden.set(true);
    state.refresh.notify();
    EXPECT_EQ(updates.size(), 4u);
  });
}

TEST_F(TableBodyTest, ABudgetBuildsTheWindowInStepsAndTheHeightsAtOnce) {
  scope.run([&] {
    TableConfig<Item> config;
    config.columns = std::make_shared<const std::vector<TableColumn<Item>>>(testing::item_columns());
    config.row_key = [](const Item& i) { return i.id; };
    std::vector<Item> rows;
    for (int i = 0; i < 100; ++i) rows.push_back({"r" + std::to_string(i), "", i});
    TableState<Item> state = make_table_state(rows);
    auto model = create_table_model(config, state);
    auto budget = reactive::create_signal<size_t>(4);
    std::vector<BodyUpdate> updates;
    body_effect<Item>(
        model.lines, model.viewport, 36, {config.row_key, {}},
        [&](const SharedList<DisplayRow<Item>>&, const BodyUpdate& u) { updates.push_back(u); }, budget);
    on_body_resize(model.viewport, {0, 0, 300, 360}, 0);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].window, (LineWindow{0, 4, 0, 3600})) << "the scroll range is whole from the start";
    EXPECT_EQ(updates[1].plan.added, (std::vector<size_t>{0, 1, 2, 3}));
    budget.set(8);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[2].plan.added, (std::vector<size_t>{4, 5, 6, 7}));
    budget.set(kNoLineBudget);
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[3].plan.added, (std::vector<size_t>{8, 9}));
    on_body_scroll(model.viewport, {0, 360, 300, 720});
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[4].plan.added.size(), 10u) << "without a budget a scroll builds what enters";
  });
}

// A filter change keeps a group's key but changes its count: the header is built again
// with the new count, the rows it kept stay.
TEST_F(TableBodyTest, AGroupHeaderFollowsTheRowsItHeads) {
  scope.run([&] {
    auto shown = reactive::create_signal(std::string("all"));
    TableConfig<Item> config;
    config.columns = std::make_shared<const std::vector<TableColumn<Item>>>(testing::item_columns());
    config.row_key = [](const Item& i) { return i.id; };
    config.grouping_on = [] { return true; };
    config.display.group_key = [](const Item& i) {
      GroupInfo info;
      info.label = i.group;
      return std::pair{i.group, info};
    };
    // Reads shown inside the filter, so that setting the signal filters again. "some" keeps the
    // values 0 and 1, two rows of four.
    config.display.filter = [shown](const Item& i) { return shown.get() == "all" || i.value < 2; };
    std::vector<Item> rows;
    for (int i = 0; i < 4; ++i) rows.push_back({"r" + std::to_string(i), "g", i});
    TableState<Item> state = make_table_state(rows);
    auto model = create_table_model(config, state);
    std::vector<std::string> headers;
    body_effect<Item>(model.lines, model.viewport, 36, {config.row_key, {}},
                      [&](const SharedList<DisplayRow<Item>>& list, const BodyUpdate& u) {
                        // Looks at added lines alone: a header that stayed in place would leave no
                        // entry, so each new text in headers proves a rebuild.
                        for (size_t at : u.plan.added)
                          if (const auto* g = std::get_if<Group>(&(*list)[at]))
                            headers.push_back(g->count_text);
                      });
    on_body_resize(model.viewport, {0, 0, 300, 360}, 0);
    EXPECT_EQ(headers, std::vector<std::string>{"4 rows"});
    shown.set("some");
    EXPECT_EQ(headers, (std::vector<std::string>{"4 rows", "2 rows"}));
    shown.set("all");
    EXPECT_EQ(headers, (std::vector<std::string>{"4 rows", "2 rows", "4 rows"}));
  });
}

}  // namespace
}  // namespace vek::app::components::table
