/*
 * Checks a month calendar from date arithmetic to drawing. day_cells() turns a date into a fixed
 * run of cells; pick_day() hands a cell's date to a callback that stores it as text, and
 * day_selected() and day_box_style() decide how a cell looks. The styles take colours from a theme
 * signal, which the fixture installs before each test.
 */
#include "app/logic/kit/components/month_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;
using namespace std::chrono_literals;
using std::chrono::day;
using std::chrono::days;
using std::chrono::December;
using std::chrono::January;
using std::chrono::Monday;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year;

constexpr Date ymd(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, day{d}}; }

class MonthGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // Made once in the root scope: suites after this one read the active theme too.
    if (!active_theme.is_alive()) {
      active_theme = reactive::Scope::root().run(
          [] { return reactive::create_signal(core::theme::built_in_default()); });
    }
    // TearDown disposes only the test's own scope, so this signal lives on and is set back to the
    // default for each test.
    active_theme.set(core::theme::built_in_default());
    theme::install_theme_signal(active_theme);
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  static inline reactive::Signal<core::theme::Theme> active_theme;
};

TEST_F(MonthGrid, SixMondayFirstWeeksAroundTheMonth) {
  struct Case {
    Date shown;
    Date first_cell;
    size_t leading;   // days of the previous month
    size_t in_month;  // days of the month itself
    Date last_cell;
  };
  // The grid has 6 × 7 = 42 cells whatever the month: June 2025 takes 6 days of May, 30 of June
  // and 6 of July, and February 2021 takes 28 days and then 14 of March.
  const std::vector<Case> cases = {
      {ymd(2025, 9, 17), ymd(2025, 9, 1), 0, 30, ymd(2025, 10, 12)},  // the 1st is a Monday
      {ymd(2025, 6, 1), ymd(2025, 5, 26), 6, 30, ymd(2025, 7, 6)},    // the 1st is a Sunday
      {ymd(2021, 2, 28), ymd(2021, 2, 1), 0, 28, ymd(2021, 3, 14)},   // four weeks, then two of March
      {ymd(2024, 2, 10), ymd(2024, 1, 29), 3, 29, ymd(2024, 3, 10)},  // leap year
  };
  for (const Case& c : cases) {
    const auto cells = day_cells(c.shown);
    EXPECT_EQ(cells.front().date, c.first_cell) << month_title(c.shown);
    EXPECT_EQ(cells.back().date, c.last_cell) << month_title(c.shown);
    EXPECT_EQ(weekday{sys_days{cells.front().date}}, Monday);
    size_t leading = 0, inside = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) {
        // Compared as sys_days, since a year-month-day date cannot have days added to it.
        EXPECT_EQ(sys_days{cells[i].date}, sys_days{cells[i - 1].date} + days{1});
      }
      if (cells[i].in_month) ++inside;
      // Days after the month lie outside it too, but by then inside is above 0, so they are not
      // counted.
      if (!cells[i].in_month && inside == 0) ++leading;
    }
    EXPECT_EQ(leading, c.leading) << month_title(c.shown);
    EXPECT_EQ(inside, c.in_month) << month_title(c.shown);
  }
}

TEST_F(MonthGrid, SteppingCrossesYearEndsAndStopsAtTheEndsOfTheRange) {
  EXPECT_EQ(step_month(ymd(2025, 1, 1), -1), ymd(2024, 12, 1));
  EXPECT_EQ(month_title(*step_month(ymd(2025, 1, 1), -1)), "December 2024");
  EXPECT_EQ(step_month(ymd(2024, 12, 1), 1), ymd(2025, 1, 1));
  EXPECT_EQ(month_title(ymd(2025, 1, 1)), "January 2025");
  // February has no 31st, so keeping the day would give an invalid date.
  EXPECT_EQ(step_month(ymd(2025, 3, 31), -1), ymd(2025, 2, 1)) << "always the 1st";
  // std::chrono::year cannot hold a year past its ends, so the step gives no value instead.
  EXPECT_EQ(step_month(Date{year::max() / December / day{1}}, 1), std::nullopt);
  EXPECT_EQ(step_month(Date{year::min() / January / day{1}}, -1), std::nullopt);
  const auto edge = day_cells(Date{year::min() / January / day{1}});
  EXPECT_EQ(edge.size(), kDayCells) << "the first representable month still builds";
}

TEST_F(MonthGrid, APickWritesAZeroPaddedDateAndNeighbouringDaysAreIgnored) {
  // The starting text is no date, so a pick has to replace it whole rather than edit it.
  reactive::Signal<std::string> text =
      scope.run([] { return reactive::create_signal(std::string("not a date")); });
  int changes = 0;
  auto on_pick = [&](Date d) {
    write_picked_date(
        text, [&] { ++changes; }, d);
  };
  const auto june = day_cells(ymd(2025, 6, 1));
  // A greyed day of May in the first row: consumed and ignored.
  EXPECT_EQ(pick_day(june[0], on_pick), EventFlow::Stop);
  EXPECT_EQ(text.get_untracked(), "not a date");
  EXPECT_EQ(changes, 0);
  // 1 June 2025 is a Sunday, the last column of a week that starts on Monday, hence index 6.
  EXPECT_EQ(pick_day(june[6], on_pick), EventFlow::Stop);  // 1 June
  EXPECT_EQ(text.get_untracked(), "2025-06-01");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(format_date(ymd(2024, 3, 3)), "2024-03-03");
  EXPECT_EQ(format_date(ymd(987, 11, 30)), "0987-11-30");

  // Every cell of a first row that starts on the 1st can be picked.
  const auto september = day_cells(ymd(2025, 9, 1));
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(september[i].in_month) << i;
  EXPECT_EQ(day_label(september[0].date), "1");
}

TEST_F(MonthGrid, OnlyADayOfTheShownMonthIsDrawnSelected) {
  const Date selected = ymd(2025, 5, 31);
  const auto june = day_cells(ymd(2025, 6, 1));
  // The first row starts on 26 May, so index 5 holds the 31st: the right date in the wrong month.
  ASSERT_EQ(june[5].date, selected);
  EXPECT_FALSE(day_selected(june[5], selected)) << "a trailing day of May is faded, not selected";
  const auto may = day_cells(ymd(2025, 5, 1));
  size_t marked = 0;
  // In its own month the same date marks exactly one of the 42 cells.
  for (const DayCell& c : may) marked += day_selected(c, selected) ? 1 : 0;
  EXPECT_EQ(marked, 1u);

  // The first argument says whether the day is in the shown month, the second whether it is
  // selected.
  const auto sel = day_box_style(true, true);
  EXPECT_EQ(sel.background, theme::color(ThemeToken::TextAccent));
  ASSERT_TRUE(sel.hover.has_value());
  EXPECT_EQ(sel.hover->background, sel.background) << "the accent stays under the pointer";
  EXPECT_EQ(day_box_style(true, false).hover->background, theme::color(ThemeToken::BgHover));
  EXPECT_FALSE(day_box_style(false, false).hover.has_value()) << "no hover outside the month";
  EXPECT_EQ(month_calendar_style().width, theme::Length::px(210));
  std::string letters;
  for (size_t i = 0; i < 7; ++i) letters += weekday_initial(i);
  EXPECT_EQ(letters, "MTWTFSS");
}

}  // namespace
}  // namespace vek::app::components
