/*
 * Pins the pure rules behind a select list: filtering and ranking options, the text a trigger
 * shows, multi-select toggling, key handling, and where a popover card goes. The tests call plain
 * functions on values, with no window or widget, so a failure points at a rule and not at drawing.
 * Filtering feeds the key rules, since Enter in the search box picks from the already filtered
 * list. The placement tests share one geometry: a 4 px gap to the anchor and an 8 px margin at the
 * window's edges.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"

namespace vek::app::components {
namespace {

// Values get a "v:" prefix so that value and label differ; a filter that ranked by value would
// lose the prefix matches expected below.
std::vector<SelectOption> labelled(std::vector<std::string> labels) {
  std::vector<SelectOption> out;
  for (auto& l : labels) out.push_back({"v:" + l, l});
  return out;
}

std::vector<std::string> labels_of(const std::vector<SelectOption>& options) {
  std::vector<std::string> out;
  for (const auto& o : options) out.push_back(o.label);
  return out;
}

TEST(SelectFilter, ShortQueriesRankPrefixesFirstAndKeepOrderWithinAScore) {
  const auto fruit = labelled({"Banana", "Apple", "Cherry"});
  // Banana is stored first but only contains "a", so Apple, which starts with it, overtakes it;
  // Cherry has no "a" and drops out.
  EXPECT_EQ(labels_of(filter_options(fruit, "a")), (std::vector<std::string>{"Apple", "Banana"}));
  const auto ap = labelled({"Snap", "Apple", "Maple", "Pear"});
  // Snap and Maple both merely contain "ap" and tie, so they keep their stored order behind Apple.
  EXPECT_EQ(labels_of(filter_options(ap, "ap")), (std::vector<std::string>{"Apple", "Snap", "Maple"}));
  const auto step = filter_short_query_step(ap, 0, "ap");
  // Stops the test on an empty result, since the next lines dereference it. The step judges one
  // option: 100 for a match inside the label, 1000 for one at its start.
  ASSERT_TRUE(step);
  EXPECT_EQ(step->index, 0U);
  EXPECT_EQ(step->score, 100);
  EXPECT_EQ(filter_short_query_step(ap, 1, "ap")->score, 1000);
  // The step compares with the lower-cased label: a query left upper-case matches nothing.
  EXPECT_FALSE(filter_short_query_step(ap, 0, "AP"));

  const auto currencies = labelled({"Euro", "US Dollar", "Australian Dollar"});
  // The whole filter ignores the query's case, although the single step above does not, so the
  // lower-casing has to happen before the step is called.
  EXPECT_EQ(filter_options(currencies, "us"), filter_options(currencies, "US"));
  EXPECT_EQ(labels_of(filter_options(currencies, "us")),
            (std::vector<std::string>{"US Dollar", "Australian Dollar"}));
  // An empty query is no filter: every option comes back in stored order.
  EXPECT_EQ(filter_options(currencies, ""), currencies);
  EXPECT_TRUE(filter_options(currencies, "zz").empty());
}

TEST(SelectFilter, CharactersNotBytesChooseTheRule) {
  // Two accented letters (four bytes) take the substring rule, which finds no "éé" here;
  // the fuzzy matcher would have.
  const auto summer = labelled({"Été"});
  EXPECT_TRUE(filter_options(summer, "éé").empty());
  // Three characters leave the substring rule, and the lower-case query still finds the capital
  // "É", so case folding must cover more than ASCII.
  EXPECT_EQ(filter_options(summer, "été").size(), 1U);
  // Three characters in order but apart match, best first; unmatched ones drop out.
  const auto metrics = labelled({"Volatility", "Total return", "Max drawdown"});
  EXPECT_EQ(labels_of(filter_options(metrics, "mdd")), (std::vector<std::string>{"Max drawdown"}));
  EXPECT_EQ(labels_of(filter_options(metrics, "tre")).front(), "Total return");
}

TEST(SelectText, TriggerForms) {
  const std::vector<SelectOption> types = {{"brokerage", "Brokerage"}, {"roth_ira", "Roth IRA"}};
  // The third argument is returned as it stands when no option holds the value, even when it is
  // empty; label_or_value falls back to the value itself.
  EXPECT_EQ(label_or(types, "roth_ira", ""), "Roth IRA");
  EXPECT_EQ(label_or(types, "hsa", ""), "");
  EXPECT_EQ(label_or(types, "hsa", "Brokerage"), "Brokerage");
  EXPECT_EQ(label_or_value(types, "hand edited"), "hand edited");
  // A value no option holds shows the first option, and no options give empty texts.
  EXPECT_EQ(current_label(types, "roth_ira"), types[1]);
  EXPECT_EQ(current_label(types, "hand edited"), types[0]);
  EXPECT_EQ(current_label({}, "roth_ira"), SelectOption{});
  struct Case {
    const char* value;
    const char* shown;
  };
  // The whole text must parse as a number: "1.5x" gives the 1.0 default and not 1.5. One decimal
  // is shown, and 0.25, an exact tie, comes out as 0.2.
  for (const Case& c : {Case{"1.5", "1.5×"}, Case{"2", "2.0×"}, Case{"0.25", "0.2×"}, Case{"fast", "1.0×"},
                        Case{"", "1.0×"}, Case{"1.5x", "1.0×"}}) {
    EXPECT_EQ(number_times_text(c.value), c.shown) << c.value;
  }
}

TEST(MultiSelect, ToggleOrderAndTheButtonText) {
  std::vector<std::string> chosen;
  // Nothing chosen reads the same as everything chosen; only a partial choice, such as 2 of 3
  // below, offers "Select all". A count above the total, 5 of 3, still counts as full.
  EXPECT_EQ(select_all_label(chosen.size(), 3), "Clear all");
  // A new value is appended, so the order is that of choosing and not alphabetical; toggling it
  // again removes it and leaves the rest in place.
  toggle_selected(chosen, "B");
  toggle_selected(chosen, "A");
  EXPECT_EQ(chosen, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(select_all_label(chosen.size(), 3), "Select all");
  toggle_selected(chosen, "B");
  EXPECT_EQ(chosen, (std::vector<std::string>{"A"}));
  // The empty string is a value like any other and can be chosen.
  toggle_selected(chosen, "");
  EXPECT_EQ(chosen, (std::vector<std::string>{"A", ""}));
  EXPECT_EQ(select_all_label(3, 3), "Clear all");
  EXPECT_EQ(select_all_label(5, 3), "Clear all");
  EXPECT_EQ(option_mark(true), "▣");
  EXPECT_EQ(option_mark(false), "□");
}

TEST(SelectKeys, MoveWithoutWrappingAndChooseOnlyASelectedRow) {
  // Each case runs against four rows, so valid indexes are 0 to 3. Choose without a row is still
  // handled, so the key goes no further, but it chooses nothing.
  struct Case {
    const char* what;
    std::optional<size_t> from;
    ListKey key;
    std::optional<size_t> to;
    bool choose;
    bool handled;
  };
  const Case cases[] = {
      {"down from none", std::nullopt, ListKey::Down, 0, false, true},
      {"up from none", std::nullopt, ListKey::Up, 3, false, true},
      {"down at the end", 3, ListKey::Down, 3, false, true},
      {"up at the start", 0, ListKey::Up, 0, false, true},
      {"home", 2, ListKey::Home, 0, false, true},
      {"end", 1, ListKey::End, 3, false, true},
      {"enter without a row", std::nullopt, ListKey::Choose, std::nullopt, false, true},
      {"enter on a row", 2, ListKey::Choose, 2, true, true},
      {"escape passes on", 1, ListKey::Other, 1, false, false},
  };
  for (const Case& c : cases) {
    const ListKeyOutcome out = select_list_key(c.from, 4, c.key);
    EXPECT_EQ(out.selected, c.to) << c.what;
    EXPECT_EQ(out.choose, c.choose) << c.what;
    EXPECT_EQ(out.handled, c.handled) << c.what;
  }
  // With no rows there is no index to land on, so Down must leave the selection empty and not
  // return 0.
  EXPECT_EQ(select_list_key(std::nullopt, 0, ListKey::Down).selected, std::nullopt);

  const std::vector<SelectOption> filtered = {{"usd", "US Dollar"}, {"aud", "Australian Dollar"}};
  // Enter takes the first filtered option without needing a selected row, and gives nothing when
  // the filter left none.
  EXPECT_EQ(search_enter_choice(filtered)->value, "usd");
  EXPECT_FALSE(search_enter_choice({}));
}

TEST(PopoverPlacement, StartFlipAndClamp) {
  const PopoverAnchor anchor{100, 50, 80, 24};
  const PopoverSize window{1000, 700};
  // Below the anchor: its top 50, plus its height 24, plus the 4 px gap, is 78.
  EXPECT_EQ(initial_popover_position(anchor, {}, 160), (PopoverPoint{100, 78}));
  EXPECT_EQ(initial_popover_position(anchor, {std::nullopt, true, false}, 160), (PopoverPoint{100, 8}));
  // Opening left subtracts the width and the gap, 100 - 160 - 4 = -64, which the margin raises to
  // 8.
  EXPECT_EQ(initial_popover_position(anchor, {std::nullopt, false, true}, 160), (PopoverPoint{8, 78}));
  EXPECT_EQ(initial_popover_position(anchor, {100.0, true, false}, 160).y, 8);

  struct Case {
    const char* what;
    PopoverAnchor anchor;
    PopoverOptions options;
    PopoverSize content;
    PopoverPoint at;
  };
  // Worked from the rows: above with room is 400 - 120 - 4 = 276. Near the bottom, 628 + 100
  // passes the limit of 692, so the card flips to 600 - 100 - 4 = 496. Fitting neither way, it is
  // pinned at 692 - 660 = 32. On the right, 1000 - 8 - 200 = 792. A card wider than the window
  // keeps the left margin and overflows on the right.
  const Case cases[] = {
      {"asked above without room: below", anchor, {std::nullopt, true, false}, {160, 120}, {100, 78}},
      {"asked above with room", {100, 400, 80, 24}, {std::nullopt, true, false}, {160, 120}, {100, 276}},
      {"near the bottom edge: flips above", {100, 600, 80, 24}, {}, {160, 100}, {100, 496}},
      {"no room either way: pinned inside", {100, 60, 80, 24}, {}, {160, 660}, {100, 32}},
      {"right edge clamp", {950, 50, 40, 24}, {}, {200, 100}, {792, 78}},
      {"left edge clamp", {50, 50, 40, 24}, {std::nullopt, false, true}, {160, 100}, {8, 78}},
      {"wider than the window", {50, 50, 40, 24}, {}, {1200, 100}, {8, 78}},
  };
  for (const Case& c : cases) {
    const auto at = place_popover(c.anchor, c.options, c.content, window);
    ASSERT_TRUE(at) << c.what;
    EXPECT_EQ(*at, c.at) << c.what;
  }
  // Content without height gets no position at all, so callers must handle an empty result.
  EXPECT_FALSE(place_popover(anchor, {}, {160, 0}, window));

  // Differences of up to half a pixel are ignored, on either axis, so rounding in layout does not
  // count as a change.
  EXPECT_FALSE(popover_size_changed({160, 120}, {160.4, 120}));
  EXPECT_TRUE(popover_size_changed({160, 120}, {160, 120.6}));
  EXPECT_FALSE(popover_moved({8, 78}, {8.5, 78}));
  EXPECT_TRUE(popover_moved({8, 78}, {8, 78.6}));
}

// A card keeps its content's height while that fits the window less 8 px at either edge;
// a taller one (the drawing rail's copy in a short window) gets just that room, from 8 px
// below the top, and scrolls.
TEST(PopoverPlacement, ATallerCardGetsTheRoomAndScrolls) {
  const PopoverSize window{1000, 400};
  // 400 less 8 px at the top and at the bottom.
  EXPECT_EQ(popover_room(window), 384);
  PopoverOptions left;
  left.open_left = true;
  struct Case {
    const char* what;
    PopoverAnchor anchor;
    PopoverOptions options;
    PopoverSize content;
    PopoverPlace place;
  };
  // The last value says whether the card scrolls. Content of exactly 384 fills the room without
  // scrolling; 900 is cut to 384 and scrolls. For the stub, x is 900 - 62 - 4 = 834.
  const Case cases[] = {
      {"fits below", {100, 50, 80, 24}, {}, {160, 200}, {{100, 78}, 200, false}},
      {"fits above", {100, 330, 80, 24}, {}, {160, 200}, {{100, 126}, 200, false}},
      {"as tall as the room", {100, 50, 80, 24}, {}, {160, 384}, {{100, 8}, 384, false}},
      {"taller than the window", {100, 50, 80, 24}, {}, {160, 900}, {{100, 8}, 384, true}},
      {"taller, opened up",
       {100, 330, 80, 24},
       {std::nullopt, true, false},
       {160, 900},
       {{100, 8}, 384, true}},
      {"taller, left of a stub", {900, 156, 44, 32}, left, {62, 700}, {{834, 8}, 384, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto place = fit_popover(c.anchor, c.options, c.content, window);
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, c.place);
    // Holds for every case whatever its expected place: the card stays within the margins at top
    // and bottom.
    EXPECT_GE(place->at.y, 8);
    EXPECT_LE(place->at.y + place->height, window.height - 8);
  }
  EXPECT_FALSE(fit_popover({100, 50, 80, 24}, {}, {160, 0}, window));
  // A 16 px window is all margin, leaving a room of 0, so there is no place even for content that
  // has height.
  EXPECT_FALSE(fit_popover({100, 4, 80, 4}, {}, {160, 100}, {1000, 16})) << "no room at all";
}

}  // namespace
}  // namespace vek::app::components
