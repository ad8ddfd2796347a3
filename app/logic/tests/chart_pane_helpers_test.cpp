/*
 * Checks the helpers behind a chart pane with plain values: how a wheel or swipe moves a time
 * window, how seconds become UTC days, which seconds a time range covers, which cached series a
 * pane reads and how drawings and indicators are worded as text. The two series tests follow one
 * path, from a pane's first subject through a cache key to the entry stored under it. The last
 * test builds an application state and a page state in a reactive scope and reads both before the
 * scope is disposed of.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/shell/pan_zoom.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/state/app_state.h"
#include "data/clock.h"

namespace vek::app {
namespace {
namespace chart_pane_helpers_test {

core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

TEST(PanZoom, WheelAndSwipeMoveAndResizeTheWindow) {
  using chart_shell::pan_zoom_window;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Ten days zoomed out about the middle, no data range.
  auto w = pan_zoom_window(false, 0, 864000, 432000, 0, 100, 0, 0, 800);
  // The zoom factor is 1.0015 to the power of the vertical delta. A delta of 100 stretches the ten
  // days by 1.161704, so each half grows from 432000 s to about 501856 s, which gives -69856 and
  // 933856.
  EXPECT_NEAR(std::pow(1.0015, 100), 1.161704, 1e-6);
  EXPECT_NEAR(w.start, -69856, 1);
  EXPECT_NEAR(w.end, 933856, 1);
  // Far in on one day: exactly two days about the zoomed span.
  w = pan_zoom_window(false, 0, 86400, 43200, 0, -2000, 0, 0, 800);
  // 1.0015 to the power of -2000 is about 0.05 and would leave some 4300 s of the day, so the
  // minimum span takes over. It is laid about the same middle, not grown from one edge.
  EXPECT_NEAR(w.end - w.start, chart_shell::kMinZoomSpan, 1e-6);
  EXPECT_NEAR((w.start + w.end) / 2, 43200, 1e-6);
  // At the data's end a further pan right stays; a pan left stops at the data start.
  w = pan_zoom_window(true, 1'500'000, 2'000'000, 0, 50, 0, 1'000'000, 2'000'000, 500);
  EXPECT_EQ(w, (chart_shell::TimeWindow{1'500'000, 2'000'000}));
  // Without limits this pan would shift by 500000 * -5000 / 500, five million seconds back. It
  // stops after 500000 and keeps its span, so the window slides against the limit and isn't
  // squeezed by it.
  w = pan_zoom_window(true, 1'500'000, 2'000'000, 0, -5000, 0, 1'000'000, 2'000'000, 500);
  EXPECT_EQ(w, (chart_shell::TimeWindow{1'000'000, 1'500'000}));
  // Mostly horizontal pans only, mostly vertical zooms only, in between both.
  const double span = 864000;
  // A pan moves the window by its span times the horizontal delta over the plot width, here 864000
  // * 10 / 1000 = 8640 s. The vertical 2 is small enough beside the 10 to be dropped.
  w = pan_zoom_window(false, 0, span, 432000, 10, 2, 0, 0, 1000);
  EXPECT_NEAR(w.end - w.start, span, 1e-6);
  EXPECT_NEAR(w.start, span * 10 / 1000, 1e-6);
  w = pan_zoom_window(false, 0, span, 432000, 2, 10, 0, 0, 1000);
  EXPECT_NEAR((w.start + w.end) / 2, 432000, 1e-6);
  EXPECT_GT(w.end - w.start, span);
  // With 10 against 6 neither direction dominates, so one event both moves the start and widens
  // the span.
  w = pan_zoom_window(false, 0, span, 432000, 10, 6, 0, 0, 1000);
  EXPECT_NE(w.start, 0);
  EXPECT_GT(w.end - w.start, span);
  // A plot width of 0 or 1 pans 8 % of the span for 100 units.
  for (double width : {0.0, 1.0}) {
    w = pan_zoom_window(true, 0, 1000, 0, 100, 0, 0, 0, width);
    EXPECT_NEAR(w.start, 80, 1e-9) << width;
  }
  // NaN, empty and inverted windows come back as they were.
  EXPECT_EQ(pan_zoom_window(false, kNaN, 10, 5, 0, 10, 0, 0, 100).end, 10);
  // The window is valid here. A NaN in the data range alone is enough to refuse the zoom.
  EXPECT_EQ(pan_zoom_window(false, 0, 1000, 5, 0, 10, kNaN, 10, 100), (chart_shell::TimeWindow{0, 1000}));
  EXPECT_EQ(pan_zoom_window(true, 10, 10, 5, 30, 0, 0, 0, 100), (chart_shell::TimeWindow{10, 10}));
  EXPECT_EQ(pan_zoom_window(false, 20, 10, 5, 30, 10, 0, 0, 100), (chart_shell::TimeWindow{20, 10}));
  // Zoomed out past the data: clamped to it.
  w = pan_zoom_window(false, 1'200'000, 1'800'000, 1'500'000, 0, 1000, 1'000'000, 2'000'000, 500);
  // The factor is about 4.48, so 600000 s would become some 2.7 million, more than the million the
  // data has.
  EXPECT_EQ(w, (chart_shell::TimeWindow{1'000'000, 2'000'000}));
}

TEST(ChartDates, SecondsToUtcDays) {
  EXPECT_EQ(charts::utc_date_of(0), ymd(1970, 1, 1));
  // One second before the epoch belongs to the day before. A division that rounds towards zero
  // would give 1 January 1970.
  EXPECT_EQ(charts::utc_date_of(-1), ymd(1969, 12, 31));
  EXPECT_EQ(charts::utc_date_of(charts::utc_midnight(ymd(2024, 2, 29)) + 86399), ymd(2024, 2, 29));
  // Seconds too far out for a calendar date fall back to today's local date, at both ends of the
  // integer's range.
  EXPECT_EQ(charts::utc_date_of(std::numeric_limits<int64_t>::max()), data::local_today());
  EXPECT_EQ(charts::utc_date_of(std::numeric_limits<int64_t>::min()), data::local_today());
}

TEST(RangeBounds, DaysFromMidnightToTheLastSecond) {
  using core::TimeRange;
  using date_range_inputs::range_bounds;
  const core::Date today = ymd(2024, 5, 31);
  const state::DatedSeries bars = {{1000, 1}, {5000, 2}};
  const TimeRange day{TimeRange::Kind::Custom, ymd(2024, 3, 1), ymd(2024, 3, 1)};
  const auto one = range_bounds(day, bars, std::nullopt, today);
  EXPECT_EQ(one.start, charts::utc_midnight(ymd(2024, 3, 1)));
  // The end is inclusive, 86400 - 1 seconds after midnight, so a day doesn't touch the midnight of
  // the next one.
  EXPECT_EQ(one.end - one.start, 86399);
  // Three calendar months back from the last of May, clamped to February's end.
  const auto months = range_bounds(TimeRange{TimeRange::Kind::Month3}, bars, std::nullopt, today);
  // 31 May less three months names a 31 February. 2024 is a leap year, so the start is the 29th
  // and not the 28th.
  EXPECT_EQ(months.start, charts::utc_midnight(ymd(2024, 2, 29)));
  EXPECT_EQ(months.end, charts::utc_midnight(today) + 86399);
  const TimeRange all{TimeRange::Kind::All};
  // The whole range takes its bounds from the first and last points, not from dates. It collapses
  // to 0 and 0 without points, and gives way to a window passed in, as 7 to 9 does over the same
  // bars.
  EXPECT_EQ(range_bounds(all, bars, std::nullopt, today), (date_range_inputs::SecondsWindow{1000, 5000}));
  EXPECT_EQ(range_bounds(all, {}, std::nullopt, today), (date_range_inputs::SecondsWindow{0, 0}));
  EXPECT_EQ(range_bounds(all, bars, date_range_inputs::SecondsWindow{7, 9}, today),
            (date_range_inputs::SecondsWindow{7, 9}));
  EXPECT_EQ(date_range_inputs::range_start_date(TimeRange{TimeRange::Kind::Ytd}, today).first,
            ymd(2024, 1, 1));
  EXPECT_EQ(date_range_inputs::range_start_date(TimeRange{TimeRange::Kind::Day5}, ymd(2024, 3, 2)).first,
            ymd(2024, 2, 26));
}

// Sets only the fields the lookup needs. A security without a ticker can be found by its id alone.
core::Security security(const char* id, std::optional<std::string> ticker) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = std::move(ticker);
  return s;
}

// A ticker subject is matched without regard to case, and the key carries the security's id, not
// the text of the subject: "vti" finds the security that has no ticker and yields "VTI".
TEST(PaneSeries, SubjectsMapOntoTheCacheKeys) {
  using S = core::PaneSubject;
  using state::SeriesKind;
  const std::vector<core::Security> securities = {security("BRK.B", "brk.b"), security("VTI", std::nullopt)};
  struct Case {
    S subject;
    std::optional<state::SeriesKey> key;
  };
  const Case cases[] = {
      {{S::Kind::Portfolio, ""}, state::SeriesKey{SeriesKind::Total, {}}},
      {{S::Kind::Account, "Brokerage"}, state::SeriesKey{SeriesKind::Named, "Brokerage"}},
      {{S::Kind::Ticker, "BRK.B"}, state::SeriesKey{SeriesKind::Security, "BRK.B"}},
      {{S::Kind::Ticker, "vti"}, state::SeriesKey{SeriesKind::Security, "VTI"}},
      {{S::Kind::Ticker, "NOPE"}, std::nullopt},
      {{S::Kind::Tag, "t-1"}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chart_pane::series_key(c.subject, securities), c.key) << c.subject.text;
}

TEST(PaneSeries, TheCachedSeriesOfAPane) {
  using S = core::PaneSubject;
  const std::vector<core::Security> securities = {security("AAPL", "AAPL")};
  std::map<state::SeriesKey, state::CachedSeries> entries;
  // Only the ticker's series is cached at first, so the portfolio and the account have a key but
  // no entry.
  entries[{state::SeriesKind::Security, "AAPL"}].points = {{1, 10}, {2, 11}};
  const state::SeriesCache tickers = state::series_cache_of(entries);
  core::ChartWorkspace ws;
  ws.panes.resize(4);
  ws.panes[0].symbols = {{S::Kind::Ticker, "aapl"}};
  ws.panes[1].symbols = {{S::Kind::Tag, "t-1"}};
  ws.panes[2].symbols = {{S::Kind::Portfolio, ""}};
  ws.panes[3].symbols = {{S::Kind::Account, "acct-1"}};
  EXPECT_EQ(chart_pane::cached_series_for(tickers, &ws, 0, securities),
            (state::DatedSeries{{1, 10}, {2, 11}}));
  // Index 5 is past the four panes. It gives what pane 0 gives, not an empty result.
  EXPECT_EQ(chart_pane::cached_series_for(tickers, &ws, 5, securities),
            (state::DatedSeries{{1, 10}, {2, 11}}));
  // Different ways to nothing: a tag has no key, the portfolio's key has no entry yet, a missing
  // workspace asks for that same total, and a null cache holds nothing to look in.
  EXPECT_FALSE(chart_pane::cached_series_for(tickers, &ws, 1, securities));
  EXPECT_FALSE(chart_pane::cached_series_for(tickers, &ws, 2, securities));
  EXPECT_FALSE(chart_pane::cached_series_for(tickers, nullptr, 0, securities));
  EXPECT_FALSE(chart_pane::cached_series_for(nullptr, &ws, 0, securities));
  // Without a workspace the portfolio's total; a pane reads its own first subject's
  // series, so a ticker's pane never shows the portfolio's line.
  entries[{state::SeriesKind::Total, {}}].points = {{3, 100}};
  entries[{state::SeriesKind::Named, "acct-1"}].points = {{4, 7}};
  const state::SeriesCache all = state::series_cache_of(entries);
  EXPECT_EQ(chart_pane::cached_series_for(all, nullptr, 0, securities), (state::DatedSeries{{3, 100}}));
  EXPECT_EQ(chart_pane::cached_series_for(all, &ws, 0, securities), (state::DatedSeries{{1, 10}, {2, 11}}));
  EXPECT_FALSE(chart_pane::cached_series_for(all, &ws, 1, securities));
  EXPECT_EQ(chart_pane::cached_series_for(all, &ws, 2, securities), (state::DatedSeries{{3, 100}}));
  EXPECT_EQ(chart_pane::cached_series_for(all, &ws, 3, securities), (state::DatedSeries{{4, 7}}));
}

TEST(WorkspaceTexts, DrawingsAndIndicatorsInTheAuditLog) {
  core::Drawing fib;
  fib.kind = core::Drawing::Kind::Fib;
  fib.id = core::DrawingId("d-1-1");
  EXPECT_EQ(workspace::describe_drawing(fib), "kind=fib id=d-1-1 locked=false hidden=false");
  fib.kind = core::Drawing::Kind::ParallelChannel;
  fib.locked = fib.hidden = true;
  EXPECT_EQ(workspace::describe_drawing(fib), "kind=parallel_channel id=d-1-1 locked=true hidden=true");

  struct Case {
    core::IndicatorKind kind;
    std::map<std::string, std::string> params;
    core::IndicatorTarget target;
    bool visible;
    const char* text;
  };
  using core::IndicatorKind;
  using core::IndicatorTarget;
  // The number in brackets is one chosen parameter. MACD shows its fast length 12 out of three,
  // and RSI shows its period 14 although "fast" sorts before it in the map, so it isn't simply the
  // first entry. Without parameters the brackets go too.
  const Case cases[] = {
      {IndicatorKind::Sma, {{"window", "50"}}, IndicatorTarget::Main, true, "sma(50) target=main visible=on"},
      {IndicatorKind::Macd,
       {{"slow", "26"}, {"fast", "12"}, {"signal", "9"}},
       IndicatorTarget::Separate,
       true,
       "macd(12) target=sub visible=on"},
      {IndicatorKind::Rsi,
       {{"period", "14"}, {"fast", "3"}},
       IndicatorTarget::Separate,
       true,
       "rsi(14) target=sub visible=on"},
      {IndicatorKind::Obv, {}, IndicatorTarget::Separate, false, "obv target=sub visible=off"},
      {IndicatorKind::BollingerBands,
       {{"window", "20"}},
       IndicatorTarget::Main,
       true,
       "bb(20) target=main visible=on"},
      {IndicatorKind::RollingCorrelation, {}, IndicatorTarget::Main, true, "rcorr target=main visible=on"},
  };
  for (const Case& c : cases) {
    core::IndicatorInstance in;
    in.kind = c.kind;
    in.params = c.params;
    in.target = c.target;
    in.style.visible = c.visible;
    EXPECT_EQ(workspace::describe_indicator(in), c.text);
  }
}

TEST(ChartPageState, SharesTheWindowsChartSignals) {
  // The signals are made inside this scope, so they are also read inside run, before dispose ends
  // it.
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    const auto s = state::AppState::create_empty();
    EXPECT_EQ(s.chart.documentation_kind.get_untracked(), state::kNoDocumentation);
    EXPECT_EQ(s.chart.calendar_target.get_untracked(), state::CalendarTarget::None);
    const chart::ChartPageState page = chart::make_page_state(s);
    // Written through the page and read through the application state. This passes only if both
    // hold the same signal and not copies of its value.
    page.drawing_color.set(std::string("#EF4444"));
    EXPECT_EQ(s.chart.drawing_color.get_untracked(), "#EF4444");
    page.pending_note.set(
        state::ChartNoteDraft{core::NoteLink::portfolio(), {}, ymd(2024, 1, 2), false, ymd(2024, 1, 5)});
    EXPECT_EQ(s.chart.note_draft.get_untracked()->end_date, ymd(2024, 1, 5));
    EXPECT_EQ(page.selection.get_untracked(), state::single_pane(0));
    EXPECT_FALSE(page.workspace.get_untracked());
  });
  scope.dispose();
}

}  // namespace chart_pane_helpers_test
}  // namespace
}  // namespace vek::app
