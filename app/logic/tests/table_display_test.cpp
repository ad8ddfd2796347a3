/*
 * Turns small row lists into table lines and compares the result as short strings made by shape.
 * The first tests call build_display_rows directly with rows, columns, inputs, a grouping switch
 * and an optional sort; one short test covers effective_sort alone. The TableTest cases go through
 * create_table_model instead: they write to the state's signals and read display_rows, selected or
 * the model's lines straight after, so they need the recomputation to have run by the time a
 * setter returns. Expected orders are worked out by hand from kItems, so changing that list
 * changes most expectations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/table.h"
#include "app/logic/tests/table_fixture.h"

namespace vek::app::components::table {
namespace {

using testing::Item;
using testing::TableTest;

// One line of a display list as text: "d:id", "g:key/label/count", "c:id", "s:id".
std::vector<std::string> shape(const std::vector<DisplayRow<Item>>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (const auto* g = std::get_if<Group>(&line)) {
      // The suffix is added only when the flag is set, so an expected header without "/flag" also
      // checks that the flag is off.
      out.push_back("g:" + g->key + "/" + g->info.label + "/" + g->count_text + (g->flag ? "/flag" : ""));
    } else if (const auto* d = std::get_if<Data<Item>>(&line)) {
      out.push_back("d:" + d->row().id);
    } else if (const auto* c = std::get_if<Cash>(&line)) {
      out.push_back("c:" + c->id);
    } else {
      // std::get throws std::bad_variant_access for a kind of line not handled above, so a new
      // alternative fails the test instead of being printed as a sum.
      out.push_back("s:" + std::get<Sum>(line).id);
    }
  }
  return out;
}

GroupInfo titled(std::string label) {
  GroupInfo g;
  g.label = std::move(label);
  return g;
}

// The values tie at 3 for a, c and e, which makes a stable sort visible. Groups x and y have two
// rows that are not neighbours, and z has a single row, so gathering and the wording "1 row" are
// exercised too.
const std::vector<Item> kItems = {
    {"a", "x", 3}, {"b", "y", 1}, {"c", "x", 3}, {"d", "z", 2}, {"e", "y", 3},
};

DisplayInputs<Item> grouped_inputs(bool flag = false) {
  DisplayInputs<Item> in;
  in.group_key = [](const Item& i) { return std::pair{i.group, titled("Group " + i.group)}; };
  in.group_header_flag = flag;
  return in;
}

TEST(TableDisplayRows, FlatListsFilterAndStableSort) {
  const auto columns = testing::item_columns();
  // Keeps a, b, c and e (3, 1, 3, 3) and drops d (2).
  DisplayInputs<Item> odd;
  odd.filter = [](const Item& i) { return i.value % 2 == 1; };
  DisplayInputs<Item> none_pass;
  none_pass.filter = [](const Item&) { return false; };
  struct Case {
    const char* name;
    std::vector<Item> rows;
    DisplayInputs<Item> in;
    std::optional<TableSort> sort;
    std::vector<std::string> want;
  };
  // TableSort holds a column index and whether the order is descending. The fixture has two
  // columns, 0 for id and 1 for value, so index 2 is the first one past the end. Descending by
  // value expects a, c, e, d, b and not the ascending list reversed, which would start e, c, a.
  const std::vector<Case> cases = {
      {"empty input", {}, {}, TableSort{1, true}, {}},
      {"filter rejects all", kItems, none_pass, std::nullopt, {}},
      {"no sort keeps source order", kItems, {}, std::nullopt, {"d:a", "d:b", "d:c", "d:d", "d:e"}},
      {"column past the end keeps source order",
       kItems,
       {},
       TableSort{2, false},
       {"d:a", "d:b", "d:c", "d:d", "d:e"}},
      {"ascending, ties in source order",
       kItems,
       {},
       TableSort{1, false},
       {"d:b", "d:d", "d:a", "d:c", "d:e"}},
      {"descending, ties still in source order",
       kItems,
       {},
       TableSort{1, true},
       {"d:a", "d:c", "d:e", "d:d", "d:b"}},
      {"filter then sort", kItems, odd, TableSort{0, true}, {"d:e", "d:c", "d:b", "d:a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(build_display_rows(c.rows, columns, c.in, false, c.sort)), c.want) << c.name;
  }
}

// A column that says which rows hold no value ("—": unknown, not zero) puts those after
// the others in both directions, in their source order, also within a group; the others
// sort as without it.
TEST(TableDisplayRows, RowsMissingTheColumnsValueEndLastEitherWay) {
  auto columns = testing::item_columns();
  // Zero counts as missing here, so a and d have no value. Row c holds -1 on purpose: by plain
  // comparison the zeros would fall between -1 and 2 instead of last.
  columns[1].missing = [](const Item& i) { return i.value == 0; };
  const std::vector<Item> rows = {{"a", "x", 0}, {"b", "y", 2}, {"c", "x", -1}, {"d", "y", 0}, {"e", "x", 5}};
  struct Case {
    const char* name;
    bool grouped;
    bool descending;
    std::vector<std::string> want;
  };
  // In the grouped case x leads because e, with 5, sorts first. Its rows are e (5), c (-1), then
  // a, which is missing its value but still counts towards "3 rows".
  const Case cases[] = {
      {"ascending", false, false, {"d:c", "d:b", "d:e", "d:a", "d:d"}},
      {"descending", false, true, {"d:e", "d:b", "d:c", "d:a", "d:d"}},
      {"grouped, descending",
       true,
       true,
       {"g:x/Group x/3 rows", "d:e", "d:c", "d:a", "g:y/Group y/2 rows", "d:b", "d:d"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shape(build_display_rows(rows, columns, c.grouped ? grouped_inputs() : DisplayInputs<Item>{},
                                       c.grouped, TableSort{1, c.descending})),
              c.want)
        << c.name;
  }
}

// A display list of a large table holds no second copy of its rows: each data line, sorted,
// filtered or grouped, is the page's own row, and the lines keep the page's list while
// the page moves on to another.
TEST(TableDisplayRows, DataLinesAreThePagesOwnRowsAndKeepTheirList) {
  const auto columns = testing::item_columns();
  DisplayInputs<Item> odd;
  odd.filter = [](const Item& i) { return i.value % 2 == 1; };
  const struct {
    const char* name;
    DisplayInputs<Item> in;
    bool grouped;
    std::optional<TableSort> sort;
  } cases[] = {
      {"as given", {}, false, std::nullopt},
      {"sorted", {}, false, TableSort{1, true}},
      {"filtered", odd, false, TableSort{0, false}},
      {"grouped", grouped_inputs(), true, TableSort{1, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedList<Item> rows = share_list(kItems);
    const std::vector<DisplayRow<Item>> lines = build_display_rows(rows, columns, c.in, c.grouped, c.sort);
    // The expected text comes from the same call on the plain vector, so this test is about which
    // rows the lines refer to; the orders themselves are checked in the other tests.
    const std::vector<std::string> want = shape(build_display_rows(kItems, columns, c.in, c.grouped, c.sort));
    // A weak pointer watches the list without keeping it alive. Once rows is reassigned below, the
    // lines are what must hold it.
    const std::weak_ptr<const std::vector<Item>> list = rows;
    const Item* first = rows->data();
    rows = share_list(std::vector<Item>{{"z", "q", 9}});  // the page's next list
    // This has to be an ASSERT: the loop below reads rows and compares addresses inside this list,
    // which would be invalid if it had been freed.
    ASSERT_FALSE(list.expired());
    size_t data_lines = 0;
    for (const auto& line : lines) {
      const auto* d = std::get_if<Data<Item>>(&line);
      if (!d) continue;
      ++data_lines;
      // A row of the page's list has an address in the range from first up to first + 5; a copied
      // row would lie outside it.
      EXPECT_GE(&d->row(), first);
      EXPECT_LT(&d->row(), first + kItems.size());
    }
    // Without this, a result with no data lines would pass the address checks by never reaching
    // them.
    EXPECT_GT(data_lines, 0u);
    EXPECT_EQ(shape(lines), want);
  }
}

TEST(TableDisplayRows, GroupsFollowTheirFirstRowsAndCountAfterFiltering) {
  const auto columns = testing::item_columns();
  auto in = grouped_inputs(true);
  // Dropping e changes more than the count. With e present the sorted rows would be a, c, e, d, b,
  // so y would come before z and say "2 rows".
  in.filter = [](const Item& i) { return i.id != "e"; };
  // Descending by value: a(3) c(3) d(2) b(1); groups x, z, y in that order.
  EXPECT_EQ(shape(build_display_rows(kItems, columns, in, true, TableSort{1, true})),
            (std::vector<std::string>{"g:x/Group x/2 rows/flag", "d:a", "d:c", "g:z/Group z/1 row/flag",
                                      "d:d", "g:y/Group y/1 row/flag", "d:b"}));
  // One key for every row: a single header counting them all.
  DisplayInputs<Item> one;
  one.group_key = [](const Item&) { return std::pair{std::string("all"), titled("All")}; };
  EXPECT_EQ(shape(build_display_rows(kItems, columns, one, true, std::nullopt)),
            (std::vector<std::string>{"g:all/All/5 rows", "d:a", "d:b", "d:c", "d:d", "d:e"}));
}

TEST(TableDisplayRows, GroupTakesTheDescriptionOfItsFirstRowInSortedOrder) {
  const auto columns = testing::item_columns();
  DisplayInputs<Item> in;
  in.group_key = [](const Item& i) { return std::pair{i.group, titled("from " + i.id)}; };
  // Descending by id gives e, d, c, b, a, so y opens with e. In source order its first row would
  // be b and the label "from b".
  const auto lines = build_display_rows(kItems, columns, in, true, TableSort{0, true});
  EXPECT_EQ(shape(lines)[0], "g:y/from e/2 rows");
}

// With the key alone on offer, the header's description is asked of each group's first row
// only, and the lines are those the full key gives.
TEST(TableDisplayRows, AGroupsKeyAloneAsksItsDescriptionOnce) {
  const auto columns = testing::item_columns();
  // Runs once in source order and once descending by value. The record of asked ids is declared
  // inside the loop, so its count starts again at zero for each sort.
  for (const std::optional<TableSort> sort :
       {std::optional<TableSort>(), std::optional(TableSort{1, true})}) {
    DisplayInputs<Item> whole;
    whole.group_key = [](const Item& i) { return std::pair{i.group, titled("from " + i.id)}; };
    std::vector<std::string> asked;
    DisplayInputs<Item> by_id = whole;
    by_id.group_key = [&](const Item& i) {
      asked.push_back(i.id);
      return std::pair{i.group, titled("from " + i.id)};
    };
    // Must return the same key as the first half of group_key's pair; the comparison with the full
    // key below depends on that.
    by_id.group_id = [](const Item& i) { return i.group; };
    EXPECT_EQ(shape(build_display_rows(kItems, columns, by_id, true, sort)),
              shape(build_display_rows(kItems, columns, whole, true, sort)));
    // Three calls for five rows: b and c, for example, do not both need a description if their
    // group already has one.
    EXPECT_EQ(asked.size(), 3u) << "one description a group, of x, y and z";
  }
}

TEST(TableDisplayRows, ExtraLinesFollowTheirHeaderOnlyWhenGrouped) {
  const auto columns = testing::item_columns();
  auto in = grouped_inputs();
  std::vector<std::string> asked;
  // Records the key of each call, so the test can check both the order of the calls and that they
  // do not happen without grouping. Groups y and z return an empty list, which adds no lines.
  in.group_extra = [&](const std::string& key) {
    asked.push_back(key);
    std::vector<DisplayRow<Item>> extra;
    if (key == "x") extra.emplace_back(Cash{"cash-x", "$10.00", true});
    if (key == "x") extra.emplace_back(Sum{"sum-x", "Total", core::dec("-12.50"), nullptr, 0});
    return extra;
  };
  // The cash and sum lines come between the header and the data rows, and the header still says "2
  // rows": extra lines are not counted.
  EXPECT_EQ(shape(build_display_rows(kItems, columns, in, true, std::nullopt)),
            (std::vector<std::string>{"g:x/Group x/2 rows", "c:cash-x", "s:sum-x", "d:a", "d:c",
                                      "g:y/Group y/2 rows", "d:b", "d:e", "g:z/Group z/1 row", "d:d"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"x", "y", "z"}));

  asked.clear();
  EXPECT_EQ(shape(build_display_rows(kItems, columns, in, false, std::nullopt)).size(), 5u);
  EXPECT_TRUE(asked.empty());
  // Grouping switched on without a group_key gives the five flat rows, with no headers.
  DisplayInputs<Item> no_key;
  EXPECT_EQ(shape(build_display_rows(kItems, columns, no_key, true, std::nullopt)).size(), 5u);
}

TEST(TableSortResolution, SignalOverridesDefaultAndNoneLeavesSourceOrder) {
  EXPECT_EQ(effective_sort(std::nullopt, {2, SortDirection::Descending}), (TableSort{2, true}));
  EXPECT_EQ(effective_sort(std::nullopt, {2, SortDirection::Ascending}), (TableSort{2, false}));
  EXPECT_EQ(effective_sort(std::nullopt, {2, SortDirection::None}), std::nullopt);
  // A sort from the signal replaces the default as a whole, column and direction together.
  EXPECT_EQ(effective_sort(TableSort{0, false}, {2, SortDirection::Descending}), (TableSort{0, false}));
}

TEST_F(TableTest, EffectPublishesDataRowsAndKeepsTheSelectionInRange) {
  in_scope([&] {
    auto config = config_for(true);
    config.display = grouped_inputs();
    // The state's own sort is unset at first, so this default applies: a, c, e, d, b by value,
    // then gathered into groups. Five data rows and three headers make the eight lines below.
    config.default_sort = {1, SortDirection::Descending};
    auto state = make_table_state<Item>(kItems);
    auto model = create_table_model(config, state);

    // Lines: g:x a c, g:y e b, g:z d; data rows in that order, headers left out.
    EXPECT_EQ(model.lines.get_untracked()->size(), 8u);
    EXPECT_EQ(testing::ids_of(state.display_rows.get_untracked()),
              (std::vector<std::string>{"a", "c", "e", "b", "d"}));

    // Index 7 would be valid among the eight lines, but the selection counts data rows, so it is
    // pulled back to 4, the last of five.
    state.selected.set(7);
    state.refresh.notify();  // no change of rows, still recomputed and corrected
    EXPECT_EQ(state.selected.get_untracked(), 4u);

    state.selected.set(2);
    state.rows.set(share_list(std::vector<Item>{{"q", "x", 1}}));
    EXPECT_EQ(state.selected.get_untracked(), 0u);

    // An empty list has no index to pull into range, so the selection is cleared.
    state.rows.set(share_list(std::vector<Item>{}));
    EXPECT_EQ(state.selected.get_untracked(), std::nullopt);

    state.rows.set(share_list(kItems));
    EXPECT_EQ(state.selected.get_untracked(), std::nullopt);  // nothing stays nothing

    // Overrides the default sort: ids ascending, gathered as x (a, c), y (b, e) and z (d).
    state.sort.set(TableSort{0, false});
    EXPECT_EQ(testing::ids_of(state.display_rows.get_untracked()),
              (std::vector<std::string>{"a", "c", "b", "e", "d"}));
  });
}

// A sort, a filter or a new list moves rows under a kept index: the selection goes with its
// row, and only a row that left falls back to the index pulled into range.
TEST_F(TableTest, TheSelectionStaysOnItsRowWhereverTheListMovesIt) {
  in_scope([&] {
    auto config = config_for();
    config.display.filter = [](const Item& i) { return i.id != "skip"; };
    auto state = make_table_state<Item>(kItems);
    auto model = create_table_model(config, state);
    // Looks the index up in the rows published at that moment. An unset or out-of-range index
    // reads as "none", so a wrong selection fails a comparison instead of reading past the end.
    auto selected_id = [&] {
      const Selection s = state.selected.get_untracked();
      const ShownRows<Item> rows = state.display_rows.get_untracked();
      return s && *s < rows.size() ? rows[*s].id : std::string("none");
    };
    state.selected.set(1);
    ASSERT_EQ(selected_id(), "b");

    struct Step {
      const char* what;
      std::function<void()> change;
      std::string selected;
    };
    // The steps share one state and must run in this order, each starting from the sort and rows
    // left by the one before. The index of b goes 1, 4, 2, 0, 1; in the last step b is gone, and
    // index 1 is pulled back to 0, which is a.
    const std::vector<Step> steps = {
        {"a sort puts b last",
         [&] {
           state.sort.set(TableSort{1, true});
         },
         "b"},
        {"new rows ahead of b",
         [&] {
           state.rows.set(share_list(std::vector<Item>{{"n", "x", 9}, {"m", "x", 8}, {"b", "y", 1}}));
         },
         "b"},
        {"a row filtered out ahead of b",
         [&] {
           state.rows.set(share_list(std::vector<Item>{{"skip", "x", 9}, {"b", "y", 1}, {"a", "x", 0}}));
         },
         "b"},
        {"the sort turned round",
         [&] {
           state.sort.set(TableSort{1, false});
         },
         "b"},
        {"b gone: the index in range",
         [&] {
           state.rows.set(share_list(std::vector<Item>{{"a", "x", 0}}));
         },
         "a"},
    };
    for (const Step& step : steps) {
      step.change();
      EXPECT_EQ(selected_id(), step.selected) << step.what;
    }
    (void)model;
  });
}

// Rows shown in the page's own order are published as the page's list itself; a sort, a
// filter or groups publish their order over that list, never a copy of its rows.
TEST_F(TableTest, RowsShownAsGivenArePublishedWithoutACopy) {
  in_scope([&] {
    // Grouping is on but no group_key is set, so the rows are still shown flat and in the page's
    // order.
    auto config = config_for(true);
    auto state = make_table_state<Item>(kItems);
    auto model = create_table_model(config, state);
    EXPECT_TRUE(state.display_rows.get_untracked().shows(state.rows.get_untracked()));

    const SharedList<Item> replacement = share_list(std::vector<Item>{{"q", "x", 1}, {"r", "y", 2}});
    state.rows.set(replacement);
    EXPECT_TRUE(state.display_rows.get_untracked().shows(replacement));
    EXPECT_EQ(model.lines.get_untracked()->size(), 2u);

    state.sort.set(TableSort{1, true});
    EXPECT_FALSE(state.display_rows.get_untracked().shows(replacement));
    EXPECT_EQ(testing::ids_of(state.display_rows.get_untracked()), (std::vector<std::string>{"r", "q"}));
    // Compares addresses, not values: the first row shown must be the second element of the
    // replacement list itself.
    EXPECT_EQ(&state.display_rows.get_untracked()[0], &(*replacement)[1]);

    // Clearing the signal falls back to the config's default sort, which is not set here, so the
    // list's own order returns.
    state.sort.set(std::nullopt);
    EXPECT_TRUE(state.display_rows.get_untracked().shows(replacement));
    auto filtered = config_for(true);
    // No item has the id "q", so this filter drops nothing. Having a filter is enough for the list
    // not to be published as itself, though the rows shown are still its own elements.
    filtered.display.filter = [](const Item& i) { return i.id != "q"; };
    auto other = make_table_state<Item>(kItems);
    create_table_model(filtered, other);
    EXPECT_FALSE(other.display_rows.get_untracked().shows(other.rows.get_untracked()));
    EXPECT_EQ(testing::ids_of(other.display_rows.get_untracked()).size(), kItems.size());
    EXPECT_EQ(&other.display_rows.get_untracked()[0], &(*other.rows.get_untracked())[0]);
  });
}

}  // namespace
}  // namespace vek::app::components::table
