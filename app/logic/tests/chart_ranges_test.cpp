// The chart's date ranges without a display: typed dates, the date fields' preview and
// commit, the span label, the range calendar (month shown, picks, quick ranges, closing),
// the range menu's presets, the calendar's pick callback and the Baseline anchor rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/anchor_inputs.h"
#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/logic/pages/chart/chart_inputs.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app {
namespace {
namespace chart_ranges_test {

using components::EventFlow;
using core::TimeRange;
using reactive::create_signal;
using state::CalendarTarget;
using K = TimeRange::Kind;
namespace dri = date_range_inputs;
namespace cal = chart_calendar_overlay;

core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}
// Stores the dates in the order given. The code under test swaps reversed ends, so an expected
// range has to be written here already in order.
TimeRange custom(core::Date a, core::Date b) { return TimeRange{K::Custom, a, b}; }
// A preset carries no dates; its ends are worked out from today whenever they are needed.
TimeRange preset(K k) { return TimeRange{k, {}, {}}; }

// Gives every test its own child scope and disposes of it afterwards, so the effects a test
// installs end with it. Signals and effects are created inside run, which executes the body in
// that scope.
class ChartRanges : public ::testing::Test {
 protected:
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  template <class F>
  decltype(auto) run(F&& f) {
    return scope.run(std::forward<F>(f));
  }
  // The root is only a starting value. SetUp puts a child in its place before the test body, so
  // TearDown disposes of the child and never of the root.
  reactive::Scope scope = reactive::Scope::root();
};

TEST(ChartRangesParse, NineFormsInOrderAndNothingElse) {
  const std::optional<core::Date> march5 = ymd(2024, 3, 5);
  // Trimming covers Unicode spaces too, here U+00A0 and U+3000. Numeric forms that end in the year
  // are month first with slashes and with hyphens alike: 05-03-2024 is 3 May, and 13/05/2024 is
  // refused, not reread as day first. 2024-02-30 has a valid form but names no real day, and a
  // month name needs its comma.
  const struct {
    const char* text;
    std::optional<core::Date> want;
  } cases[] = {
      {" 2024-03-05 ", march5},
      {"\u00a02024-03-05\u3000", march5},
      {"3/5/2024", march5},
      {"03/05/2024", march5},
      {"05-03-2024", ymd(2024, 5, 3)},
      {"5-3-2024", ymd(2024, 5, 3)},
      {"Mar 5, 2024", march5},
      {"Mar 05, 2024", march5},
      {"mar 5, 2024", march5},
      {"March 5, 2024", march5},
      {"March 05, 2024", march5},
      {"5 Mar 2024", std::nullopt},
      {"2024/03/05", std::nullopt},
      {"Mar 5 2024", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2024-03-05x", std::nullopt},
      {"13/05/2024", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"today", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dri::parse_date_text(c.text), c.want) << c.text;

  const core::Date today = ymd(2025, 2, 14);
  // typed_date adds one word to what parse_date_text reads: "today", in any case and with spaces
  // around it, gives the date passed in. It must be the whole text, so "todays" is no date.
  EXPECT_EQ(dri::typed_date("TODAY", today), today);
  EXPECT_EQ(dri::typed_date(" ToDay ", today), today);
  EXPECT_EQ(dri::typed_date("3/5/2024", today), march5);
  EXPECT_EQ(dri::typed_date("todays", today), std::nullopt);
}

TEST(ChartRangesParse, EffectiveBoundsAndSpanLabels) {
  const core::Date today = ymd(2024, 3, 31);
  // One month before 31 March would be 31 February, so the start falls back to the month's last
  // day, the 29th in leap year 2024.
  EXPECT_EQ(dri::effective_bounds(preset(K::Month1), today), (dri::Bounds{ymd(2024, 2, 29), today}));
  // Without a first plotted day, All reaches five years back.
  EXPECT_EQ(dri::effective_bounds(preset(K::All), today), (dri::Bounds{ymd(2019, 3, 31), today}));
  // A custom range gives its own dates and ignores today.
  EXPECT_EQ(dri::effective_bounds(custom(ymd(2024, 1, 10), ymd(2024, 3, 20)), today),
            (dri::Bounds{ymd(2024, 1, 10), ymd(2024, 3, 20)}));
  EXPECT_EQ(dri::span_text(preset(K::Day5), today), "(5d)");
  EXPECT_EQ(dri::span_text(preset(K::Year1), today), "(1y)");
  // The three months from 15 February to 15 May 2025 hold only 89 days, and the label must still
  // say 3m.
  EXPECT_EQ(dri::span_text(preset(K::Month3), ymd(2025, 5, 15)), "(3m)");
}

// MAX shows the whole history: the fields and the span start on the first day the pane
// plots, not five years back; a preset's own days stand whatever the data.
TEST(ChartRangesParse, AllStartsOnThePanesFirstPlottedDay) {
  const core::Date today = ymd(2026, 12, 29);
  const core::Date first = ymd(2016, 1, 4);
  EXPECT_EQ(dri::effective_bounds(preset(K::All), today, first), (dri::Bounds{first, today}));
  // From 4 January 2016 to 29 December 2026 is a few days short of eleven years, so the label
  // rounds and does not cut down to 10.
  EXPECT_EQ(dri::span_text(preset(K::All), today, first), "(11y)");
  EXPECT_EQ(dri::span_text(preset(K::All), today), "(5y)") << "before any data";
  EXPECT_EQ(dri::effective_bounds(preset(K::Year1), today, first), (dri::Bounds{ymd(2025, 12, 29), today}));
  EXPECT_EQ(dri::effective_bounds(preset(K::All), today, ymd(2027, 1, 1)),
            (dri::Bounds{ymd(2021, 12, 29), today}))
      << "a first day after today is no start";
  // Typing an end of MAX keeps the other end where the chart starts.
  EXPECT_EQ(dri::with_bound(preset(K::All), dri::RangeBound::End, ymd(2020, 6, 30), today, first),
            custom(first, ymd(2020, 6, 30)));

  charts::ChartSpec spec;
  // A chart with neither series nor bars has no first day, which is what makes All use its
  // five-year fallback.
  EXPECT_EQ(dri::first_plotted_day(spec), std::nullopt);
  // An hour past midnight, so the result has to be brought down to its calendar day before it can
  // equal first.
  const double jan4 = static_cast<double>(charts::utc_midnight(first)) + 3600;
  // This series starts 30 days after the next one, so looking only at the first series would give
  // the wrong day.
  spec.series.push_back(charts::ChartSeries{});
  spec.series.back().points = std::make_shared<const charts::PointList>(
      charts::PointList{{jan4 + 86400 * 30, 1}, {jan4 + 86400 * 60, 2}});
  spec.series.push_back(charts::ChartSeries{});
  spec.series.back().points = std::make_shared<const charts::PointList>(charts::PointList{{jan4, 5}});
  spec.series.push_back(charts::ChartSeries{});
  EXPECT_EQ(dri::first_plotted_day(spec), first) << "the earliest series, an empty one ignored";
  // Bars count as well as series: three days before 4 January is 1 January, earlier than any point
  // above.
  spec.bars.push_back(core::ChartBar{static_cast<int64_t>(jan4) - 86400 * 3, 1, 1, 1, 1, 0});
  EXPECT_EQ(dri::first_plotted_day(spec), ymd(2016, 1, 1));
}

TEST_F(ChartRanges, TheFieldsOfMaxFollowThePlottedData) {
  run([&] {
    const core::Date today = ymd(2026, 12, 29);
    auto range = create_signal(preset(K::All));
    auto first = create_signal(std::optional<core::Date>{});
    auto start = create_signal(std::string());
    auto end = create_signal(std::string());
    // The last callback reads the signal with get, a tracked read, so setting first later rewrites
    // the fields. An untracked read there would leave the start at its fallback.
    dri::install_text_sync(
        range, start, end, [=] { return today; }, [first] { return first.get(); });
    EXPECT_EQ(start.get_untracked(), "2021-12-29") << "before the data arrives";
    first.set(ymd(2016, 1, 4));
    EXPECT_EQ(start.get_untracked(), "2016-01-04");
    EXPECT_EQ(end.get_untracked(), "2026-12-29");
    // A five-year preset counts back from today even though the data starts in 2016.
    range.set(preset(K::Year5));
    EXPECT_EQ(start.get_untracked(), "2021-12-29");
  });
}

TEST_F(ChartRanges, TypingPreviewsAndCommittingAppliesAnOrderedCustomRange) {
  run([&] {
    const core::Date today = ymd(2024, 3, 31);
    auto range = create_signal(custom(ymd(2024, 1, 1), ymd(2024, 6, 30)));
    auto preview = create_signal(std::optional<std::pair<double, double>>{});
    std::vector<TimeRange> applied;
    // Records the range and writes it back, standing in for the owner of the range. The write is
    // what makes the text sync refill both fields after a commit.
    auto on_change = [&](const TimeRange& r) {
      applied.push_back(r);
      range.set(r);
    };
    // Both inputs share one range and one preview signal, so either field can replace the preview
    // or clear it.
    auto start =
        dri::make_date_input(dri::RangeBound::Start, range, preview, on_change, [=] { return today; });
    auto end = dri::make_date_input(dri::RangeBound::End, range, preview, on_change, [=] { return today; });
    dri::install_text_sync(range, start.text, end.text, [=] { return today; });
    dri::install_preview_effect(start);
    dri::install_preview_effect(end);
    EXPECT_EQ(start.text.get_untracked(), "2024-01-01");
    EXPECT_EQ(end.text.get_untracked(), "2024-06-30");

    // Not editing yet: typing changes no preview.
    start.text.set("2024-09-01");
    EXPECT_EQ(preview.get_untracked(), std::nullopt);

    // The worked reversed entry: a start after the end swaps the two.
    dri::date_input_focus(start, true);
    // The text already holds 2024-09-01 from the step above, so another date goes in first to make
    // the next write a real change.
    start.text.set("2024-09-02");
    start.text.set("2024-09-01");
    const double june30 = static_cast<double>(charts::utc_midnight(ymd(2024, 6, 30)));
    const double sep1 = static_cast<double>(charts::utc_midnight(ymd(2024, 9, 1)));
    // The preview runs from the first day's midnight to the last second of the last day, hence
    // 86399 and not 86400.
    EXPECT_EQ(preview.get_untracked(), (std::pair<double, double>{june30, sep1 + 86399}));
    // A text that is no date leaves the preview as it was.
    start.text.set("2024-09-");
    EXPECT_EQ(preview.get_untracked(), (std::pair<double, double>{june30, sep1 + 86399}));
    start.text.set("2024-09-01");
    // The flag says whether the key was Enter. Any other key passes on and commits nothing.
    EXPECT_EQ(dri::date_input_key(start, false), EventFlow::Continue);
    EXPECT_EQ(dri::date_input_key(start, true), EventFlow::Stop);
    ASSERT_EQ(applied.size(), 1u);
    // The typed start of 1 September lies after the end of 30 June, so the two change places. The
    // start field then shows 2024-06-30, not what was typed into it.
    EXPECT_EQ(applied[0], custom(ymd(2024, 6, 30), ymd(2024, 9, 1)));
    EXPECT_EQ(start.text.get_untracked(), "2024-06-30");
    EXPECT_EQ(end.text.get_untracked(), "2024-09-01");
    EXPECT_EQ(preview.get_untracked(), std::nullopt);
    // Enter commits but keeps the field in editing; losing focus is what ends it.
    EXPECT_TRUE(start.editing.get_untracked());

    // A date that does not exist stays as typed on focus loss and on Enter, says why, changes
    // nothing and clears the preview; a blank goes back to the range's end.
    start.text.set("2024-02-30");
    // Set by hand, since an unreadable text would not create a preview and the clearing on focus
    // loss could not be seen.
    preview.set(std::pair<double, double>{1, 2});
    dri::date_input_focus(start, false);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(start.text.get_untracked(), "2024-02-30");
    EXPECT_EQ(start.refusal.get_untracked(), std::string(dri::kNoSuchDate));
    EXPECT_FALSE(start.editing.get_untracked());
    EXPECT_EQ(preview.get_untracked(), std::nullopt);
    // Enter is consumed even when the date is refused.
    EXPECT_EQ(dri::date_input_key(start, true), EventFlow::Stop);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(start.text.get_untracked(), "2024-02-30");
    start.text.set(" ");
    dri::commit_date_text(start);
    EXPECT_EQ(start.text.get_untracked(), "2024-06-30");
    EXPECT_EQ(applied.size(), 1u);

    // Leaving a field whose date is its end as it is changes nothing.
    dri::date_input_focus(start, true);
    dri::date_input_focus(start, false);
    EXPECT_EQ(applied.size(), 1u);

    // "today" commits as today's date.
    end.text.set("Today");
    dri::commit_date_text(end);
    // Today, 31 March, is earlier than the current start of 30 June, so the date typed as the end
    // becomes the start.
    EXPECT_EQ(applied.back(), custom(ymd(2024, 3, 31), ymd(2024, 6, 30)));
  });
}

TEST_F(ChartRanges, CommittingAnEndOfAllAndMonthOneOnTheLastOfMarch) {
  run([&] {
    const core::Date today = ymd(2024, 3, 31);
    auto range = create_signal(preset(K::All));
    auto preview = create_signal(std::optional<std::pair<double, double>>{});
    std::optional<TimeRange> applied;
    // This callback only records, so range stays on All after the commit.
    auto end = dri::make_date_input(
        dri::RangeBound::End, range, preview, [&](const TimeRange& r) { applied = r; },
        [=] { return today; });
    end.text.set("1/15/2024");
    dri::commit_date_text(end);
    // The untouched start is All's fallback, five years before 31 March 2024.
    EXPECT_EQ(applied, custom(ymd(2019, 3, 31), ymd(2024, 1, 15)));
    // No text sync is installed for this field, so the commit itself rewrites 1/15/2024 in the
    // standard form.
    EXPECT_EQ(end.text.get_untracked(), "2024-01-15");

    auto start_text = create_signal(std::string());
    auto end_text = create_signal(std::string());
    range.set(preset(K::Month1));
    // Installing the sync fills both texts at once, without waiting for the range to change.
    dri::install_text_sync(range, start_text, end_text, [=] { return today; });
    EXPECT_EQ(start_text.get_untracked(), "2024-02-29");
    EXPECT_EQ(end_text.get_untracked(), "2024-03-31");
  });
}

TEST_F(ChartRanges, CalendarButtonsOpenSwitchAndClose) {
  run([&] {
    auto target = create_signal(CalendarTarget::None);
    EXPECT_EQ(dri::calendar_button_click(target, dri::RangeBound::Start), EventFlow::Stop);
    EXPECT_EQ(target.get_untracked(), CalendarTarget::Start);
    // One signal says which end is being picked, so the other button switches over directly, and a
    // second click on the same button closes the calendar.
    dri::calendar_button_click(target, dri::RangeBound::End);
    EXPECT_EQ(target.get_untracked(), CalendarTarget::End);
    dri::calendar_button_click(target, dri::RangeBound::End);
    EXPECT_EQ(target.get_untracked(), CalendarTarget::None);
  });
}

// The signals the calendar functions work on, together with a log of what the pick callback
// received: the pane number and the range.
struct Calendar {
  cal::CalendarSignals signals;
  cal::VisibleMonth month;
  std::vector<std::pair<int64_t, TimeRange>> picks;
};

Calendar make_calendar(core::Date today, TimeRange range) {
  // Creates signals, so it has to be called inside the fixture's run.
  Calendar c;
  c.signals.target = create_signal(CalendarTarget::None);
  c.signals.range = create_signal(range);
  // An empty callback: until record_picks replaces it, a pick only closes the calendar.
  c.signals.on_pick = create_signal(cal::OnPick{});
  c.signals.transaction_rows = create_signal(state::TransactionRows());
  c.signals.today = [today] { return today; };
  // No month is chosen yet; install_visible_month_effect fills it when the calendar opens.
  c.month = create_signal(std::optional<core::Date>());
  return c;
}

void record_picks(Calendar& c) {
  // The callback holds c by reference, so the Calendar must stay in place for as long as picks can
  // happen. Calling this on a temporary or moving the object afterwards would leave the log
  // dangling.
  c.signals.on_pick.set(std::make_shared<const std::function<void(int64_t, const TimeRange&, bool)>>(
      [&c](int64_t pane, const TimeRange& r, bool broadcast) {
        // Calendar picks must always arrive with the broadcast flag off.
        EXPECT_FALSE(broadcast);
        c.picks.emplace_back(pane, r);
      }));
}

components::DayCell cell_of(const cal::VisibleMonth& month, core::Date date) {
  // Searches the grid of the shown month, or the date's own month when none is shown. The grid
  // also holds days of neighbouring months, so the cell found may be a greyed one, which the pick
  // test makes use of.
  for (const auto& cell : components::day_cells(month.get_untracked().value_or(date)))
    if (cell.date == date) return cell;
  // Marks the test as failed but lets it run on with an empty cell, so a pick that follows may
  // fail as well.
  ADD_FAILURE() << "no such cell";
  return {};
}

TEST_F(ChartRanges, CalendarPicksOneEndAndCloses) {
  run([&] {
    Calendar c = make_calendar(ymd(2025, 2, 14), custom(ymd(2024, 1, 10), ymd(2024, 3, 20)));
    record_picks(c);
    // Installed while the calendar is still closed; setting the target afterwards is what moves
    // the month.
    cal::install_visible_month_effect(c.signals, c.month);
    c.signals.target.set(CalendarTarget::End);
    // The shown month is stored as its first day, so an end of 20 March reads back as 1 March.
    EXPECT_EQ(c.month.get_untracked(), ymd(2024, 3, 1));
    EXPECT_EQ(cal::title_text(c.signals.target.get_untracked()), "Pick end date");
    EXPECT_EQ(cal::next_month_title(*c.month.get_untracked()), "April 2024");
    EXPECT_EQ(cal::selected_date(c.signals, CalendarTarget::End, c.signals.range.get_untracked()),
              ymd(2024, 3, 20));

    // Two steps back from March show January, whose grid ends with the first days of February.
    // That gives the next step its greyed cell.
    cal::step_visible_month(c.signals, c.month, -1);
    cal::step_visible_month(c.signals, c.month, -1);
    EXPECT_EQ(c.month.get_untracked(), ymd(2024, 1, 1));
    // A greyed day of the neighbouring month does nothing and leaves the calendar open.
    EXPECT_EQ(cal::pick_day(c.signals, cell_of(c.month, ymd(2024, 2, 1))), EventFlow::Stop);
    EXPECT_TRUE(c.picks.empty());
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::End);
    // An end before the start swaps the two.
    cal::pick_day(c.signals, cell_of(c.month, ymd(2024, 1, 5)));
    ASSERT_EQ(c.picks.size(), 1u);
    // The calendar passes -1 as the pane. The picked end, 5 January, is before the start of 10
    // January, so the start becomes the later date.
    EXPECT_EQ(c.picks[0], (std::pair<int64_t, TimeRange>{-1, custom(ymd(2024, 1, 5), ymd(2024, 1, 10))}));
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);
    EXPECT_EQ(cal::title_text(CalendarTarget::None), "");

    // Closing leaves the month where it was.
    EXPECT_EQ(c.month.get_untracked(), ymd(2024, 1, 1));
  });
}

TEST_F(ChartRanges, CalendarOpensOnTheEndBeingPicked) {
  run([&] {
    Calendar c = make_calendar(ymd(2025, 2, 14), preset(K::All));
    cal::install_visible_month_effect(c.signals, c.month);
    c.signals.target.set(CalendarTarget::Start);
    // With no first plotted day, All starts five years before 14 February 2025, so the calendar
    // opens on February 2020.
    EXPECT_EQ(c.month.get_untracked(), ymd(2020, 2, 1));
    EXPECT_EQ(cal::title_text(CalendarTarget::Start), "Pick start date");
    c.signals.target.set(CalendarTarget::End);
    EXPECT_EQ(c.month.get_untracked(), ymd(2025, 2, 1));
    // The range changing while open moves the month too.
    c.signals.range.set(custom(ymd(2024, 3, 10), ymd(2024, 5, 20)));
    // The end is still the one being picked, so the month follows 20 May and not the new start in
    // March.
    EXPECT_EQ(c.month.get_untracked(), ymd(2024, 5, 1));
    // No callback: a pick only closes.
    cal::pick_day(c.signals, cell_of(c.month, ymd(2024, 5, 2)));
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);
    // The calendar does not write the range itself; changing it is left to the callback, which is
    // empty here.
    EXPECT_EQ(c.signals.range.get_untracked(), custom(ymd(2024, 3, 10), ymd(2024, 5, 20)));
  });
}

// Under MAX the calendar starts where the pane that opened it starts, as its fields do: it
// opens on that month, marks that day, and a picked end keeps it as the start.
TEST_F(ChartRanges, CalendarUnderMaxStartsOnTheOpeningPanesFirstDay) {
  run([&] {
    Calendar c = make_calendar(ymd(2026, 12, 29), preset(K::All));
    // make_calendar leaves this signal out, so the test creates it before anything reads or sets
    // it.
    c.signals.first_day = create_signal(std::optional<core::Date>{});
    record_picks(c);
    cal::install_visible_month_effect(c.signals, c.month);
    // Pairs the signal to fill with a function that asks the opening pane for its first day. The
    // button click stores the answer, so the calendar needs no knowledge of the pane.
    const dri::CalendarFirstDay pane{c.signals.first_day, [] { return std::optional(ymd(2016, 1, 4)); }};
    dri::calendar_button_click(c.signals.target, dri::RangeBound::Start, pane);
    EXPECT_EQ(c.signals.first_day.get_untracked(), ymd(2016, 1, 4));
    EXPECT_EQ(c.month.get_untracked(), ymd(2016, 1, 1));
    EXPECT_EQ(cal::selected_date(c.signals, CalendarTarget::Start, preset(K::All)), ymd(2016, 1, 4));

    dri::calendar_button_click(c.signals.target, dri::RangeBound::End, pane);
    // Changing to the end moves the calendar to today's month, while the stored first day stays
    // and becomes the start of the picked range.
    EXPECT_EQ(c.month.get_untracked(), ymd(2026, 12, 1));
    cal::pick_day(c.signals, cell_of(c.month, ymd(2026, 12, 10)));
    ASSERT_EQ(c.picks.size(), 1u);
    EXPECT_EQ(c.picks[0].second, custom(ymd(2016, 1, 4), ymd(2026, 12, 10)));

    // A pane before its data tells none: All's fallback start again.
    dri::calendar_button_click(c.signals.target, dri::RangeBound::Start, {c.signals.first_day, {}});
    EXPECT_EQ(c.signals.first_day.get_untracked(), std::nullopt);
    EXPECT_EQ(c.month.get_untracked(), ymd(2021, 12, 1));
  });
}

TEST(ChartRangesCalendar, GridsStartOnTheMondayOnOrBeforeTheFirst) {
  // April 2024 begins on a Monday, September 2024 on a Sunday.
  EXPECT_EQ(components::day_cells(ymd(2024, 4, 1))[0].date, ymd(2024, 4, 1));
  // 1 September is a Sunday, the last day of a Monday-first week, so the grid reaches back six
  // days to 26 August.
  EXPECT_EQ(components::day_cells(ymd(2024, 9, 1))[0].date, ymd(2024, 8, 26));
  EXPECT_FALSE(components::day_cells(ymd(2024, 9, 1))[0].in_month);
  EXPECT_EQ(cal::next_month_title(ymd(2024, 12, 1)), "January 2025");
}

TEST(ChartRangesCalendar, QuickRangesOnTheirDays) {
  using Q = cal::QuickRange;
  const std::vector<state::TransactionRow> none;
  // Last quarter is the whole quarter before the one holding today: 15 February 2024 gives October
  // to December 2023, and 31 December 2025, though its quarter is ending, still gives July to
  // September. Whole years back from 29 February land on the 28th. With no transactions, "since
  // first buy" shrinks to today alone.
  const struct {
    Q quick;
    core::Date today;
    core::Date from, to;
  } cases[] = {
      {Q::LastQuarter, ymd(2024, 5, 15), ymd(2024, 1, 1), ymd(2024, 3, 31)},
      {Q::LastQuarter, ymd(2024, 2, 15), ymd(2023, 10, 1), ymd(2023, 12, 31)},
      {Q::LastQuarter, ymd(2025, 2, 14), ymd(2024, 10, 1), ymd(2024, 12, 31)},
      {Q::LastQuarter, ymd(2025, 5, 31), ymd(2025, 1, 1), ymd(2025, 3, 31)},
      {Q::LastQuarter, ymd(2025, 8, 3), ymd(2025, 4, 1), ymd(2025, 6, 30)},
      {Q::LastQuarter, ymd(2025, 12, 31), ymd(2025, 7, 1), ymd(2025, 9, 30)},
      {Q::Ytd, ymd(2025, 2, 14), ymd(2025, 1, 1), ymd(2025, 2, 14)},
      {Q::Year1, ymd(2025, 2, 14), ymd(2024, 2, 14), ymd(2025, 2, 14)},
      {Q::Year1, ymd(2024, 2, 29), ymd(2023, 2, 28), ymd(2024, 2, 29)},
      {Q::Year5, ymd(2024, 2, 29), ymd(2019, 2, 28), ymd(2024, 2, 29)},
      {Q::SinceFirstBuy, ymd(2025, 2, 14), ymd(2025, 2, 14), ymd(2025, 2, 14)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cal::quick_range_dates(c.quick, c.today, none), std::make_pair(c.from, c.to))
        << cal::quick_range_label(c.quick) << " on " << components::format_date(c.today);
  }

  // The earliest row is a sale and must be skipped. The two purchases are out of date order, so
  // the start has to be the smallest purchase date, 9 March 2020, and not the first one listed.
  std::vector<state::TransactionRow> rows(3);
  rows[0].kind = core::TransactionKind::Sell;
  rows[0].trade_date = ymd(2019, 1, 2);
  rows[1].kind = core::TransactionKind::Buy;
  rows[1].trade_date = ymd(2021, 6, 1);
  rows[2].kind = core::TransactionKind::Buy;
  rows[2].trade_date = ymd(2020, 3, 9);
  EXPECT_EQ(cal::quick_range_dates(Q::SinceFirstBuy, ymd(2025, 2, 14), rows),
            std::make_pair(ymd(2020, 3, 9), ymd(2025, 2, 14)));
}

TEST_F(ChartRanges, QuickRangesAndClosingThroughTheCalendarSignals) {
  run([&] {
    Calendar c = make_calendar(ymd(2025, 2, 14), preset(K::Year1));
    record_picks(c);
    c.signals.target.set(CalendarTarget::Start);
    EXPECT_EQ(cal::quick_range_click(c.signals, cal::QuickRange::Ytd), EventFlow::Stop);
    ASSERT_EQ(c.picks.size(), 1u);
    // A quick range sets both ends at once, even though only the start was being picked.
    EXPECT_EQ(c.picks[0].second, custom(ymd(2025, 1, 1), ymd(2025, 2, 14)));
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);

    // Escape, the backdrop and Cancel close without a pick; other keys go on.
    c.signals.target.set(CalendarTarget::End);
    // The flag says whether the key was Escape. Other keys leave the calendar open and go on to
    // other handlers.
    EXPECT_EQ(cal::escape_key(c.signals.target, false), EventFlow::Continue);
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::End);
    EXPECT_EQ(cal::escape_key(c.signals.target, true), EventFlow::Stop);
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);
    c.signals.target.set(CalendarTarget::Start);
    EXPECT_EQ(cal::close(c.signals.target), EventFlow::Stop);
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);
    EXPECT_EQ(c.picks.size(), 1u);
    EXPECT_EQ(c.signals.range.get_untracked(), preset(K::Year1));

    // Without a callback a quick range only closes.
    c.signals.on_pick.set(nullptr);
    c.signals.target.set(CalendarTarget::Start);
    cal::quick_range_click(c.signals, cal::QuickRange::Year5);
    EXPECT_EQ(c.signals.target.get_untracked(), CalendarTarget::None);
    EXPECT_EQ(c.picks.size(), 1u);
  });
}

TEST(ChartRangesPanel, PresetsMarkOnlyTheirOwnRange) {
  int marked_year3 = 0, marked_5y = 0, marked_custom = 0;
  size_t cells = 0;
  for (const auto& row : chart_shell::range_panel_rows()) {
    for (const auto& cell : row) {
      ++cells;
      marked_year3 += chart_shell::preset_selected(preset(K::Year3), cell.range);
      // A marked cell other than 5Y would add 100, so the total is 1 only when exactly the 5Y cell
      // is marked.
      marked_5y +=
          chart_shell::preset_selected(preset(K::Year5), cell.range) ? (cell.label == "5Y" ? 1 : 100) : 0;
      marked_custom += chart_shell::preset_selected(custom(ymd(2024, 1, 1), ymd(2024, 2, 1)), cell.range);
    }
  }
  EXPECT_EQ(cells, 9u);
  // No cell of the panel stands for three years, so nothing is marked; the nearest preset is not
  // chosen in its place.
  EXPECT_EQ(marked_year3, 0);
  EXPECT_EQ(marked_5y, 1);
  EXPECT_EQ(marked_custom, 0);
}

TEST(ChartRangesPanel, PresetClickAsksTheModifiersThenChanges) {
  std::vector<std::tuple<int64_t, TimeRange, bool>> changes;
  chart_shell::RangeCallback on_change = [&](int64_t pane, const TimeRange& r, bool all) {
    changes.emplace_back(pane, r, all);
  };
  // The context holds the pane number and a function that decides from the modifier keys whether
  // the change goes to all panes. Here Shift means all, and unknown modifiers mean only this one.
  chart_shell::PresetContext ctx{2, [](std::optional<core::keymap::ChordFlags> m) { return m && m->shift; }};
  EXPECT_EQ(chart_shell::range_preset_click(ctx, preset(K::Month3), on_change, std::nullopt),
            EventFlow::Stop);
  // The third flag is Shift, so this click arrives with all set to true, while the one before had
  // no modifiers and arrives with false.
  chart_shell::range_preset_click(ctx, preset(K::Ytd), on_change,
                                  core::keymap::ChordFlags{false, false, true, false});
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], std::make_tuple(int64_t{2}, preset(K::Month3), false));
  EXPECT_EQ(changes[1], std::make_tuple(int64_t{2}, preset(K::Ytd), true));
  // No callback: nothing, still consumed.
  EXPECT_EQ(chart_shell::range_preset_click(ctx, preset(K::Ytd), nullptr, std::nullopt), EventFlow::Stop);
}

TEST_F(ChartRanges, PickCallbackChangesTheRangeClearsTheWindowsAndTellsTheListeners) {
  run([&] {
    // Both windows start with a value and the flag starts true, so that the reset shows.
    auto first = create_signal(std::optional<std::pair<double, double>>{std::pair<double, double>{1, 2}});
    auto second = create_signal(std::optional<std::pair<double, double>>{std::pair<double, double>{3, 4}});
    auto flag = create_signal(true);
    std::vector<std::string> order;
    // A std::map runs in key order, so the listeners, added as 3 and then 1, are called as 1 and
    // then 3.
    auto listeners = std::make_shared<std::map<size_t, std::function<void()>>>();
    (*listeners)[3] = [&] { order.push_back("3"); };
    (*listeners)[1] = [&] { order.push_back("1"); };
    const auto pick = chart_shell::calendar_pick_callback(
        [&](int64_t pane, const TimeRange& r, bool all) {
          // Packs the pane, the broadcast flag and a check of the dates into one string, so a
          // single comparison covers the arguments and the order of calls.
          order.push_back("range " + std::to_string(pane) + (all ? " all" : "") +
                          (r == custom(ymd(2024, 1, 1), ymd(2024, 2, 1)) ? " ok" : ""));
        },
        first, second, flag, listeners);
    (*pick)(-1, custom(ymd(2024, 1, 1), ymd(2024, 2, 1)), false);
    // The range change comes before the listeners, so a listener runs when the new range has
    // already been passed on.
    EXPECT_EQ(order, (std::vector<std::string>{"range -1 ok", "1", "3"}));
    EXPECT_EQ(first.get_untracked(), std::nullopt);
    EXPECT_EQ(second.get_untracked(), std::nullopt);
    EXPECT_FALSE(flag.get_untracked());
  });
}

TEST_F(ChartRanges, AnchorRowsAcceptTwoDateFormsAndPlainDecimals) {
  run([&] {
    std::vector<core::BaselineAnchor> applied;
    auto text = create_signal(std::string());
    // Joins the typed text, a function that turns a parsed edit into an anchor, and the action
    // that applies it. The tag tells which type the payload holds; std::get throws if the two
    // disagree.
    chart_inputs::Commit<core::BaselineAnchor> commit{
        text,
        [](const chart_inputs::TypedEdit& e) {
          if (e.tag == chart_inputs::kDateEdit)
            return core::BaselineAnchor{
                core::BaselineAnchor::Kind::ExactDate, std::get<core::Date>(e.payload), {}};
          return core::BaselineAnchor{
              core::BaselineAnchor::Kind::Value, {}, std::get<core::Decimal>(e.payload)};
        },
        [&](core::BaselineAnchor a) { applied.push_back(a); }};
    // This row takes fewer forms than the date fields: "Mar 5, 2024" and "today" are read there
    // but refused here.
    const struct {
      const char* text;
      bool accepted;
    } dates[] = {
        {"2024-03-05", true}, {"3/5/2024", true}, {"Mar 5, 2024", false}, {"today", false}, {"", false}};
    for (const auto& c : dates) {
      text.set(c.text);
      const size_t before = applied.size();
      chart_inputs::commit_date(commit);
      EXPECT_EQ(applied.size(), before + (c.accepted ? 1 : 0)) << c.text;
      // The text stays as typed whether accepted or not, unlike the date fields, which rewrite an
      // accepted date in the standard form.
      EXPECT_EQ(text.get_untracked(), c.text);
    }
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].date, ymd(2024, 3, 5));
    EXPECT_EQ(applied[1].date, ymd(2024, 3, 5));

    // A sign and a decimal point are allowed, but neither an exponent nor a decimal comma: 1e3 and
    // 100,00 are refused, not partly read.
    const struct {
      const char* text;
      bool accepted;
    } values[] = {{"100", true},  {"100.00", true},  {"-2.5", true},
                  {"1e3", false}, {"100,00", false}, {"", false}};
    for (const auto& c : values) {
      text.set(c.text);
      const size_t before = applied.size();
      // The return value has to match what happened: true exactly when an anchor was applied.
      EXPECT_EQ(chart_inputs::commit_value(commit), c.accepted) << c.text;
      EXPECT_EQ(applied.size(), before + (c.accepted ? 1 : 0)) << c.text;
    }
    // Enter is Apply; no other key is.
    text.set("42");
    const size_t before = applied.size();
    // A default chord carries no Enter key, so it must not count as Apply.
    EXPECT_FALSE(chart_inputs::plain_enter(core::keymap::KeyChord{}));
    const core::keymap::KeyChord enter{core::keymap::Key::named(core::keymap::NamedKey::Enter)};
    ASSERT_TRUE(chart_inputs::plain_enter(enter));
    EXPECT_TRUE(chart_inputs::commit_value(commit));
    ASSERT_EQ(applied.size(), before + 1);
    EXPECT_EQ(applied.back(), (core::BaselineAnchor{core::BaselineAnchor::Kind::Value, {}, core::dec("42")}));
  });
}

}  // namespace chart_ranges_test
}  // namespace
}  // namespace vek::app
