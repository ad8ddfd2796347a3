// The Performance page's series and window metrics on small hand-made snapshots and
// caches: which lines a scope draws and in what colour, the headline, the range and
// first-activity cuts, and the return and risk figures against closed forms.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "core/tests/time_helpers.h"

namespace vek::app::performance {
namespace {

using core::TimeRange;
using Kind = AccountScope::Kind;
using namespace std::chrono;

constexpr int64_t kDaySeconds = 86400;

// Days since 2024-01-01 as Unix seconds.
int64_t day(int64_t n) {
  // The epoch count is a number of whole days, so n is added before the product turns both into
  // seconds. day(0) is the first midnight of 2024 in UTC, and a negative n works too: day(-1) is
  // the midnight before it.
  return (sys_days(year{2024} / January / 1).time_since_epoch().count() + n) * kDaySeconds;
}
// Shares its origin with day() and instant_of(), so in UTC date_of(n) runs from day(n) up to, but
// not including, day(n + 1). The range tests rely on this when they expect a last day n to end at
// day(n + 1).
core::Date date_of(int64_t n) { return core::Date{sys_days(year{2024} / January / 1) + days(n)}; }
core::Instant instant_of(int64_t n) { return core::Instant(seconds(day(n))); }

core::theme::Theme palette_theme() {
  core::theme::Theme t;
  // The entries differ in red alone, 10, 20, 30, 40 and 50, so a colour found on a line names its
  // palette slot: red 40 can only be index 3.
  for (uint8_t i = 0; i < 5; ++i) t.chart_palette.push_back({static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255});
  return t;
}

// Points are kept in the order given, with no sorting or merging, so a caller lists its days in
// ascending order.
state::DatedSeries series_of(std::initializer_list<std::pair<int64_t, double>> day_values) {
  state::DatedSeries out;
  for (const auto& [n, v] : day_values) out.push_back({day(n), v});
  return out;
}

// Daily points from day 0 on, one per value.
state::DatedSeries daily(const std::vector<double>& values, int64_t step = 1) {
  // The step spreads the values without changing them: 12 values at step 10 fall on days 0, 10 and
  // so on to 110, which is 11 returns over 110 days.
  state::DatedSeries out;
  for (size_t i = 0; i < values.size(); ++i) out.push_back({day(static_cast<int64_t>(i) * step), values[i]});
  return out;
}

// A snapshot and the cache the snapshot's application fills from it.
struct Fixture {
  state::PortfolioSnapshot snap;
  FirstActivityDates first;
  ReportOptions options;
  // Day 400 is 2025-02-04. A test whose range is counted back from today depends on this value, or
  // sets its own before run().
  core::Instant now = instant_of(400);
  core::theme::Theme theme = palette_theme();

  // Replaces a series already stored under the name. The name decides where cache() files the
  // points, so the prefixes have to be spelled exactly.
  void put(const std::string& name, state::DatedSeries points) { snap.series[name] = std::move(points); }
  // The order of these calls matters: the account's position in this list settles its palette
  // colour and its place among separately drawn lines.
  void account(const std::string& id, const std::string& name) {
    snap.series_accounts.emplace_back(id, name);
  }

  // Built anew from the snapshot at each call, so a test may change series or options between two
  // runs without clearing anything.
  CacheHandle cache() const {
    std::map<state::SeriesKey, state::CachedSeries> map;
    for (const auto& [name, points] : snap.series) {
      // These helper series stay out of the cache and reach the report through the snapshot alone.
      // An account's own index, stored under its bare id, does get cached.
      if (name.starts_with("__val__") || name.starts_with("__held__") || name.starts_with("__base__"))
        continue;
      state::SeriesKey key{state::SeriesKind::Named, name};
      // The two portfolio-wide series are filed by kind with an empty name. Left as Named keys,
      // they would be different entries of the map.
      if (name == "total") key = {state::SeriesKind::Total, {}};
      if (name == "__investment__") key = {state::SeriesKind::Investment, {}};
      map[key].points = points;
    }
    // Written last, so an extra entry replaces a snapshot series filed under the same key.
    for (const auto& [key, points] : extra) map[key].points = points;
    return {state::series_cache_of(std::move(map))};
  }
  PerformanceReport run() const { return compute_report(snap, cache(), options, first, theme, now); }

  // Points put straight into the cache under a full key. This is how a test adds a benchmark, and
  // how it can give the cache points that the snapshot does not have.
  std::map<state::SeriesKey, state::DatedSeries> extra;
};

std::vector<std::string> labels(const PerformanceReport& r) {
  std::vector<std::string> out;
  // A series without a label becomes "?", so it shows up as a mismatch in the comparison instead
  // of throwing.
  for (const auto& s : r.series) out.push_back(s.label.value_or("?"));
  return out;
}

TEST(PerformanceReport, EmptyEverythingGivesNoLinesAPlaceholderHeadlineAndNoFigures) {
  // The pass with percent off is the telling one: the label still has to be the growth one,
  // because show_benchmark is on in both.
  for (const bool percent : {false, true}) {
    Fixture f;
    f.options.percent = percent;
    f.options.show_benchmark = true;
    const PerformanceReport r = compute_report(f.snap, CacheHandle{}, f.options, f.first, f.theme, f.now);
    EXPECT_TRUE(r.series.empty());
    EXPECT_EQ(r.headline.text, "—");
    EXPECT_EQ(r.headline.sign, 0);
    EXPECT_EQ(r.headline.label, "Time-weighted return") << "the benchmark switch forces growth mode";
    EXPECT_EQ(r.metrics, PerformanceMetrics{});
    EXPECT_EQ(r.range_label, "MAX");
  }
}

TEST(PerformanceReport, GrowthWithoutAnInvestmentIndexFallsBackToTheTotal) {
  Fixture f;
  // Ends at 99 from 100, a return of -0.01, after a rise to 110 that must not count as the start.
  // The metric is a fraction, while the headline and the line's y are in percent.
  f.put("total", daily({100, 110, 99}));
  f.options.percent = true;
  const PerformanceReport r = f.run();
  EXPECT_EQ(r.headline.text, "-1.0%");
  EXPECT_EQ(r.headline.sign, -1);
  ASSERT_TRUE(r.metrics.total_return);
  EXPECT_NEAR(*r.metrics.total_return, -0.01, 1e-12);
  ASSERT_EQ(labels(r), std::vector<std::string>{"Portfolio"});
  EXPECT_DOUBLE_EQ(r.series[0].points->back().y, -1.0) << "the line in percent from its first point";
}

TEST(PerformanceReport, ScopesDrawTheirLinesInTheirAccountsColours) {
  struct Case {
    const char* name;
    AccountScope scope;
    bool area;
    std::vector<std::string> labels;
    std::vector<size_t> colours;  // palette indexes
    std::vector<charts::SeriesStyle> styles;
  };
  const auto S = charts::SeriesStyle::Solid;
  const auto A = charts::SeriesStyle::Area;
  // Colours follow the account's place in the snapshot, plus one: a1 takes slot 1 and a3 slot 3,
  // with slot 0 for the portfolio and the aggregate. Separate lines come in snapshot order
  // although the scope names a3 first, and stay solid with area on. The aggregate's label counts
  // the ids asked for, so the unknown zz makes it 3.
  const std::vector<Case> cases = {
      {"All", {Kind::All, {}}, true, {"Portfolio"}, {0}, {A}},
      {"One of the first", {Kind::One, {"a1"}}, true, {"First"}, {1}, {A}},
      {"One unknown", {Kind::One, {"zz"}}, false, {}, {}, {}},
      {"Separate first and third", {Kind::Separate, {"a3", "a1"}}, true, {"First", "Third"}, {1, 3}, {S, S}},
      {"Aggregate", {Kind::Aggregate, {"a1", "a2", "zz"}}, false, {"Aggregate (3 accounts)"}, {0}, {S}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.account("a1", "First");
    f.account("a2", "Second");
    f.account("a3", "Third");
    // Equals the sum of the three accounts, 3 x 100 rising to 3 x 110. Two accounts therefore gain
    // $20 and end at 220, which cannot be mistaken for the portfolio's $30 and 330.
    f.put("total", daily({300, 330}));
    f.put("__investment__", daily({1, 1.1}));
    for (const char* id : {"a1", "a2", "a3"}) {
      f.put(id, daily({1, 1.1}));
      f.put(std::string("__val__") + id, daily({100, 110}));
    }
    f.options.scope = c.scope;
    f.options.area = c.area;
    const PerformanceReport r = f.run();
    EXPECT_EQ(labels(r), c.labels);
    // The label check above does not stop the test, so the loop is bounded by both lists and a
    // wrong number of lines cannot index past either.
    for (size_t i = 0; i < r.series.size() && i < c.colours.size(); ++i) {
      EXPECT_EQ(r.series[i].color, f.theme.chart_palette[c.colours[i]]);
      EXPECT_EQ(r.series[i].style, c.styles[i]);
    }
    if (c.scope.kind == Kind::All) {
      EXPECT_EQ(r.headline.text, "+$30.00") << "the whole portfolio's line, from its first value";
      EXPECT_EQ(r.metrics.end_value, 330.0);
    }
    // The kind is tested first because the All scope has no ids, and reading ids[0] there would be
    // out of bounds.
    if (c.scope.kind == Kind::One && c.scope.ids[0] == "zz") {
      EXPECT_EQ(r.headline.text, "\u2014") << "an account without history has no figure, not the portfolio's";
      EXPECT_EQ(r.metrics.end_value, std::nullopt);
      // The agent measures through the same lists: none for it either.
      const core::performance::ScopeSeries whole =
          core::performance::scope_series(f.snap.series, f.first, c.scope);
      EXPECT_TRUE(whole.value.empty() && whole.growth.empty());
    }
    if (c.scope.kind == Kind::Separate) {
      EXPECT_EQ(r.headline.text, "+$20.00") << "the compared accounts together, not the portfolio";
      EXPECT_EQ(r.metrics.end_value, 220.0);
    }
  }
}

TEST(PerformanceReport, AnAggregateAddsPointsOfTheSameSecond) {
  Fixture f;
  f.account("a1", "First");
  f.account("a2", "Second");
  // A flat decoy: if the report fell back to the portfolio, its 999 would show at once in the
  // points and the end value.
  f.put("total", daily({999, 999}));
  // The accounts overlap on day 1 alone, giving 110 + 50 = 160. On day 2 only a2 has a point, so
  // the sum is 70: a1's 110 is not carried forward. The id a3 has no series and adds nothing.
  f.put("__val__a1", series_of({{0, 100}, {1, 110}}));
  f.put("__val__a2", series_of({{1, 50}, {2, 70}}));
  f.options.scope = {Kind::Aggregate, {"a1", "a2", "a3"}};
  const PerformanceReport r = f.run();
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(*r.series[0].points,
            (PointList{{double(day(0)), 100}, {double(day(1)), 160}, {double(day(2)), 70}}));
  EXPECT_EQ(r.headline.text, "-$30.00") << "the line's fall from 100 to 70, not 70 from nothing";
  // Two different starts are kept: start_value is what stood before the window, here nothing, and
  // first_value is the line's first point. The headline uses the second, 70 - 100 = -30.
  EXPECT_EQ(r.metrics.start_value, 0.0);
  EXPECT_EQ(r.metrics.first_value, 100.0);
  EXPECT_EQ(r.metrics.end_value, 70.0);
}

// A sells out (a base below zero) before B starts: no step while the accounts hold
// nothing, and the yearly rate is the linked index's, not a sum of the two own indexes.
TEST(PerformanceReport, ComparedAccountsLinkTheirStepsAndKeepTheLevelWithoutABase) {
  Fixture f;
  f.account("a1", "First");
  f.account("a2", "Second");
  f.put("total", series_of({{0, 100}, {1, 110}, {2, 110}, {730, 120}}));
  f.put("__investment__", series_of({{0, 1}, {1, 1}, {2, 1}, {730, 1.2}}));
  // a1's own index stays at 1 throughout, so the whole gain has to come from a2's step from 1 to
  // 1.2 between day 2 and day 730. Linked, that is 1 x 1.2, or +20 %.
  f.put("a1", series_of({{0, 1}, {1, 1}, {2, 1}, {730, 1}}));
  f.put("__held__a1", series_of({{0, 100}, {1, 0}, {2, 0}, {730, 0}}));
  f.put("__base__a1", series_of({{0, 100}, {1, -10}, {2, 0}, {730, 0}}));
  f.put("__val__a1", series_of({{0, 100}, {1, 110}, {2, 110}, {730, 110}}));  // the sale's cash stays
  f.put("a2", series_of({{2, 1}, {730, 1.2}}));
  f.put("__val__a2", series_of({{2, 50}, {730, 60}}));
  f.put("__held__a2", series_of({{2, 50}, {730, 60}}));
  f.put("__base__a2", series_of({{2, 50}, {730, 50}}));
  // The earliest of these dates opens the window, so the rate runs over 730 days from a1's start
  // and not over the 728 since a2's: 1.2 to the power 365.25 / 730, about 9.6 % a year.
  f.first = {{"a1", date_of(0)}, {"a2", date_of(2)}};
  f.options.percent = true;
  for (const Kind kind : {Kind::Separate, Kind::Aggregate}) {
    SCOPED_TRACE(static_cast<int>(kind));
    f.options.scope = {kind, {"a1", "a2"}};
    const PerformanceReport r = f.run();
    EXPECT_EQ(r.headline.text, "+20.0%");
    ASSERT_TRUE(r.metrics.total_return);
    EXPECT_NEAR(*r.metrics.total_return, 0.2, 1e-12);
    ASSERT_TRUE(r.metrics.annualized);
    EXPECT_NEAR(*r.metrics.annualized, std::pow(1.2, 365.25 / 730) - 1, 1e-12);
    // Only the aggregate draws the linked index as a single line; Separate draws the accounts' own
    // lines, so there is no one line to compare with.
    if (kind == Kind::Aggregate) {
      ASSERT_EQ(r.series.size(), 1u);
      EXPECT_NEAR(r.series[0].points->back().y, 20.0, 1e-9) << "the line is the same index, in percent";
    }
  }
}

TEST(PerformanceReport, AWindowUnderNinetyDaysIsNotAnnualized) {
  // The two spans sit on either side of the limit and share the same 5 % return. The dip to 90
  // halfway gives each ratio something to divide by, so at 89 days the length alone explains the
  // missing figures.
  for (const int64_t span : {89, 90}) {
    Fixture f;
    f.put("total", series_of({{0, 100}, {span / 2, 90}, {span, 105}}));
    f.put("__investment__", series_of({{0, 1}, {span / 2, 0.9}, {span, 1.05}}));
    const PerformanceReport r = f.run();
    ASSERT_TRUE(r.metrics.total_return);
    EXPECT_NEAR(*r.metrics.total_return, 0.05, 1e-12);
    EXPECT_EQ(r.metrics.annualized.has_value(), span == 90) << span;
    EXPECT_EQ(r.metrics.sharpe.has_value(), span == 90);
    EXPECT_EQ(r.metrics.sortino.has_value(), span == 90);
    EXPECT_EQ(r.metrics.calmar.has_value(), span == 90);
    EXPECT_FALSE(r.metrics.info_ratio) << "no benchmark";
  }
}

// Stored points that stop half a year before today: the last value stands to today, so 1Y
// gives the year's return over the year, not half a year's as a yearly rate, and says
// since when its prices are stale.
TEST(PerformanceReport, AStaleLastValueStandsToTodayAndTheRateRunsOverTheYear) {
  // The expected edges are UTC midnights, as day() gives them, so the zone is pinned before any
  // range is worked out.
  const core::time_testing::ZoneForTest utc("UTC");
  std::vector<double> index;
  // Climbs in a straight line to 1.11 on day 220 and stops there, 180 days before today.
  for (int i = 0; i <= 220; ++i) index.push_back(1 + 0.0005 * i);
  Fixture f;  // today is day 400
  f.put("total", daily(index));
  f.put("__investment__", daily(index));
  f.options.range = core::TimeRange{core::TimeRange::Kind::Year1};
  const PerformanceMetrics m = f.run().metrics;
  ASSERT_TRUE(m.total_return && m.annualized && m.start_time && m.end_time);
  // The chart's year still runs to the end of today.
  ASSERT_TRUE(m.range_end);
  // Three ends are kept apart: the axis runs to the end of today, day 401; the figures run to now,
  // day 400; and the prices stop on day 220.
  EXPECT_EQ(*m.range_end, double(day(401)));
  EXPECT_EQ(*m.end_time, double(day(400)));
  EXPECT_EQ(m.stale_from, double(day(220)));
  const double days = std::round((*m.end_time - *m.start_time) / 86400);
  EXPECT_GE(days, 365);
  EXPECT_NEAR(*m.annualized, std::pow(1 + *m.total_return, 365.25 / days) - 1, 1e-12);
  // From about 1.017 to 1.11 is some 9 % over 366 days. Spread over only the 186 days up to the
  // last price, the same gain would be a rate near 19 %, far outside this tolerance.
  EXPECT_NEAR(*m.annualized, *m.total_return, 0.002) << "the year's return, over the year";
  // Without flows the money-weighted rate is the same rate over the same days.
  const std::optional<core::Decimal> mwr = money_weighted_return(m, WindowFlows{}, core::Currency::USD);
  ASSERT_TRUE(mwr);
  EXPECT_NEAR(mwr->to_double(), *m.annualized, 1e-4);

  // 3M began after the last stored value: no price in it, so no return, the headline in
  // growth mode as its card, never "+0.0%".
  f.options.range = core::TimeRange{core::TimeRange::Kind::Month3};
  f.options.percent = true;
  // Three months before day 400 is day 308, well past the last price on day 220, so the window
  // holds nothing but the value carried forward.
  const PerformanceReport half = f.run();
  EXPECT_FALSE(half.metrics.total_return);
  EXPECT_EQ(half.metrics.stale_from, double(day(220)));
  EXPECT_EQ(half.headline.text, "\u2014");
  EXPECT_EQ(half.headline.sign, 0);

  // A day of stored points in a long range is still no yearly rate.
  Fixture brief;
  brief.put("total", daily({100, 101}));
  brief.put("__investment__", daily({1, 1.01}));
  // With now on day 2 the measured span is a couple of days. The six months asked for do not
  // lengthen it, so the ninety-day limit still applies.
  brief.now = instant_of(2);
  brief.options.range = core::TimeRange{core::TimeRange::Kind::Month6};
  EXPECT_FALSE(brief.run().metrics.annualized);
}

// The chart's time axis covers the range asked for, not only the stored points: 6M with
// data that stop half a year ago is six months wide with the line at its left.
TEST(PerformanceReport, ARangeAsksForItsWholeSpanWhereverTheStoredPointsEnd) {
  const core::time_testing::ZoneForTest utc("UTC");
  std::vector<double> values;
  for (int i = 0; i <= 220; ++i) values.push_back(100 + i);
  struct Case {
    const char* name;
    TimeRange range;
    // Empty means that no axis is imposed and the chart fits its points.
    std::optional<std::pair<double, double>> span;
  };
  // The line stops at now while the axis goes on to today_end, so the two differ by a day and are
  // checked separately.
  const double now = double(day(400));
  const double today_end = double(day(401));  // a range runs to the end of today
  const std::vector<Case> cases = {
      {"6M", TimeRange{TimeRange::Kind::Month6},
       std::pair{double(sys_seconds(sys_days(year{2024} / August / 4)).time_since_epoch().count()),
                 today_end}},
      {"1Y", TimeRange{TimeRange::Kind::Year1},
       std::pair{double(sys_seconds(sys_days(year{2024} / February / 4)).time_since_epoch().count()),
                 today_end}},
      {"a custom range ends with its last day", TimeRange{TimeRange::Kind::Custom, date_of(10), date_of(30)},
       std::pair{double(day(10)), double(day(31))}},
      {"MAX fits the points", TimeRange{TimeRange::Kind::All}, std::nullopt},
  };
  // The 6M window opens on day 216, so it holds five stored points, days 216 to 220. The rest of
  // its width is the last value carried on, which is why data_end and the line's last x differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;  // today is day 400 (2025-02-04); the points end on day 220
    f.put("total", daily(values));
    f.options.range = c.range;
    const PerformanceReport r = f.run();
    EXPECT_EQ(r.time_span, c.span);
    if (c.range.kind == TimeRange::Kind::Month6) {
      ASSERT_FALSE(r.series.empty());
      EXPECT_EQ(r.series[0].points->back().x, now) << "the last value stands to today";
      EXPECT_EQ(r.series[0].data_end, double(day(220))) << "the data end where they do";
    }
  }
}

// YTD in a year whose prices have not come yet: its values stand since the last price, so
// the change over it is unknown, not $0.00, Return mode draws no line of unknown returns at
// 0 %, and the axis spans the days of the range, not the months back to the last price.
TEST(PerformanceReport, ARangeWhollyAfterTheLastPriceHasNoChangeNoReturnLineAndItsOwnAxis) {
  const core::time_testing::ZoneForTest utc("UTC");
  std::vector<double> values;
  for (int i = 0; i <= 220; ++i) values.push_back(100 + i);
  Fixture f;  // today is day 400 (2025-02-04); the points end on day 220 (2024-08-08)
  f.put("total", daily(values));
  f.put("__investment__", daily(values));
  f.options.range = TimeRange{TimeRange::Kind::Ytd};
  // New Year is day 366, 146 days after the last price. The axis has to start here and not on day
  // 220, where the carried value comes from.
  const double new_year = double(sys_seconds(sys_days(year{2025} / January / 1)).time_since_epoch().count());
  const std::pair<double, double> span{new_year, double(day(401))};

  const PerformanceReport value = f.run();
  EXPECT_EQ(value.headline.text, "\u2014");
  EXPECT_EQ(value.headline.sign, 0);
  EXPECT_FALSE(value.metrics.period_change) << "the Period Change card reads unknown too";
  EXPECT_FALSE(value.metrics.total_return);
  ASSERT_TRUE(value.metrics.end_value && value.metrics.start_value);
  // 100 + 220, the value of day 220. A known start and end do not make a known change: both are
  // the same old price.
  EXPECT_EQ(*value.metrics.end_value, 320) << "the value last known still stands";
  ASSERT_EQ(value.series.size(), 1u) << "the value last known, drawn through the range";
  EXPECT_EQ(value.time_span, span);

  f.options.percent = true;
  const PerformanceReport growth = f.run();
  EXPECT_EQ(growth.headline.text, "\u2014");
  EXPECT_TRUE(growth.series.empty()) << "no flat line at 0 %";
  EXPECT_EQ(growth.time_span, span);

  // A range that opens at a close a day before its first still reaches back to it.
  Fixture sparse;  // a point every third day, the last on day 660
  // At step 3 the values fall on days 0, 3, 6 and so on. Day 570 is one of them and day 571 is
  // not, so the range from day 571 has no point on its first day and opens at the close of the day
  // before.
  sparse.put("total", daily(values, 3));
  sparse.put("__investment__", daily(values, 3));
  sparse.now = instant_of(602);
  sparse.options.percent = true;
  sparse.options.range = TimeRange{TimeRange::Kind::Month1};  // from day 571
  const PerformanceReport month = sparse.run();
  ASSERT_EQ(month.series.size(), 1u);
  ASSERT_TRUE(month.time_span);
  // The axis is widened by that one day to agree with the line; starting at day 571 would cut off
  // the line's first point.
  EXPECT_EQ(month.time_span->first, double(day(570)));
  EXPECT_EQ(month.series[0].points->front().x, double(day(570)));
}

TEST(PerformanceReport, GeometricGrowthMatchesTheClosedForms) {
  // 401 points make 400 returns over 400 days, with the last one on the fixture's today.
  constexpr int kPoints = 401;
  constexpr double kStep = 1.001;
  std::vector<double> index;
  // Each return is the same 0.1 %, which makes the closed forms possible: no spread, no fall, and
  // a tail whose value at risk equals the step itself.
  for (int i = 0; i < kPoints; ++i) index.push_back(std::pow(kStep, i));
  Fixture f;
  f.put("total", daily(std::vector<double>(index.begin(), index.end())));
  f.put("__investment__", daily(index));
  f.options.risk = {0.02, 0.95, 0.02};
  const PerformanceMetrics m = f.run().metrics;
  const double total = std::pow(kStep, kPoints - 1) - 1;
  ASSERT_TRUE(m.total_return && m.annualized && m.volatility && m.max_drawdown);
  EXPECT_NEAR(*m.total_return, total, 1e-12);
  EXPECT_NEAR(*m.annualized, std::pow(kStep, 365.25) - 1, 1e-9) << "400 days, 365.25 a year";
  EXPECT_NEAR(*m.volatility, 0.0, 1e-9);
  // A drawdown of exactly zero would be Calmar's divisor, so the ratio is left empty instead of
  // becoming infinite.
  EXPECT_EQ(*m.max_drawdown, 0.0);
  EXPECT_FALSE(m.calmar) << "no fall, no Calmar";
  ASSERT_TRUE(m.var_95 && m.cvar_95);
  EXPECT_NEAR(*m.var_95, kStep - 1, 1e-12);
  EXPECT_EQ(m.start_time, double(day(0)));
  EXPECT_EQ(m.end_time, double(day(kPoints - 1)));
}

TEST(PerformanceReport, OneFallGivesTheHandCheckedDrawdownAndTailFigures) {
  // The index climbs to 121, falls to 96.8 and does not regain 121 by the end, so the later fall
  // of 5 % cannot set a deeper drawdown.
  const std::vector<double> returns = {0.1, 0.1, -0.2, 0.05, 0.02, -0.05, 0.03, 0.04, 0.01, 0.06, -0.01};
  std::vector<double> index = {100};
  for (double r : returns) index.push_back(index.back() * (1 + r));
  Fixture f;
  // The range is MAX, which ends with the last point: the rate runs over 110 days although today
  // is day 400.
  f.put("total", daily(index, 10));  // 110 days
  f.put("__investment__", daily(index, 10));
  // In order: the rate Sharpe subtracts, the confidence for value at risk, and Sortino's own
  // target. The target is 0 here, so the Sortino check below subtracts nothing.
  f.options.risk = {0.01, 0.75, 0.0};
  const PerformanceMetrics m = f.run().metrics;

  double growth = 1;
  for (double r : returns) growth *= 1 + r;
  const double annualized = std::pow(growth, 365.25 / 110) - 1;
  double mean = 0;
  for (double r : returns) mean += r / returns.size();
  double squares = 0, downside = 0;
  for (double r : returns) {
    squares += (r - mean) * (r - mean);
    // Gains add nothing to the sum but still count in the divisor of 11 further down.
    downside += r < 0 ? r * r : 0;
  }
  // Sample deviation, so 11 returns are divided by 10. The factor is the root of 252 whatever the
  // spacing: a step counts as one trading day even though these points lie ten days apart.
  const double volatility = std::sqrt(squares / 10) * std::sqrt(252.0);

  ASSERT_TRUE(m.total_return && m.annualized && m.max_drawdown && m.calmar && m.var_95 && m.cvar_95);
  EXPECT_NEAR(*m.total_return, growth - 1, 1e-12);
  EXPECT_NEAR(*m.annualized, annualized, 1e-9);
  EXPECT_NEAR(*m.max_drawdown, -20.0, 1e-9) << "121 down to 96.8";
  // The drawdown metric is in percent and the rate is a fraction, hence 0.2 and not 20 as the
  // divisor.
  EXPECT_NEAR(*m.calmar, annualized / 0.2, 1e-8);
  EXPECT_NEAR(*m.volatility, volatility, 1e-9);
  EXPECT_NEAR(*m.sharpe, (annualized - 0.01) / volatility, 1e-8);
  EXPECT_NEAR(*m.sortino, annualized / (std::sqrt(downside / 11) * std::sqrt(252.0)), 1e-8);
  // The tail is a quarter of 11 returns, 2.75, rounded down to index 2 of the sorted list -0.2,
  // -0.05, -0.01. The conditional figure averages these three, the value at risk included.
  EXPECT_NEAR(*m.var_95, -0.01, 1e-12) << "the third lowest of 11 at 75 %";
  EXPECT_NEAR(*m.cvar_95, (-0.2 - 0.05 - 0.01) / 3, 1e-12);
  EXPECT_EQ(m.var_confidence, 0.75);
}

TEST(PerformanceReport, FewerThanTenReturnsHaveNoValueAtRisk) {
  // n counts points, one more than the returns: 10 points give 9 returns and no figure, 11 points
  // give 10 and the first one.
  for (const size_t n : {10u, 11u}) {
    std::vector<double> index;
    // Cycles through 100, 101 and 102 so that the returns vary. Volatility has no such minimum and
    // is expected in both passes.
    for (size_t i = 0; i < n; ++i) index.push_back(100 + double(i % 3));
    Fixture f;
    f.put("total", daily(index));
    const PerformanceMetrics m = f.run().metrics;
    EXPECT_EQ(m.var_95.has_value(), n == 11) << n - 1 << " returns";
    EXPECT_EQ(m.cvar_95.has_value(), n == 11);
    EXPECT_TRUE(m.volatility);
  }
}

TEST(PerformanceReport, TheBenchmarkDrawsUnderItsTrimmedUpperCasedKeyWithItsOwnLabel) {
  Fixture f;
  f.put("total", daily({100, 101, 102, 103, 104}));
  f.put("__investment__", daily({1, 1.01, 1.02, 1.03, 1.04}));
  f.snap.benchmark_symbol = " spy ";
  // 50 to 52 has the same daily returns as the index from 1 to 1.04, so alpha is 0. Both figures
  // are given for a window of four days: the ninety-day limit does not hold them back.
  f.snap.benchmark_series = daily({50, 50.5, 51, 51.5, 52});
  // The line is looked up under the cleaned key, while the label keeps the symbol as written,
  // spaces included. The points go into the snapshot as well, since without them there is no
  // benchmark, as the next test shows.
  f.extra[{state::SeriesKind::Benchmark, "__benchmark_SPY__"}] = f.snap.benchmark_series;
  f.options.show_benchmark = true;
  const PerformanceReport r = f.run();
  ASSERT_EQ(labels(r), (std::vector<std::string>{"Portfolio", " spy "}));
  EXPECT_EQ(r.series[1].style, charts::SeriesStyle::Dashed);
  EXPECT_EQ(r.series[1].color, f.theme.chart_palette[1]);
  EXPECT_NEAR(r.series[1].points->back().y, 4.0, 1e-9) << "percent from its first point";
  ASSERT_TRUE(r.metrics.alpha && r.metrics.beta);
  EXPECT_NEAR(*r.metrics.alpha, 0.0, 1e-12);
}

TEST(PerformanceReport, TheBenchmarkSwitchWithoutPointsForcesGrowthButAddsNothing) {
  Fixture f;
  f.put("total", daily({100, 101, 99, 103, 104}));
  f.snap.benchmark_symbol = "SPY";
  // The cache has points under the right key but the snapshot's benchmark series is empty, and
  // that settles it: no line and no benchmark figures.
  f.extra[{state::SeriesKind::Benchmark, "__benchmark_SPY__"}] = daily({1, 2, 3});
  f.options.show_benchmark = true;
  const PerformanceReport r = f.run();
  EXPECT_EQ(labels(r), std::vector<std::string>{"Portfolio"});
  EXPECT_EQ(r.headline.label, "Time-weighted return");
  // The portfolio's own growth, 104 over 100. The switch changes the mode even when there is no
  // benchmark to compare with.
  EXPECT_EQ(r.headline.text, "+4.0%");
  EXPECT_FALSE(r.metrics.alpha);
  EXPECT_FALSE(r.metrics.beta);
  EXPECT_FALSE(r.metrics.info_ratio);
}

TEST(PerformanceReport, BetaAndTheInformationRatioPairTheBenchmarkByDay) {
  // Doubling and halving keep every return exact. The benchmark's points sit at noon, after
  // an earlier point of the same day that they replace.
  std::vector<double> own;
  // The returns alternate between +1 and -0.5, both exact in binary. 120 points also pass the
  // ninety-day limit, so a missing information ratio cannot be put down to a short window.
  for (int i = 0; i < 120; ++i) own.push_back(i % 2 == 0 ? 1.0 : 2.0);
  Fixture f;
  f.put("total", daily(own));
  f.put("__investment__", daily(own));
  for (size_t i = 0; i < own.size(); ++i) {
    const auto t = day(static_cast<int64_t>(i));
    // Should this point at one o'clock win over the one at noon, the benchmark's returns would be
    // nothing like the portfolio's and beta would leave 1. Day 0 goes without one.
    if (i > 0) f.snap.benchmark_series.push_back({t + 3600, 12345.0});
    // A factor of 4 changes the level but not a single return, so the daily differences are
    // exactly zero and leave no tracking error to divide by.
    f.snap.benchmark_series.push_back({t + 43200, own[i] * 4});
  }
  // show_benchmark is still off: beta comes from the snapshot's series whether or not the line is
  // drawn.
  const PerformanceMetrics m = f.run().metrics;
  ASSERT_TRUE(m.beta && m.annualized);
  EXPECT_DOUBLE_EQ(*m.beta, 1.0) << "the same daily returns";
  EXPECT_FALSE(m.info_ratio) << "no tracking error";
  EXPECT_EQ(*m.max_drawdown, -50.0);
}

TEST(PerformanceReport, ACustomRangeKeepsItsLastDayToTheLastSecond) {
  Fixture f;
  // The second point lies on the last second of day 4 and is kept. The third comes one second
  // later, in day 5; if it were let in, the change would read +$400.00.
  f.put("total", state::DatedSeries{{day(0), 100}, {day(5) - 1, 120}, {day(5), 500}});
  f.options.range = {TimeRange::Kind::Custom, date_of(0), date_of(4)};
  const PerformanceReport r = f.run();
  EXPECT_EQ(r.range_label, "Custom");
  EXPECT_EQ(r.headline.text, "+$20.00");
  EXPECT_EQ(r.metrics.end_time, double(day(5) - 1));
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].points->back().x, double(day(5) - 1));
}

// Before the first activity there is nothing of the person's: the window's figures start
// from nothing there, and the headline is the change of the line drawn from it.
TEST(PerformanceReport, LinesFiguresAndHeadlineStartAtTheFirstActivity) {
  Fixture f;
  f.account("a1", "First");
  f.put("total", series_of({{0, 50}, {30, 100}, {60, 130}}));
  f.put("__investment__", series_of({{0, 1}, {30, 2}, {60, 2.6}}));
  f.first["a1"] = date_of(30);
  // The range opens before the first point and so cuts nothing itself. What drops the point of day
  // 0 is the first activity on day 30.
  f.now = instant_of(365);  // one year back is day -1
  f.options.range = {TimeRange::Kind::Year1};
  const PerformanceReport r = f.run();
  EXPECT_EQ(r.headline.text, "+$30.00");
  EXPECT_EQ(r.headline.label, "Value Change Since First Deposit");
  EXPECT_EQ(r.metrics.start_time, double(day(30)));
  EXPECT_EQ(r.metrics.start_value, 0.0);
  // Measured from the start value of nothing, so the 100 already there on day 30 is part of this
  // change, while the headline's $30 leaves it out.
  EXPECT_EQ(r.metrics.period_change, 130.0);
  // 2.6 over 2, the index at the cut. From its very first point the return would be 160 %.
  EXPECT_NEAR(*r.metrics.total_return, 0.3, 1e-12);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].points->front().x, double(day(30)));
  f.options.percent = true;
  EXPECT_EQ(f.run().headline.text, "+30.0%") << "the Time-Weighted card's";
}

TEST(PerformanceReport, HeadlineSignsAndTexts) {
  struct Case {
    std::vector<double> values;
    bool percent;
    const char* text;
    int sign;
    bool from_nothing = false;  // else a point the day before the range starts it from its first
  };
  const std::vector<Case> cases = {
      {{100, 100}, false, "$0.00", 0},
      {{100, 100}, true, "0.0%", 0},
      {{100, 100.004}, false, "$0.00", 0},
      {{100, 99.99}, true, "0.0%", 0},
      {{100, 87.66}, false, "-$12.34", -1},
      {{100, 112.34}, true, "+12.3%", 1},
      {{100, 96}, true, "-4.0%", -1},
      {{100}, false, "—", 0},  // one price: no change known, as no return is
      {{}, false, "—", 0, true},
      {{}, false, "—", 0},  // the value standing from before the range measures no change over it
      {{0, 5}, true, "—", 0},
      {{100, 87.66}, false, "-$12.34", -1, true},  // a fall from the first value, not 87.66 from nothing
      {{100, 87.66}, true, "-12.3%", -1, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    state::DatedSeries total = daily(c.values);
    // The extra point lies just outside the range with a value of 1. Since day 0 has its own
    // point, the change still starts from 100: if the 1 were used, the fall to 87.66 would turn
    // into a large gain.
    if (!c.from_nothing) total.insert(total.begin(), {day(-1), 1});
    f.put("total", total);
    f.options.range = {TimeRange::Kind::Custom, date_of(0), date_of(30)};
    f.options.percent = c.percent;
    const PerformanceHeadline h = f.run().headline;
    EXPECT_EQ(h.text, c.text);
    // The sign goes with the rounded text, not the raw change: 100 to 99.99 is -0.01 %, shown as
    // "0.0%" with sign 0. A start of 0 allows no percentage, so it shows the dash.
    EXPECT_EQ(h.sign, c.sign) << c.text;
  }
}

TEST(PerformanceReport, TheHelpersFollowTheFirstActivity) {
  Fixture f;
  f.account("a1", "First");
  f.account("a2", "Second");
  f.first["a1"] = date_of(10);
  f.first["a2"] = date_of(3);
  EXPECT_EQ(first_activity_time(f.first, "a1"), double(day(10)));
  EXPECT_FALSE(first_activity_time(f.first, "zz"));
  // The earliest date among the scope's accounts counts, day 3 of 10 and 3, whatever order they
  // were added in.
  EXPECT_EQ(scope_first_activity_time({Kind::All, {}}, f.snap.series_accounts, f.first), double(day(3)));
  EXPECT_EQ(scope_first_activity_time({Kind::One, {"a1"}}, f.snap.series_accounts, f.first), double(day(10)));
  EXPECT_EQ(scope_first_activity_time({Kind::Aggregate, {"zz", "a1"}}, f.snap.series_accounts, f.first),
            double(day(10)));
  // An unknown id is passed over, as in the check before. With no known account left there is no
  // date at all, not a zero.
  EXPECT_FALSE(scope_first_activity_time({Kind::Separate, {"zz"}}, f.snap.series_accounts, f.first));

  // The points begin on day 7, before the recorded first activity on day 10. The cached time has
  // to come from the points and not from that date.
  f.put("a1", series_of({{7, 1}, {9, 2}}));
  EXPECT_EQ(cached_earliest_time(f.cache().cache, "a1"), double(day(7)));
  EXPECT_FALSE(cached_earliest_time(f.cache().cache, "a2"));
  EXPECT_FALSE(cached_earliest_time(nullptr, "a1"));

  const PointList points = {{1, 1}, {2, 2}, {3, 3}};
  // The cut keeps a point that lies exactly on the given time. With the flag off the time is
  // ignored, even one past the end, and the points come back unchanged.
  EXPECT_EQ(clip_points_from(points, true, 2), (PointList{{2, 2}, {3, 3}}));
  EXPECT_EQ(clip_points_from(points, false, 9), points);
  EXPECT_TRUE(clip_points_from(points, true, 9).empty());
}

TEST(PerformanceReport, ANarrowChartThinsALongLine) {
  std::vector<double> values(5000, 1.0);
  // A sine taken at whole radians keeps neighbouring points apart, so there are no flat runs to
  // collapse.
  for (size_t i = 0; i < values.size(); ++i) values[i] = 100 + std::sin(double(i));
  Fixture f;
  f.put("total", daily(values));
  f.options.chart_width = 10;  // below 32: a budget of one
  const PerformanceReport r = f.run();
  ASSERT_EQ(r.series.size(), 1u);
  // Even so narrow a chart keeps 64 of the 5000 points. Thinning touches the drawn line only, so
  // the metrics still end on the true last day.
  EXPECT_EQ(r.series[0].points->size(), 64u);
  EXPECT_EQ(r.metrics.end_time, double(day(4999))) << "the figures take every point";
}

}  // namespace
}  // namespace vek::app::performance
