/*
 * These tests pin down the filter bar's logic without drawing anything: how each kind of item sums
 * itself up, counts as active, clears, and moves when the bar gets narrow. The fixture makes fresh
 * signals for each test in a child scope and items() builds one bar over them, so a test writes a
 * signal and reads the effect through the item functions. The theme signal is the exception: it is
 * shared by the whole suite and set back to the built-in theme before each test.
 */
#include "app/logic/kit/components/filter_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;
using Item = FilterBarItem<int>;
using Opt = std::optional<std::string>;

// Five options, so a selection of all five ids is the "everything" case that filters nothing, and
// two of them read "2 of 5 selected".
const std::vector<SelectOption> kAccounts = {
    {"brk", "Brokerage"}, {"ira", "IRA"}, {"roth", "Roth IRA"}, {"hsa", "HSA"}, {"cash", "Cash"}};

// The items hold handles to these signals and callbacks that capture this fixture, so a list from
// items() must not be used after the fixture is gone.
class FilterBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child of the root scope, so TearDown can dispose of one test's signals and effects without
    // touching the theme signal made in the root.
    scope = reactive::Scope::root().child();
    scope.run([&] {
      choice = reactive::create_signal(std::string("all"));
      selected = reactive::create_signal(std::vector<std::string>{});
      search = reactive::create_signal(std::string());
      min = reactive::create_signal(std::string());
      max = reactive::create_signal(std::string());
      index = reactive::create_signal<size_t>(0);
      custom_on = reactive::create_signal(false);
    });
    // Made once in the root scope: suites after this one read the active theme too.
    if (!active_theme.is_alive()) {
      active_theme = reactive::Scope::root().run(
          [] { return reactive::create_signal(core::theme::built_in_default()); });
    }
    // Set before every test because one test installs a theme with tokens removed; without this
    // the tests after it would read grey.
    active_theme.set(core::theme::built_in_default());
    theme::install_theme_signal(active_theme);
  }
  void TearDown() override { scope.dispose(); }

  // The holdings bar of a fixture page: a choice, a selection, a search, a range, segments,
  // a custom chip, a divider and two free views.
  std::vector<Item> items() {
    // The order matters: the compact-place test compares its results with this list position by
    // position.
    std::vector<Item> out;
    // The callback only records the value and does not write the signal, so a changed signal in a
    // test comes from the bar's own code.
    out.push_back(ChoiceItem{choice,
                             0,
                             "Type",
                             [this](const std::string& v) { picked.push_back(v); },
                             {{"all", "All types"}, {"stock", "Stocks"}, {"etf", "ETFs"}}});
    // Records each reported selection as a separate entry, which lets a test count the reports as
    // well as read them.
    out.push_back(MultiSelectItem{selected, 0, "Account",
                                  [this](const std::vector<std::string>& v) { changes.push_back(v); },
                                  kAccounts});
    out.push_back(SearchItem{search, 180, "Search", std::nullopt});
    out.push_back(RangeItem{"P", std::nullopt, min, max, "Value", {}});
    // Index 0, "Both", is the state without a filter; 1 and 2 are filters.
    out.push_back(SegmentedItem{index, "Side", {"Both", "Long", "Short"}});
    // The three callbacks give the chip's summary, whether it is active, and how to clear it. The
    // first two read the signal with get(), so an effect that calls them runs again when it
    // changes.
    out.push_back(
        CustomChipItem<int>{0,
                            "Tag",
                            [this]() -> Opt { return custom_on.get() ? Opt("growth") : std::nullopt; },
                            [this] { return custom_on.get(); },
                            [this] { custom_on.set(false); },
                            {}});
    out.push_back(DividerItem{});
    // The view type is int here, so a free view is just a number and no widget has to be built.
    out.push_back(CustomViewItem<int>{[] { return 1; }});
    out.push_back(PinnedViewItem<int>{[] { return 2; }});
    return out;
  }

  reactive::Scope scope;
  // Static, so that one signal serves every test of the suite; SetUp creates it only when it is
  // not alive.
  static inline reactive::Signal<core::theme::Theme> active_theme;
  reactive::Signal<std::string> choice, search, min, max;
  reactive::Signal<std::vector<std::string>> selected;
  reactive::Signal<size_t> index;
  reactive::Signal<bool> custom_on;
  std::vector<std::string> picked;
  std::vector<std::vector<std::string>> changes;
};

TEST_F(FilterBar, SelectionSummaryNamesOneCountsSomeAndIsSilentForNoneOrAll) {
  struct Case {
    std::vector<std::string> selected;
    size_t total;
    Opt summary;
  };
  // The total decides, not the length of the option list: three ids against a total of 8 read "3
  // of 8 selected" although kAccounts has five. A single id shows its label, or the id itself when
  // no option has it.
  const std::vector<Case> cases = {
      {{}, 5, std::nullopt},
      {{"ira"}, 5, "IRA"},
      {{"gone"}, 5, "gone"},
      {{"ira", "hsa"}, 5, "2 of 5 selected"},
      {{"brk", "ira", "roth", "hsa", "cash"}, 5, std::nullopt},
      {{"a", "b", "c"}, 8, "3 of 8 selected"},
      {{"a", "b", "c", "d", "e", "f"}, 5, std::nullopt},  // a stale selection longer than the list
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection_summary(kAccounts, c.selected, c.total), c.summary) << c.selected.size();
  }
}

TEST_F(FilterBar, RangeSummaryTrimsAndShowsTheBoundsAsTyped) {
  struct Case {
    Opt prefix, suffix;
    std::string lo, hi;
    Opt summary;
  };
  // The prefix goes before the first number and the suffix after the last, once each: "$", "k", 1
  // and 2 give "$1–2k". With one bound, a sign tells which side is open, so a lone maximum of 5
  // with "%" reads "≤ 5%".
  const std::vector<Case> cases = {
      {"P", std::nullopt, " 100 ", "", "\u2265 P100"},
      {"P", std::nullopt, "100", "500", "P100\u2013500"},
      {std::nullopt, "%", "", "5", "\u2264 5%"},
      {"$", "k", "1", "2", "$1\u20132k"},
      {"P", std::nullopt, " \t", "\u00a0", std::nullopt},     // Unicode blanks count as nothing
      {std::nullopt, std::nullopt, "abc", "", "\u2265 abc"},  // not parsed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range_summary(c.prefix, c.suffix, c.lo, c.hi), c.summary) << c.lo << "|" << c.hi;
  }
}

// A bound the range refuses narrows nothing: the chip leaves it out and counts only what
// filters, and the line under the fields says which bound and why.
TEST_F(FilterBar, ARefusedBoundIsSaidAndLeftOutOfTheChip) {
  // The last argument returns the reason for refusing a text, or nothing to accept it. It takes
  // empty text and texts made only of digits and dots, so "10" passes while "1,5" fails on its
  // comma.
  Item item = RangeItem{std::nullopt, "%", min, max, "Weight", [](std::string_view t) -> Opt {
                          if (t.empty() || t.find_first_not_of("0123456789.") == std::string_view::npos)
                            return std::nullopt;
                          return Opt("it is not a number");
                        }};
  struct Case {
    std::string lo, hi;
    Opt summary, line;
  };
  // In the second case the maximum is refused but the minimum still filters: the chip reads "≥ 5%"
  // and the line names Max. With both refused, the chip is empty and only the minimum's reason is
  // shown.
  const std::vector<Case> cases = {
      {"abc", "", std::nullopt, "Min: it is not a number"},
      {"5", "1,5", "\u2265 5%", "Max: it is not a number"},
      {"x", "y", std::nullopt, "Min: it is not a number"},  // the minimum's first
      {"2", "10", "2\u201310%", std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  const auto& range = std::get<RangeItem>(item);
  for (const Case& c : cases) {
    min.set(c.lo);
    max.set(c.hi);
    EXPECT_EQ(item_summary(item), c.summary) << c.lo << "|" << c.hi;
    // Being active and having a summary must agree, otherwise the count on the compact button
    // would include a chip that shows no filter.
    EXPECT_EQ(item_active(item), c.summary.has_value()) << c.lo << "|" << c.hi;
    EXPECT_EQ(range_refusal_line(range, c.lo, c.hi), c.line) << c.lo << "|" << c.hi;
  }
  // The second argument marks the field as refused, which turns its border to the negative colour.
  EXPECT_EQ(number_input_style(72, true).border_left.color, theme::color(ThemeToken::TextNegative));
  EXPECT_FALSE(number_input_style(72, true).hover.has_value())
      << "the refusal's border stays under the pointer";
}

TEST_F(FilterBar, ChoiceAndSegmentSummaries) {
  const std::vector<SelectOption> options = {{"all", "All"}, {"stock", "Stocks"}};
  // The arguments are the default, the options and the current value; a value equal to the default
  // gives no summary.
  EXPECT_EQ(choice_summary("all", options, "all"), std::nullopt);
  EXPECT_EQ(choice_summary("all", options, "stock"), Opt("Stocks"));
  EXPECT_EQ(choice_summary("all", options, "bond"), Opt("bond")) << "an unknown value shows raw";
  EXPECT_EQ(choice_summary(choice_default({}), {}, ""), std::nullopt);
  EXPECT_EQ(choice_summary(choice_default({}), {}, "x"), Opt("x"));
  const std::vector<std::string> labels = {"Both", "Long"};
  EXPECT_EQ(segmented_summary(labels, 0), std::nullopt);
  EXPECT_EQ(segmented_summary(labels, 1), Opt("Long"));
  EXPECT_EQ(segmented_summary(labels, 2), std::nullopt) << "an index past the labels is no filter";
  EXPECT_EQ(chip_caption("Account", Opt("2 of 5 selected")), "Account: 2 of 5 selected");
  EXPECT_EQ(chip_caption("Account", std::nullopt), "Account");
  EXPECT_EQ(clear_glyph(true), "\u00d7");
  EXPECT_EQ(clear_glyph(false), "");
}

TEST_F(FilterBar, ActiveCountFollowsEverySignalAndNeverCountsSearches) {
  // The effect below refers to this list and the two counters, so no signal it reads may be set
  // after the test body ends and before TearDown disposes of the scope.
  const std::vector<Item> list = items();
  size_t runs = 0;
  // Starts at a number the bar cannot give, so the zero expected below proves that the effect ran
  // on creation.
  size_t count = 99;
  scope.run([&] {
    reactive::create_effect([&] {
      ++runs;
      count = active_filter_count(list);
    });
  });
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(compact_button_text(count), "Filters");
  search.set("aapl");
  EXPECT_EQ(count, 0u) << "a search never counts";
  // Three filters follow: the type, two of five accounts, and a minimum. The range counts once,
  // however many of its bounds are set.
  choice.set("etf");
  selected.set({"ira", "hsa"});
  min.set(" 100 ");
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(compact_button_text(count), "Filters \u00b7 3");
  selected.set({"brk", "ira", "roth", "hsa", "cash"});
  EXPECT_EQ(count, 2u) << "everything selected narrows nothing";
  // Two are left from before, the type and the range; "Short" and the custom chip make four.
  index.set(2);
  custom_on.set(true);
  EXPECT_EQ(count, 4u);
  index.set(7);
  EXPECT_EQ(count, 3u) << "an index past the labels counts as no filter";
  // A lower bound only: the test needs the effect to follow the signals, not to run an exact
  // number of times.
  EXPECT_GT(runs, 5u);
}

TEST_F(FilterBar, ClearingResetsEachKindAndOnlyTheSelectionReports) {
  const std::vector<Item> list = items();
  choice.set("etf");
  selected.set({"ira"});
  min.set("1");
  max.set("2");
  index.set(1);
  custom_on.set(true);
  // Runs over every kind, so it also shows that clearing the search, the divider and the free
  // views does no harm here.
  for (const Item& item : list) clear_item(item);
  EXPECT_EQ(choice.get_untracked(), "all");
  EXPECT_TRUE(picked.empty()) << "a choice's reset does not call its pick callback";
  EXPECT_TRUE(selected.get_untracked().empty());
  // One report holding an empty selection, which differs from no report at all.
  EXPECT_EQ(changes, std::vector<std::vector<std::string>>{{}});
  EXPECT_EQ(min.get_untracked(), "");
  EXPECT_EQ(max.get_untracked(), "");
  EXPECT_EQ(index.get_untracked(), 0u);
  EXPECT_FALSE(custom_on.get_untracked());
  EXPECT_EQ(active_filter_count(list), 0u);
  // Cleared again while already empty: the table still hears it, once.
  for (const Item& item : list) clear_item(item);
  EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{}, {}}));
}

TEST_F(FilterBar, WidthBandsAndWhereItemsGoWhenCompact) {
  struct Case {
    double width;
    bool compact, narrow;
  };
  // Compact starts below 720 and narrow below 560, with the limits themselves outside: 719.5 is
  // compact, 720 is not. Zero and negative widths count as neither.
  const std::vector<Case> cases = {{0, false, false},    {900, false, false}, {720, false, false},
                                   {719.5, true, false}, {700, true, false},  {560, true, false},
                                   {559, true, true},    {500, true, true},   {-1, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_compact(c.width), c.compact) << c.width;
    EXPECT_EQ(is_narrow(c.width), c.narrow) << c.width;
  }
  std::vector<CompactPlace> places;
  for (const Item& item : items()) places.push_back(compact_place(item));
  using P = CompactPlace;
  // In the order of items(): the search and the pinned view stay in the bar, the divider
  // disappears, and the rest move to the popover.
  EXPECT_EQ(places, (std::vector<P>{P::Popover, P::Popover, P::Bar, P::Popover, P::Popover, P::Popover,
                                    P::Dropped, P::Popover, P::Bar}));
  // The choice popover follows the given width but not below 180, so 120 becomes 180 and 260
  // stays.
  EXPECT_EQ(choice_popover_width(120), 180);
  EXPECT_EQ(choice_popover_width(260), 260);
  // A width that is not a number would slip through ordinary comparisons; the result must still be
  // a usable 200.
  EXPECT_EQ(multi_select_popover_width(std::numeric_limits<double>::quiet_NaN()), 200);
}

TEST_F(FilterBar, ActionsFoldIntoTheMenuOnlyWhenNarrowAndSomeMayMove) {
  struct Case {
    std::vector<bool> overflow;
    double width;
    ActionsLayout layout;
  };
  // Each expected layout lists the inline indices, the menu indices and whether the three-dot
  // button shows. At 600 the bar is already compact but not narrow, so nothing folds.
  const std::vector<Case> cases = {
      // The transactions page: three actions, the last two collapsible.
      {{false, true, true}, 900, {{0, 1, 2}, {}, false}},
      {{false, true, true}, 600, {{0, 1, 2}, {}, false}},
      {{false, true, true}, 559, {{0}, {1, 2}, true}},
      {{false, true, true}, 560, {{0, 1, 2}, {}, false}},
      // The holdings page: nothing collapsible stays inline and shows no three-dot button.
      {{false, false}, 500, {{0, 1}, {}, false}},
      {{true}, 0, {{0}, {}, false}},
      {{}, 400, {{}, {}, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(partition_actions(c.overflow, is_narrow(c.width)), c.layout) << c.width;
  }
  // The rebuild key changes between 559 and 560 px: the area is rebuilt (and an open
  // overflow menu goes with its anchor) exactly when it flips.
  EXPECT_NE(actions_fold({false, true}, is_narrow(559)), actions_fold({false, true}, is_narrow(560)));
  // With no action that may move, the key is the same on both sides of the limit, so crossing it
  // causes no rebuild.
  EXPECT_EQ(actions_fold({false, false}, is_narrow(559)), actions_fold({false, false}, is_narrow(560)));
  const std::vector<FilterBarAction<int>> actions = {{{}, false}, {{}, true}};
  EXPECT_EQ(overflow_flags(actions), (std::vector<bool>{false, true}));
}

TEST_F(FilterBar, FocusRequestsTakeFocusOnChangesAfterTheFirstRun) {
  // The tracker compares each value with the one before, so the order of these calls is part of
  // the test.
  FocusRequestTracker tracker;
  EXPECT_FALSE(tracker.observe(3)) << "the first value only records, even when not zero";
  EXPECT_FALSE(tracker.observe(3));
  EXPECT_TRUE(tracker.observe(4));
  EXPECT_TRUE(tracker.observe(5));
  EXPECT_TRUE(tracker.observe(0)) << "any change works";
}

TEST_F(FilterBar, LooksFollowActivityAndTheSearchWidth) {
  EXPECT_EQ(filter_chip_style(true).background, theme::color(ThemeToken::BgHover));
  EXPECT_FALSE(filter_chip_style(false).background.has_value());
  EXPECT_EQ(compact_button_style(2).background, theme::color(ThemeToken::BgHover));
  EXPECT_FALSE(compact_button_style(0).background.has_value());
  EXPECT_EQ(filter_search_box_style(180).min_width, theme::Length::px(180));
  // The maximum width is 280 or the asked width, whichever is larger: 180 gives 280, and 320 gives
  // 320.
  EXPECT_EQ(filter_search_box_style(180).max_width, theme::Length::px(280));
  EXPECT_EQ(filter_search_box_style(320).max_width, theme::Length::px(320));
  const theme::StyleRecord input = number_input_style(kNumberInputWidth);
  EXPECT_EQ(input.width, theme::Length::px(72));
  ASSERT_TRUE(input.hover.has_value());
  EXPECT_EQ(input.hover->border_top.color, theme::color(ThemeToken::BorderFocus));
  EXPECT_EQ(overflow_menu_list_style().min_width, theme::Length::px(180));
  // No shrinking, so the actions keep their width when the row runs short of space.
  EXPECT_EQ(actions_row_style().flex_shrink, 0.0);
}

TEST_F(FilterBar, OwnPaletteEntriesFallToGreyInsteadOfTheChain) {
  core::theme::Theme bare = core::theme::built_in_default();
  // These are the two tokens read below: the search text's colour and the number field's border.
  // With them missing, both must come out as the fallback grey.
  bare.tokens.erase(ThemeToken::TextPrimary);
  bare.tokens.erase(ThemeToken::BorderStrong);
  active_theme.set(bare);
  EXPECT_EQ(filter_search_input_style().color, theme::kFallbackGrey);
  EXPECT_EQ(number_input_style(72).border_left.color, theme::kFallbackGrey);
}

}  // namespace
}  // namespace vek::app::components
