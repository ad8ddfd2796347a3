// Small pieces other pages use: the keyboard navigation of a plain list, the activity
// panel's rule and the allocation member rows in a theme that lacks colours, and the
// overview's preset click without a setting writer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/allocation/member_list.h"
#include "core/theme/theme.h"

namespace vek::app {
namespace {

using components::table::NavHandle;
using components::table::Selection;
using core::theme::ThemeToken;

// --- list keyboard navigation -----------------------------------------------------------

TEST(ListNavigation, MovesPagesAndWrapsAsAListDoes) {
  // Everything reactive in this test is created while this child scope runs, and dispose() at the
  // end ends them together, so nothing carries over into the next test.
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    struct Case {
      const char* what;
      size_t rows;
      Selection from;
      // A plain function pointer, so the lambdas in the table can capture nothing; whatever a key
      // press needs has to come through the handle it is given.
      void (*press)(const NavHandle&);
      Selection to;
    };
    // Single steps wrap round, while pages stop at the ends. A whole page is 12 rows: up from 25
    // gives 13, down from 25 would give 37 and is held at 29, the last of 30 rows, and half a page
    // from 0 gives 6. With nothing selected, the direction decides which end is taken. In an empty
    // list even a stale selection such as 2 is cleared, since no row is left to point at.
    const Case cases[] = {
        {"down from the last row wraps", 5, 4, [](const NavHandle& h) { (*h.move_by)(1); }, 0},
        {"up from the first row wraps", 5, 0, [](const NavHandle& h) { (*h.move_by)(-1); }, 4},
        {"up with nothing selected takes the last", 5, std::nullopt,
         [](const NavHandle& h) { (*h.move_by)(-1); }, 4},
        {"down with nothing selected takes the first", 5, std::nullopt,
         [](const NavHandle& h) { (*h.move_by)(1); }, 0},
        {"first of an empty list clears", 0, 2, [](const NavHandle& h) { (*h.first)(); }, std::nullopt},
        {"a move in an empty list clears", 0, 2, [](const NavHandle& h) { (*h.move_by)(1); }, std::nullopt},
        {"last", 5, 1, [](const NavHandle& h) { (*h.last)(); }, 4},
        {"a page down stops at the end", 30, 25, [](const NavHandle& h) { (*h.page)(1.0); }, 29},
        {"a page up", 30, 25, [](const NavHandle& h) { (*h.page)(-1.0); }, 13},
        {"half a page from the top is six rows", 30, 0, [](const NavHandle& h) { (*h.page)(0.5); }, 6},
        {"a page up with nothing selected takes the last", 30, std::nullopt,
         [](const NavHandle& h) { (*h.page)(-1.0); }, 29},
        {"clear", 30, 7, [](const NavHandle& h) { (*h.clear)(); }, std::nullopt},
    };
    for (const Case& c : cases) {
      auto selected = reactive::create_signal(c.from);
      std::vector<size_t> opened;
      // The row count goes in as a callable, not as a number, and here it captures its own copy of
      // the count. The open callback refers to the local vector, so the handle must not be used
      // after this iteration.
      const NavHandle h = components::table::list_nav(
          selected, [n = c.rows] { return n; }, [&](size_t i) { opened.push_back(i); });
      c.press(h);
      EXPECT_EQ(selected.get_untracked(), c.to) << c.what;
      // Actions are reached through pointers, and those a list does not offer are null. Code that
      // serves several kinds of handle has to test these two before calling them.
      EXPECT_FALSE(h.open_chart || h.focus_filter) << "a list has neither extra";
    }
    // Open hands over the selected row, and nothing without one.
    auto selected = reactive::create_signal(Selection{3});
    std::vector<size_t> opened;
    const NavHandle h = components::table::list_nav(
        selected, [] { return size_t{5}; }, [&](size_t i) { opened.push_back(i); });
    (*h.open)();
    // The same handle follows the signal: the first open saw row 3, and after this the second one
    // must add nothing, which leaves exactly one entry.
    selected.set(std::nullopt);
    (*h.open)();
    EXPECT_EQ(opened, (std::vector<size_t>{3}));
    // Two handles built over the very same signal still differ in owner. The withdrawal rule in
    // the next test depends on this, as owner is what tells one list's handle from another's.
    EXPECT_NE(h.owner, components::table::list_nav(
                           selected, [] { return size_t{0}; }, nullptr)
                           .owner);
  });
  scope.dispose();
}

TEST(ListNavigation, LeavingThePageWithdrawsOnlyItsOwnHandle) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto page = reactive::create_signal(state::View::Accounts);
    auto slot = reactive::create_signal(std::optional<NavHandle>());
    auto selected = reactive::create_signal(Selection{});
    const NavHandle accounts = components::table::list_nav(
        selected, [] { return size_t{3}; }, nullptr);
    const NavHandle members = components::table::list_nav(
        selected, [] { return size_t{3}; }, nullptr);
    // The page is already Accounts, so the handle is published into the slot at once, without
    // waiting for a page change.
    components::table::keyboard_nav(slot, accounts, page, state::View::Accounts);
    EXPECT_EQ(slot.get_untracked()->owner, accounts.owner);
    slot.set(members);  // another list published meanwhile
    // Leaving Accounts clears the slot only if the handle in it has the owner that was published.
    // The slot now holds the members handle, so it has to survive.
    page.set(state::View::Overview);
    // The slot is an optional, so it must be known to be filled before the next line dereferences
    // it. A failure here returns from the lambda only, and the scope is still disposed.
    ASSERT_TRUE(slot.get_untracked());
    EXPECT_EQ(slot.get_untracked()->owner, members.owner) << "another list's handle stays";
    // Coming back publishes the accounts handle again, over the members one. Without that, the
    // next page change would find a foreign owner and leave the slot filled.
    page.set(state::View::Accounts);
    page.set(state::View::Tags);
    EXPECT_FALSE(slot.get_untracked());
  });
  scope.dispose();
}

// --- colours read straight from the palette -----------------------------------------------

class BareTheme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The signal belongs to the root scope because the whole suite shares it; a scope ended by a
    // single test would take it away from the later ones.
    reactive::Scope::root().run([] { theme() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme());
  }
  // The installed theme outlives a test, so each one puts the built-in theme back for its
  // successor.
  void TearDown() override { theme().set(core::theme::built_in_default()); }
  static reactive::Signal<core::theme::Theme>& theme() {
    static reactive::Signal<core::theme::Theme> s;
    return s;
  }
  // The built-in theme without these keys.
  static void without(std::initializer_list<ThemeToken> keys) {
    // Each call starts from the full built-in theme, so removals do not add up: a second call
    // brings back the keys the first one took out.
    auto t = core::theme::built_in_default();
    for (ThemeToken k : keys) t.tokens.erase(k);
    theme().set(t);
  }
};

TEST_F(BareTheme, TheActivityRuleIsGreyWithoutABorderColour) {
  const auto rule = status::default_divider_style();
  EXPECT_EQ(rule.height, theme::Length::px(1));
  EXPECT_EQ(rule.width, theme::Length::percent(100));
  EXPECT_EQ(rule.background,
            core::theme::token_color(core::theme::built_in_default(), ThemeToken::BorderDefault));
  without({ThemeToken::BorderDefault});
  // The style has to be asked for again after a theme change; the value fetched earlier in rule
  // keeps its old colour.
  EXPECT_EQ(status::default_divider_style().background, theme::kFallbackGrey);
}

TEST_F(BareTheme, MemberRowsReadThreeColoursStraightFromThePalette) {
  // Expected colours come from this untouched copy, because the installed theme is about to lose
  // three of them.
  const auto base = core::theme::built_in_default();
  without({ThemeToken::BgPrimary, ThemeToken::BorderDefault, ThemeToken::TextSecondary});
  const auto list = allocation::member_list_style();
  EXPECT_EQ(list.background, theme::kFallbackGrey);
  EXPECT_EQ(list.border_bottom.color, theme::kFallbackGrey);
  EXPECT_EQ(list.border_bottom.width, 1);
  EXPECT_FALSE(list.border_top.width) << "a rule below only";
  EXPECT_EQ(list.padding.top, 4);
  EXPECT_EQ(list.padding.bottom, 4);
  EXPECT_EQ(allocation::member_lead_cell_style().color,
            core::theme::token_color(base, ThemeToken::TextPrimary));
  // The secondary text falls back along its chain to the primary one.
  EXPECT_EQ(allocation::member_middle_cell_style().color,
            core::theme::token_color(base, ThemeToken::TextPrimary));
  // The three earlier keys are back and only the primary text colour is gone. The lead cell has
  // nothing further to fall back on, so it turns grey.
  without({ThemeToken::TextPrimary});
  EXPECT_EQ(allocation::member_lead_cell_style().color, theme::kFallbackGrey);

  // Fixed 12 px whatever the theme's scale.
  auto scaled = core::theme::built_in_default();
  // A size that followed the scale would come out as 12 × 1.5 = 18, so the checks below can tell a
  // fixed size from a scaled one.
  scaled.fonts.scale = 1.5;
  theme().set(scaled);
  for (const auto& style : {allocation::member_lead_cell_style(), allocation::member_middle_cell_style(),
                            allocation::member_end_cell_style()})
    EXPECT_EQ(style.font_size, 12.0f);
  EXPECT_EQ(allocation::member_lead_cell_style().width, theme::Length::px(60));
  EXPECT_EQ(allocation::member_end_cell_style().width, theme::Length::px(56));
  EXPECT_EQ(allocation::member_middle_cell_style().text_overflow, theme::TextOverflow::Ellipsis);
  EXPECT_EQ(allocation::member_row_style().padding, (theme::Edges{4, 12, 4, 30}));
}

// --- the exchange-rate notice of a portfolio --------------------------------------------

TEST(ExchangeRateNotice, FollowsThePortfoliosCoverage) {
  using core::Currency;
  // Both dates are fixed so that the age never depends on the clock: from the 6th to the 10th is
  // the "4d" expected below.
  const std::chrono::year_month_day today{std::chrono::year{2026}, std::chrono::March, std::chrono::day{10}};
  const std::chrono::year_month_day friday{std::chrono::year{2026}, std::chrono::March, std::chrono::day{6}};
  struct Case {
    const char* what;
    std::vector<Currency> in_use;
    core::FxCoverage coverage;
    bool refreshing;
    bool shown;
    std::string text;
    // Last and with a default, so rows that count in dollars can leave it out.
    Currency base = Currency::USD;
  };
  // The rows also fix which message wins. Refreshing hides a missing rate, as the last row still
  // lacks the euro, and a missing rate hides the age, as the CAD row has rates from Friday yet
  // shows no days.
  const Case cases[] = {
      {"one currency", {Currency::USD}, {}, false, false, ""},
      // Rates are kept against the dollar: without the euro's, the dollars held are what is
      // left out, and the base is never named as missing.
      {"no rate at all in euros",
       {Currency::USD, Currency::EUR, Currency::GBP},
       {{Currency::EUR, Currency::GBP}, std::nullopt},
       false,
       true,
       "● FX missing: USD, GBP",
       Currency::EUR},
      {"only the pound's rate missing in euros",
       {Currency::USD, Currency::EUR, Currency::GBP},
       {{Currency::GBP}, friday},
       false,
       true,
       "● FX missing: GBP",
       Currency::EUR},
      {"a rate missing",
       {Currency::USD, Currency::EUR, Currency::CAD},
       {{Currency::CAD}, friday},
       false,
       true,
       "● FX missing: CAD"},
      {"all rates four days old", {Currency::USD, Currency::EUR}, {{}, friday}, false, true, "● FX EUR · 4d"},
      {"refreshing",
       {Currency::USD, Currency::EUR},
       {{Currency::EUR}, std::nullopt},
       true,
       true,
       "● FX refreshing"},
  };
  for (const Case& c : cases) {
    const auto notice =
        status::fx_notice(status::fx_status(c.in_use, c.coverage, c.base, c.refreshing), today);
    EXPECT_EQ(notice.shown, c.shown) << c.what;
    // The text counts only while the notice is shown; for a hidden one it is left unchecked.
    if (c.shown) {
      EXPECT_EQ(notice.text, c.text) << c.what;
    }
  }
}

// --- the overview's preset click ----------------------------------------------------------

class PresetClick : public testing::OverviewStateTest {
 protected:
  // Every deferral made here shares the fixture's one scheduler, so follow-ups from separate
  // clicks queue up together and run only when a test calls fire().
  animation::Deferral later() const { return {scheduler, page}; }
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  std::shared_ptr<int> page = std::make_shared<int>(0);
};

TEST_F(PresetClick, WithoutAWriterNothingIsStoredAndTheLayoutFollowsOneTurnLater) {
  remove_savers();
  set_layout({testing::widget("mine", "metric")});
  overview_grid::on_preset_click(s, later(), "Focus");
  // The preset's name changes within the click itself, while the widgets wait for the scheduler's
  // next turn.
  EXPECT_EQ(s.layout.overview_preset.get_untracked(), "Focus");
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"mine:metric:S"})) << "the click leaves the layout";
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(layout().front().id, "f1");
  EXPECT_TRUE(settings.empty()) << "nothing written under overview.preset";

  // The same preset twice: two follow-ups, each applying it again.
  set_layout({testing::widget("mine", "metric")});
  overview_grid::on_preset_click(s, later(), "Focus");
  overview_grid::on_preset_click(s, later(), "Focus");
  // Clicks are not merged, even for the same preset. The follow-up from the first half has already
  // run, so these two are both new.
  EXPECT_EQ(scheduler->pending.size(), 2u);
  ASSERT_TRUE(scheduler->fire());
  // Putting the own widget back between the two turns is what makes the second one visible;
  // otherwise "f1" would still be there from the first.
  set_layout({testing::widget("mine", "metric")});
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(layout().front().id, "f1");
}

}  // namespace
}  // namespace vek::app
