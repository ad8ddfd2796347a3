/*
 * Checks the behaviour of a tab strip without drawing it, by calling its event handlers and style
 * functions directly. What the strip remembers between events lives in TabSignals: which tab is
 * being renamed, the text typed so far, and where a drag started and now hovers. A rename begins
 * by filling the first two and ends by commit or cancel; a drag begins with a press, follows the
 * tabs entered and ends by finish or cancel. Callbacks only record what they were told, so the
 * tests can compare both the reports and the signals left behind.
 */
#include "app/logic/kit/components/tabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;

// Gives each test fresh signals in a scope of its own, while the theme signal is shared by the
// whole suite. A commit through rename_recorder appends to renames, which starts empty because
// each test gets a new fixture object.
class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      // The starting state is no tab in rename mode, an empty text and no drag.
      s = {reactive::create_signal(std::optional<std::string>()), reactive::create_signal(std::string()),
           reactive::create_signal(std::optional<size_t>()),
           reactive::create_signal(std::optional<size_t>())};
    });
    // Made once in the root scope: suites after this one read the active theme too.
    if (!active_theme.is_alive()) {
      active_theme = reactive::Scope::root().run(
          [] { return reactive::create_signal(core::theme::built_in_default()); });
    }
    // Resets the value for each test. Installing the signal again makes it the one the styles
    // read, even if another suite has installed its own.
    active_theme.set(core::theme::built_in_default());
    theme::install_theme_signal(active_theme);
  }
  // Ends the signals in s together with any created in this scope by a test.
  void TearDown() override { scope.dispose(); }

  // The returned function refers to the fixture through this, so it may be used only within the
  // running test.
  std::function<bool(const std::string&, const std::string&)> rename_recorder() {
    return [this](const std::string& id, const std::string& label) {
      renames.emplace_back(id, label);
      return true;
    };
  }

  reactive::Scope scope;
  // Static because it has to survive the fixture object; it belongs to the root scope and not to
  // the scope disposed in TearDown.
  static inline reactive::Signal<core::theme::Theme> active_theme;
  TabSignals s;
  std::vector<std::pair<std::string, std::string>> renames;
};

TEST_F(Tabs, StatesMarkActiveAndRenamedByIdAndKeepOneHidesTheLastClose) {
  TabFlags flags;
  flags.closable = true;
  flags.keep_one = true;
  // With keep_one set, a single tab gets no close button although the strip is closable.
  TabList one{{{"w1", "Main"}}, "w1", std::nullopt};
  EXPECT_EQ(tab_states(one, flags), (std::vector<TabState>{{true, false, false}}));
  // Tabs are matched by id and not by position, so a duplicate id marks both. With more than one
  // tab, all of them may be closed again.
  TabList two{{{"w1", "Main"}, {"w1", "Copy"}, {"w2", "Macro"}}, "w1", "w2"};
  EXPECT_EQ(tab_states(two, flags),
            (std::vector<TabState>{{true, false, true}, {true, false, true}, {false, true, true}}))
      << "two tabs with one id are both active";
  flags.keep_one = false;
  // Without keep_one even the last tab may be closed, but closable comes first: when it is false,
  // no number of tabs shows the button.
  EXPECT_TRUE(close_shown(flags, 1));
  flags.closable = false;
  EXPECT_FALSE(close_shown(flags, 3));
  EXPECT_TRUE(tab_states({{}, std::nullopt, std::nullopt}, flags).empty());

  const TabState renaming{false, true, true};
  EXPECT_FALSE(show_close_button(renaming, true)) << "no close button while renaming";
  EXPECT_FALSE(show_close_button({false, false, true}, false)) << "no close callback, no button";
  EXPECT_TRUE(show_close_button({false, false, true}, true));
  TabFlags renamable;
  renamable.renamable = true;
  EXPECT_TRUE(show_rename_input(renaming, renamable));
  // The tab's renaming state alone is not enough; the strip has to allow renaming as well.
  EXPECT_FALSE(show_rename_input(renaming, TabFlags{}));
}

// A commit trims the text first and reports only if something is left, so blanks alone count as no
// name. It does not compare with the old label: typing nothing new still reports "Main".
TEST_F(Tabs, RenameCommitsTrimmedAndBlankOrEscapeKeepTheLabel) {
  struct Case {
    std::string typed;
    bool commit;  // Enter; else Escape
    std::vector<std::pair<std::string, std::string>> reported;
  };
  const std::vector<Case> cases = {
      {"  Income  ", true, {{"w1", "Income"}}},
      {"Main", true, {{"w1", "Main"}}},  // unchanged still reports
      {"   ", true, {}},
      {"", true, {}},
      {"Typed", false, {}},
  };
  for (const Case& c : cases) {
    renames.clear();
    // Starting puts the current label into the text, so Enter without typing commits that label
    // and not an empty one.
    EXPECT_EQ(start_rename(true, "w1", "Main", s), EventFlow::Stop);
    EXPECT_EQ(s.rename_text.get_untracked(), "Main");
    EXPECT_EQ(s.editing.get_untracked(), std::optional<std::string>("w1"));
    s.rename_text.set(c.typed);
    if (c.commit)
      commit_rename(s, "w1", rename_recorder());
    else
      cancel_rename(s);
    // The callback is the only way the new label leaves the strip; a cancelled rename reports
    // nothing although text was typed.
    EXPECT_EQ(renames, c.reported) << c.typed;
    EXPECT_EQ(s.editing.get_untracked(), std::nullopt) << "rename mode ends either way";
  }
  start_rename(true, "w1", "Main", s);
  // An empty callback is accepted: nothing is called, yet rename mode ends as usual.
  commit_rename(s, "w1", {});
  EXPECT_EQ(s.editing.get_untracked(), std::nullopt) << "without a rename callback a commit only ends";
}

TEST_F(Tabs, DoubleClicksMoveTheRenameAndAClickElsewhereCommits) {
  EXPECT_EQ(start_rename(true, "w1", "Main", s), EventFlow::Stop);
  s.rename_text.set("Growth");
  // A double click on a second tab: its press lies outside the input, so the first rename
  // commits before the second starts.
  const InputRect input{10, 0, 120, 24};
  ASSERT_TRUE(press_outside(input, 200, 10));
  // The commit has to come before the next start_rename, which overwrites the shared text and id;
  // the other way round "Growth" would be lost.
  commit_rename(s, "w1", rename_recorder());
  start_rename(true, "w2", "Macro", s);
  EXPECT_EQ(renames, (std::vector<std::pair<std::string, std::string>>{{"w1", "Growth"}}));
  EXPECT_EQ(s.editing.get_untracked(), std::optional<std::string>("w2"));
  EXPECT_EQ(s.rename_text.get_untracked(), "Macro");

  EXPECT_EQ(start_rename(false, "w3", "Fixed", s), EventFlow::Stop) << "swallowed, not passed on";
  EXPECT_EQ(s.editing.get_untracked(), std::optional<std::string>("w2"))
      << "a tab that is not renamable changes nothing";
  EXPECT_EQ(s.rename_text.get_untracked(), "Macro");

  struct Press {
    double x, y;
    bool outside;
  };
  for (const Press& p : std::vector<Press>{{10, 0, false},
                                           {129.9, 23.9, false},
                                           {130, 5, true},
                                           {50, 24, true},
                                           {9.9, 5, true},
                                           {50, -0.1, true},
                                           {std::nan(""), 5, true},
                                           {50, std::nan(""), true}}) {
    // The rectangle covers x from 10 up to but not including 130, and y from 0 up to but not
    // including 24. NaN counts as outside: every ordered comparison with it is false, so the
    // answer has to come from failing to be inside, not from a test such as x < 10.
    EXPECT_EQ(press_outside(input, p.x, p.y), p.outside) << p.x << "," << p.y;
  }
}

TEST_F(Tabs, ClicksSelectExceptWhileRenamingAndACommitAfterTheSignalsAreGoneDoesNothing) {
  std::vector<std::string> selected;
  auto select = [&](const std::string& id) { selected.push_back(id); };
  EXPECT_EQ(tab_click({false, false, false}, "w2", select), EventFlow::Stop);
  // A click on the tab being renamed is stopped but selects nothing, so a click into its input
  // does not change the tab.
  EXPECT_EQ(tab_click({false, true, false}, "w3", select), EventFlow::Stop);
  EXPECT_EQ(selected, std::vector<std::string>{"w2"});

  s.editing.set("w1");
  // Stands for a commit that arrives late, after part of the state has been disposed. It must not
  // read the dead text, and it gives up entirely, so neither a report nor a change of editing
  // follows.
  s.rename_text.dispose();
  commit_rename(s, "w1", rename_recorder());
  EXPECT_TRUE(renames.empty());
  EXPECT_EQ(s.editing.get_untracked(), std::optional<std::string>("w1")) << "editing is left alone";
}

TEST_F(Tabs, APressSelectsOnlyASelectableTabAndTheSecondaryButtonAsksForTheTabMenu) {
  // Created in the fixture's scope, so TearDown ends it along with the others.
  auto selected = scope.run([] { return reactive::create_signal(std::optional<std::string>()); });
  std::vector<std::string> menus;
  TabPressTarget target{
      "ws-2",
      "Growth",
      true,
      true,
      selected,
      [&](const std::string& key, const std::string& label, double x, double y) {
        menus.push_back(key + " " + label + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
      },
      130,
      42};
  struct Case {
    PointerButton button;
    bool selectable;
    bool select_on_press;
    bool with_menu;
    std::optional<std::string> selected;
    size_t menus;
  };
  const Case cases[] = {
      {PointerButton::Secondary, true, true, false, std::nullopt, 0},  // no tab menu: nothing at all
      {PointerButton::Secondary, true, true, true, std::nullopt, 1},   // the menu, no selection
      {PointerButton::Middle, true, true, true, std::nullopt, 0},      // nothing at all
      {PointerButton::Primary, false, true, true, std::nullopt, 0},    // not selectable
      {PointerButton::Primary, true, false, true, std::nullopt, 0},    // the strip selects on click
      {PointerButton::Primary, true, true, true, "ws-2", 0},
  };
  for (const Case& c : cases) {
    selected.set(std::nullopt);
    menus.clear();
    // Each case works on a copy, which leaves the full target with its menu for the press after
    // the loop.
    TabPressTarget t = target;
    t.selectable = c.selectable;
    t.select_on_press = c.select_on_press;
    if (!c.with_menu) t.tab_menu = nullptr;
    // Reordering is off and no context menu is passed, so the target alone decides. Selecting on
    // press takes the primary button and both flags; the press is stopped in each case, even when
    // nothing happens.
    EXPECT_EQ(tab_press(c.button, 1, false, s, nullptr, &t), EventFlow::Stop);
    EXPECT_EQ(selected.get_untracked(), c.selected);
    EXPECT_EQ(menus.size(), c.menus);
  }
  // The last case is a primary press and the list was cleared before it, so the next press starts
  // from an empty record.
  ASSERT_EQ(menus.size(), 0u);
  // The menu callback receives the tab's key and label with the position stored in the target,
  // here 130 and 42.
  tab_press(PointerButton::Secondary, 1, false, s, nullptr, &target);
  EXPECT_EQ(menus, std::vector<std::string>{"ws-2 Growth 130,42"});
}

TEST_F(Tabs, DragReportsDistinctIndicesAndEveryEndClearsBothSignals) {
  std::vector<std::pair<size_t, size_t>> moves;
  auto reorder = [&](size_t from, size_t to) { moves.emplace_back(from, to); };
  int menus = 0;
  auto menu = [&] { ++menus; };

  // A secondary press opens the context menu and never starts a drag.
  EXPECT_EQ(tab_press(PointerButton::Secondary, 1, true, s, menu), EventFlow::Stop);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(s.drag_from.get_untracked(), std::nullopt);
  // Entering tabs without a drag does nothing.
  tab_enter(2, s);
  EXPECT_EQ(s.drag_over.get_untracked(), std::nullopt);
  // Not reorderable: no drag.
  tab_press(PointerButton::Primary, 0, false, s, menu);
  EXPECT_EQ(s.drag_from.get_untracked(), std::nullopt);

  // A press on a reorderable tab records the start, and each tab entered replaces the target. Only
  // the finish reports, so passing over tab 1 on the way to 2 leaves no trace.
  tab_press(PointerButton::Primary, 0, true, s, menu);
  tab_enter(1, s);
  tab_enter(2, s);
  finish_drag(s, reorder);
  EXPECT_EQ(moves, (std::vector<std::pair<size_t, size_t>>{{0, 2}})) << "the last target wins";
  EXPECT_EQ(s.drag_from.get_untracked(), std::nullopt);
  EXPECT_EQ(s.drag_over.get_untracked(), std::nullopt);

  tab_press(PointerButton::Primary, 1, true, s, menu);
  tab_enter(1, s);
  finish_drag(s, reorder);
  EXPECT_EQ(moves.size(), 1u) << "a drop on itself reports nothing";

  tab_press(PointerButton::Primary, 1, true, s, menu);
  tab_enter(0, s);
  cancel_drag(s);
  // The cancel has already cleared the start, so a release arriving afterwards finds no drag to
  // report.
  finish_drag(s, reorder);
  EXPECT_EQ(moves.size(), 1u) << "leaving the row ends the drag without a report";

  tab_press(PointerButton::Primary, 2, true, s, menu);
  tab_enter(0, s);
  // Both signals have to be cleared even when there is nobody to tell; a start left behind would
  // turn the next tab entered into a drop target.
  finish_drag(s, {});
  EXPECT_EQ(s.drag_from.get_untracked(), std::nullopt) << "no reorder callback still ends cleanly";

  const std::vector<TabItem> items = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  // The second index is the place in the finished list: taking "A" out leaves B, C, and inserting
  // at 2 puts it last.
  EXPECT_EQ(move_tab(items, 0, 2), (std::vector<TabItem>{{"b", "B"}, {"c", "C"}, {"a", "A"}}));
  EXPECT_EQ(move_tab(items, 2, 0), (std::vector<TabItem>{{"c", "C"}, {"a", "A"}, {"b", "B"}}));
  // A start index past the end returns the list unchanged.
  EXPECT_EQ(move_tab(items, 5, 0), items);
}

TEST_F(Tabs, LooksMarkActiveDraggedAndDropTarget) {
  const auto accent = theme::color(ThemeToken::TextAccent);
  EXPECT_EQ(tab_style(true, false, false, {}, {}, 0).border_bottom.color,
            theme::color(ThemeToken::BorderFocus));
  // An inactive tab's lower border is fully transparent, while the active one takes the focus
  // colour.
  EXPECT_EQ(tab_style(false, false, false, {}, {}, 0).border_bottom.color, (core::theme::Color{0, 0, 0, 0}));
  const auto filled = tab_style(true, true, false, {}, {}, 0);
  EXPECT_EQ(filled.background, theme::color(ThemeToken::BgSelected));
  EXPECT_EQ(filled.padding.right, 8.0);
  // The last three arguments are the drag's start, its target and this tab's index. Index 1 equals
  // the start here, so the tab takes the hover background.
  EXPECT_EQ(tab_style(false, false, false, 1, 2, 1).background, theme::color(ThemeToken::BgHover))
      << "dragged";
  // Index 2 equals the target and differs from the start, which gives the 2 px accent bar on the
  // left; when start and target are the same tab, no bar is set.
  const auto target = tab_style(false, false, false, 1, 2, 2);
  EXPECT_EQ(target.border_left.width, 2.0);
  EXPECT_EQ(target.border_left.color, accent);
  EXPECT_FALSE(tab_style(false, false, false, 2, 2, 2).border_left.width.has_value()) << "not over itself";
  EXPECT_EQ(tab_style(false, false, true, {}, {}, 0).flex_shrink, 0.0);

  EXPECT_EQ(tab_label_style(true, false).font_weight, theme::current().fonts.weight_emphasis);
  EXPECT_EQ(tab_label_style(false, false).color, theme::color(ThemeToken::TextSecondary));
  // Hidden through an opacity of 0, so the colour is still set and can be dereferenced.
  EXPECT_EQ(tab_close_style(false).color->a, 0) << "hidden on inactive tabs until hovered";
  EXPECT_EQ(tab_close_style(true).color, theme::color(ThemeToken::TextTertiary));
  EXPECT_EQ(tab_bar_style(true, false).border_bottom.color, theme::color(ThemeToken::BorderDefault));
  EXPECT_FALSE(tab_bar_style(false, true).width.has_value());
}

}  // namespace
}  // namespace vek::app::components
