/*
 * Checks the keyboard side of a list: first the pure index arithmetic for steps, pages and
 * corrections, then the way a key action travels to a list. A table model or a plain list supplies
 * a NavHandle, the handle sits in the shared slot while its page is shown, and
 * dispatch_list_action looks in the slot and runs the matching handler. The handler changes a
 * selection signal, which the tests read back untracked. Since the slot holds one handle at a
 * time, the later tests pin down who may fill it and who may empty it: page changes, releases and
 * scope disposal each touch only the handle of their own list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/components/table/selection.h"
#include "app/logic/kit/components/table/table.h"
#include "app/logic/tests/table_fixture.h"
#include "core/keymap/keymap.h"

namespace vek::app::components::table {
namespace {

using Kind = core::keymap::KeymapAction::Kind;
using state::View;
using testing::Item;
using testing::TableTest;

// Without a selection a step of 1 or 0 lands on the first row and a step of -1 on the last. With
// no rows the result is no selection, whatever index came in.
TEST(TableSelection, MovesWrapAtBothEnds) {
  struct Case {
    size_t n;
    Selection from;
    ptrdiff_t step;
    Selection want;
  };
  const std::vector<Case> cases = {
      {10, std::nullopt, 1, 0},
      {10, std::nullopt, -1, 9},
      {10, std::nullopt, 0, 0},
      {10, 9, 1, 0},
      {10, 0, -1, 9},
      {5, 4, 1, 0},
      {5, 0, -1, 4},
      {5, 2, 13, 0},
      {5, 7, 1, 3},  // a stale index wraps too
      {5, 1, -12, 4},
      {0, 3, 1, std::nullopt},
      {0, std::nullopt, -1, std::nullopt},
  };
  for (const auto& c : cases) {
    // The result is the sum modulo the row count, brought into 0..n-1: 2 + 13 = 15 gives 0 of 5,
    // and the stale 7 + 1 = 8 gives 3. For 1 - 12 = -11 the answer is 4, while C++'s % alone would
    // leave -1, so negative sums need the extra correction.
    EXPECT_EQ(moved_selection(c.from, c.step, c.n), c.want) << c.n << " rows, step " << c.step;
  }
  EXPECT_EQ(first_selection(5), 0u);
  EXPECT_EQ(last_selection(5), 4u);
  EXPECT_EQ(first_selection(0), std::nullopt);
  EXPECT_EQ(last_selection(0), std::nullopt);
}

// A page is one row less than fits: 360 / 36 = 10 gives 9, and 108 / 36 = 3 gives 2. It never
// drops below 1 here, since 70 / 36 holds one whole row and would otherwise give 0 and a page key
// that does not move. A height or row height that is zero, or a negative height, counts as not
// measured and gives 12.
TEST(TableSelection, RowsPerPageFollowTheBodyHeight) {
  EXPECT_EQ(rows_per_page(360, 36), 9u);
  EXPECT_EQ(rows_per_page(0, 36), 12u);
  EXPECT_EQ(rows_per_page(-5, 36), 12u);
  EXPECT_EQ(rows_per_page(360, 0), 12u);
  EXPECT_EQ(rows_per_page(70, 36), 1u);
  EXPECT_EQ(rows_per_page(72, 36), 1u);
  EXPECT_EQ(rows_per_page(108, 36), 2u);
}

// The distance is fraction times page, with halves rounded away from zero: 0.5 × 9 = 4.5 moves 5
// rows, and 0.5 × 1 still moves one. Without a selection the direction decides: down starts at the
// first row, up at the last.
TEST(TableSelection, PagingClampsAndDoesNotWrap) {
  struct Case {
    size_t n;
    Selection from;
    double fraction;
    size_t page;
    Selection want;
  };
  const std::vector<Case> cases = {
      {10, 8, 1.0, 9, 9},
      {10, 8, -1.0, 9, 0},
      {10, 2, 0.5, 9, 7},  // half of 9 rounds to 5
      {10, 0, 1.0, 12, 9},
      {10, 3, 1.0, 1, 4},
      {10, 3, 0.5, 1, 4},
      {5, 4, 1.0, 9, 4},
      {5, 4, -0.5, 9, 0},
      {10, std::nullopt, -1.0, 9, 9},
      {10, std::nullopt, 0.5, 9, 0},
      {0, 3, 1.0, 9, std::nullopt},
      {5, 40, -1.0, 9, 4},  // a stale index clamps
  };
  for (const auto& c : cases) {
    // The clamp applies to the sum, not to the starting index: 40 - 9 = 31 becomes 4 in five rows,
    // whereas clamping 40 to 4 first would end at row 0.
    EXPECT_EQ(paged_selection(c.from, c.fraction, c.page, c.n), c.want)
        << c.n << " rows, fraction " << c.fraction;
  }
}

// After the rows change, an index past the end moves to the last row and one still in range stays.
// A missing selection stays missing, so recomputing never selects a row by itself.
TEST(TableSelection, CorrectionAfterRecomputation) {
  EXPECT_EQ(corrected_selection(7, 5), 4u);
  EXPECT_EQ(corrected_selection(3, 5), 3u);
  EXPECT_EQ(corrected_selection(0, 0), std::nullopt);
  EXPECT_EQ(corrected_selection(std::nullopt, 5), std::nullopt);
}

// The window's key dispatcher as far as lists go: each action reaches the slot's handle.
class FakeDispatcher {
 public:
  explicit FakeDispatcher(NavSlot slot) : slot_(std::move(slot)) {}
  // True means the list's handle took the action; false leaves the key to the dispatcher.
  bool press(Kind action) { return dispatch_list_action(slot_, action); }

 private:
  NavSlot slot_;
};

TEST_F(TableTest, ListActionsMoveTheTableSelectionThroughTheSlot) {
  in_scope([&] {
    std::vector<std::pair<std::string, bool>> opened;
    auto config = config_for();
    // The flag tells the two ways of opening apart: false for ListRowOpen, true for
    // ListRowOpenChart.
    config.on_activate = [&](const Item& i, bool chart) { opened.emplace_back(i.id, chart); };
    config.secondary_activate = true;
    std::vector<Item> rows;
    for (int i = 0; i < 10; ++i) rows.push_back({"r" + std::to_string(i), "", i});
    auto state = make_table_state(rows);
    auto model = create_table_model(config, state);
    FakeDispatcher keys(slot);

    // Nothing is selected yet, so up enters at the last row, and the following down wraps from 9
    // to 0.
    EXPECT_TRUE(keys.press(Kind::ListRowUp));
    EXPECT_EQ(state.selected.get_untracked(), 9u);
    EXPECT_TRUE(keys.press(Kind::ListRowDown));
    EXPECT_EQ(state.selected.get_untracked(), 0u);
    EXPECT_TRUE(keys.press(Kind::ListRowBottom));
    EXPECT_TRUE(keys.press(Kind::ListRowOpen));
    EXPECT_TRUE(keys.press(Kind::ListRowOpenChart));
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"r9", false}, {"r9", true}}));

    // Not laid out yet: a page is 12 rows, clamped to the last.
    EXPECT_TRUE(keys.press(Kind::ListRowTop));
    // From row 0 the unmeasured page of 12 would reach 12, beyond the last index 9.
    EXPECT_TRUE(keys.press(Kind::ListPageDown));
    EXPECT_EQ(state.selected.get_untracked(), 9u);
    on_body_resize(model.viewport, {0, 0, 300, 360}, config.content_width);
    state.selected.set(2);
    // Row 7 shows that the resize reached the paging: half of the former 12 would be 6 and end at
    // 8, while half of a 9-row page rounds to 5.
    EXPECT_TRUE(keys.press(Kind::ListHalfPageDown));
    EXPECT_EQ(state.selected.get_untracked(), 7u);
    // A full page up from 7 passes the top and stops at 0 instead of wrapping to the end.
    EXPECT_TRUE(keys.press(Kind::ListPageUp));
    EXPECT_EQ(state.selected.get_untracked(), 0u);
    EXPECT_TRUE(keys.press(Kind::ListClearFocus));
    EXPECT_EQ(state.selected.get_untracked(), std::nullopt);
    EXPECT_FALSE(keys.press(Kind::FilterFocus));  // the table has none: the dispatcher's own
    EXPECT_FALSE(keys.press(Kind::TogglePalette));

    // No rows: movements leave nothing selected and opening does nothing.
    state.rows.set(share_list(std::vector<Item>{}));
    for (Kind k :
         {Kind::ListRowDown, Kind::ListRowTop, Kind::ListRowBottom, Kind::ListPageDown, Kind::ListRowOpen}) {
      keys.press(k);
      EXPECT_EQ(state.selected.get_untracked(), std::nullopt);
    }
    // Still the two entries from before the rows were emptied, so ListRowOpen did not call
    // on_activate for a row that is gone.
    EXPECT_EQ(opened.size(), 2u);
  });
}

// The two open actions differ when there is nothing to call: the chart handler is left empty and
// its key goes back to the dispatcher, while the plain open handler stays in place and consumes
// its key.
TEST_F(TableTest, WithoutActivationOpenDoesNothingAndTheChartHandlerIsAbsent) {
  in_scope([&] {
    auto state = make_table_state<Item>({{"a", "", 1}});
    create_table_model(config_for(), state);
    ASSERT_TRUE(slot.get_untracked());
    EXPECT_FALSE(slot.get_untracked()->open_chart);
    EXPECT_FALSE(dispatch_list_action(slot, Kind::ListRowOpenChart));
    state.selected.set(0);
    EXPECT_TRUE(dispatch_list_action(slot, Kind::ListRowOpen));  // handled, nothing to call
  });
}

// The menu key opens the menu of the selected row, by the shown order; nothing when no row
// is selected, and a table without row menus leaves the key to the dispatcher.
TEST_F(TableTest, TheMenuKeyOpensTheSelectedRowsMenu) {
  in_scope([&] {
    std::vector<std::pair<std::string, size_t>> menus;
    auto config = config_for();
    config.on_row_menu = [&](const Item& i, size_t index) { menus.emplace_back(i.id, index); };
    // The sort makes shown and given order differ. By the values 3, 1 and 2, "c" stands in the
    // middle at index 1 in either direction, while index 1 of the given list is "b".
    auto state = make_table_state<Item>({{"a", "", 3}, {"b", "", 1}, {"c", "", 2}}, TableSort{1, false});
    create_table_model(config, state);
    FakeDispatcher keys(slot);

    keys.press(Kind::ListRowContextMenu);
    EXPECT_TRUE(menus.empty()) << "no row selected";
    state.selected.set(1);
    EXPECT_TRUE(keys.press(Kind::ListRowContextMenu));
    // Must stop the test on failure, because the next lines read menus[0].
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].second, 1u);
    EXPECT_EQ(menus[0].first, "c") << "the shown row, not the given one";
  });
  in_scope([&] {
    create_table_model(config_for(), make_table_state<Item>({{"a", "", 1}}));
    // Without on_row_menu the action is reported as not handled, even though the table's handle is
    // in the slot.
    EXPECT_FALSE(dispatch_list_action(slot, Kind::ListRowContextMenu));
  });
}

// With nav_view unset the model builds no handle and registers nothing. Dispatching on the empty
// slot is allowed and reports false.
TEST_F(TableTest, NoPageMeansNoHandle) {
  in_scope([&] {
    auto config = config_for();
    config.nav_view = std::nullopt;
    auto model = create_table_model(config, make_table_state<Item>({{"a", "", 1}}));
    EXPECT_FALSE(model.nav);
    EXPECT_FALSE(slot.get_untracked());
    EXPECT_FALSE(dispatch_list_action(slot, Kind::ListRowDown));
  });
}

// Builds the handle of a plain list with a fixed row count that records opened indices. The handle
// keeps the raw pointer, so the vector has to outlive it.
NavHandle counting_list(reactive::Signal<Selection> sel, size_t n, std::vector<size_t>* opened) {
  return list_nav(
      sel, [n] { return n; }, [opened](size_t i) { opened->push_back(i); });
}

TEST_F(TableTest, RegistrationFollowsThePageAndReleaseChecksTheOwner) {
  in_scope([&] {
    std::vector<size_t> opened;
    auto holdings_sel = reactive::create_signal(Selection{});
    auto notes_sel = reactive::create_signal(Selection{});
    const NavHandle holdings = counting_list(holdings_sel, 3, &opened);
    const NavHandle notes = counting_list(notes_sel, 30, &opened);
    // Both handles come from the same function, yet their owners differ. Release compares owners,
    // so equal ones would let one list remove the other's handle.
    EXPECT_NE(holdings.owner, notes.owner);

    // A child scope of its own lets the test end the holdings registration later without touching
    // the one for notes.
    auto holdings_scope = reactive::Scope::current().child();
    const auto holdings_reg =
        holdings_scope.run([&] { return keyboard_nav(slot, holdings, page, View::Holdings); });
    keyboard_nav(slot, notes, page, View::Notes);
    // Notes registered later, but its page is not the shown one, so it does not displace holdings.
    EXPECT_EQ(slot.get_untracked()->owner, holdings.owner);

    page.set(View::Notes);
    EXPECT_EQ(slot.get_untracked()->owner, notes.owner);
    EXPECT_TRUE(dispatch_list_action(slot, Kind::ListPageDown));  // plain lists page by 12
    // With no selection the first page down only enters the list at row 0; the second moves the
    // full 12.
    EXPECT_EQ(notes_sel.get_untracked(), 0u);
    EXPECT_TRUE(dispatch_list_action(slot, Kind::ListPageDown));
    EXPECT_EQ(notes_sel.get_untracked(), 12u);
    EXPECT_TRUE(dispatch_list_action(slot, Kind::ListRowOpen));
    EXPECT_EQ(opened, (std::vector<size_t>{12}));

    // Released while another page's handle sits in the slot: that handle stays.
    release_nav(holdings_reg);
    EXPECT_EQ(slot.get_untracked()->owner, notes.owner);

    // The release gave up a handle, not the registration: the effect in holdings_scope still lives
    // and fills the slot when its page returns.
    page.set(View::Holdings);
    EXPECT_EQ(slot.get_untracked()->owner, holdings.owner);
    // Neither list belongs to this page, so the one leaving empties the slot and nobody refills
    // it.
    page.set(View::Transactions);
    EXPECT_FALSE(slot.get_untracked());

    // Disposing the registering scope ends its effect: the holdings page no longer registers.
    holdings_scope.dispose();
    page.set(View::Holdings);
    EXPECT_FALSE(slot.get_untracked());
  });
}

TEST_F(TableTest, TwoListsOnOnePageTheLastRegisteredReceivesTheKeys) {
  in_scope([&] {
    std::vector<size_t> opened;
    auto a_sel = reactive::create_signal(Selection{});
    auto b_sel = reactive::create_signal(Selection{});
    const NavHandle a = counting_list(a_sel, 3, &opened);
    const NavHandle b = counting_list(b_sel, 3, &opened);
    const auto a_reg = keyboard_nav(slot, a, page, View::Holdings);
    keyboard_nav(slot, b, page, View::Holdings);
    EXPECT_TRUE(dispatch_list_action(slot, Kind::ListRowDown));
    EXPECT_EQ(b_sel.get_untracked(), 0u);
    // The key reaches the slot's single handle, so the list registered first does not move along.
    EXPECT_EQ(a_sel.get_untracked(), std::nullopt);
    release_nav(a_reg);  // not a's handle in the slot: left alone
    EXPECT_EQ(slot.get_untracked()->owner, b.owner);
    page.set(View::Notes);  // each removes only its own
    EXPECT_FALSE(slot.get_untracked());
  });
}

TEST_F(TableTest, DisposingTheTableReleasesItsHandle) {
  // Created inside the fixture's scope but returned from it, so that the table can be disposed by
  // hand while the slot signal remains readable.
  auto table_scope = in_scope([] { return reactive::Scope::current().child(); });
  table_scope.run([&] { create_table_model(config_for(), make_table_state<Item>({{"a", "", 1}})); });
  ASSERT_TRUE(slot.get_untracked());
  table_scope.dispose();
  EXPECT_FALSE(slot.get_untracked());
}

}  // namespace
}  // namespace vek::app::components::table
