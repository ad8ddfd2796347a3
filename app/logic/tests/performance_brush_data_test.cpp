// The Performance page's brush and ribbon models (the overview series, its span and the
// chosen window) and the preset moved to MAX when it reaches back before the accounts'
// first activity.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/performance/brush_data.h"

namespace vek::app::performance {
namespace {
namespace performance_brush_data_test {

using core::TimeRange;
using Kind = AccountScope::Kind;
using namespace std::chrono;

constexpr int64_t kDay = 86400;
int64_t day(int64_t n) { return (sys_days(year{2024} / January / 1).time_since_epoch().count() + n) * kDay; }
core::Date date_of(int64_t n) { return core::Date{sys_days(year{2024} / January / 1) + days(n)}; }
const core::Date kToday = date_of(2000);

const std::vector<std::pair<std::string, std::string>> kAccounts{{"a", "Alpha"}, {"b", "Beta"}};

state::DatedSeries daily(int64_t first_day, size_t n) {
  state::DatedSeries out;
  for (size_t i = 0; i < n; ++i) out.push_back({day(first_day + static_cast<int64_t>(i)), double(i)});
  return out;
}

state::SeriesCache cache_of(std::map<state::SeriesKey, state::DatedSeries> entries) {
  std::map<state::SeriesKey, state::CachedSeries> map;
  for (auto& [key, points] : entries) map[key].points = std::move(points);
  return state::series_cache_of(std::move(map));
}

const state::SeriesKey kTotal{state::SeriesKind::Total, {}};
state::SeriesKey account_key(std::string id) { return {state::SeriesKind::Named, std::move(id)}; }

TEST(PerformanceBrushData, OverviewSeriesIsThinnedTo120Points) {
  const TimeRange all{TimeRange::Kind::All};
  const FirstActivityDates first{{"a", date_of(0)}};
  auto short_one = brush_models({}, cache_of({{kTotal, daily(0, 100)}}), all, {}, first, kAccounts, kToday);
  ASSERT_EQ(short_one.first.points.size(), 100u);
  EXPECT_EQ(short_one.first.points.front(), (brush::BrushPoint{day(0), 0.0}));
  auto long_one = brush_models({}, cache_of({{kTotal, daily(0, 1000)}}), all, {}, first, kAccounts, kToday);
  EXPECT_EQ(long_one.first.points.size(), 120u);
  // All: from the earliest activity to the series' last day, not the last thinned point
  // (the mean of days 991 to 999, which would make the strip's dates end before the data's);
  // MAX without a window of its own uses it.
  ASSERT_TRUE(long_one.first.domain);
  EXPECT_EQ(*long_one.first.domain, (std::pair{day(0), day(999)}));
  EXPECT_EQ(long_one.first.selection, (std::pair{day(0), day(999)}));
  EXPECT_EQ(long_one.second.end, double(day(999)));
  EXPECT_EQ(long_one.second.start, double(day(0)));
  EXPECT_FALSE(long_one.second.detailed);
}

TEST(PerformanceBrushData, OneAccountFallsBackToThePortfolioValue) {
  const auto cache = cache_of({{kTotal, daily(0, 10)}, {account_key("b"), daily(5, 3)}});
  const TimeRange all{TimeRange::Kind::All};
  auto without = brush_models({Kind::One, {"a"}}, cache, all, {}, {}, kAccounts, kToday);
  EXPECT_EQ(without.first.points.size(), 10u);
  auto with = brush_models({Kind::One, {"b"}}, cache, all, {}, {}, kAccounts, kToday);
  EXPECT_EQ(with.first.points.size(), 3u);
  // Its own series spans the strip.
  EXPECT_EQ(with.first.domain, (std::pair{day(5), day(7)}));
}

TEST(PerformanceBrushData, ExtentAndWindowEdges) {
  const TimeRange all{TimeRange::Kind::All};
  // Neither an account's series nor a first activity: the overview's own ends, also for a
  // series long enough to be thinned.
  auto bare = brush_models({Kind::Aggregate, {"a", "b"}}, cache_of({{kTotal, daily(0, 10)}}), all, {}, {},
                           kAccounts, kToday);
  EXPECT_EQ(bare.first.domain, (std::pair{day(0), day(9)}));
  EXPECT_EQ(bare.first.selection, (std::pair{day(0), day(9)}));
  auto bare_long = brush_models({Kind::Aggregate, {"a", "b"}}, cache_of({{kTotal, daily(0, 3650)}}), all, {},
                                {}, kAccounts, kToday);
  EXPECT_EQ(bare_long.first.selection, (std::pair{day(0), day(3649)}));
  // MAX with nothing cached: the (0, 0) window.
  auto none = brush_models({}, nullptr, all, {}, {}, kAccounts, kToday);
  EXPECT_TRUE(none.first.points.empty());
  EXPECT_EQ(none.first.selection, (std::pair<int64_t, int64_t>{0, 0}));
  // A first activity date gives a lower bound, a series the upper one.
  auto bounded = brush_models({Kind::Aggregate, {"a", "b"}}, cache_of({{account_key("b"), daily(20, 5)}}),
                              all, {}, {{"a", date_of(3)}}, kAccounts, kToday);
  EXPECT_EQ(bounded.first.domain, (std::pair{day(3), day(24)}));
  // A custom range ends at 23:59:59 of its last day.
  const TimeRange custom{TimeRange::Kind::Custom, date_of(2), date_of(4)};
  auto chosen = brush_models({}, cache_of({{kTotal, daily(0, 10)}}), custom, {}, {}, kAccounts, kToday);
  EXPECT_EQ(chosen.first.selection, (std::pair{day(2), day(4) + 86399}));
}

// Prices stopped months ago: the chart above runs a preset to today with the value carried,
// and the strip's window and its dates say the same range, not the last priced day's.
TEST(PerformanceBrushData, ARangePastTheLastPriceReachesItsEndOnTheStrip) {
  const TimeRange all{TimeRange::Kind::All};
  const auto cache = cache_of({{kTotal, daily(0, 1000)}});
  struct Case {
    TimeRange range;
    std::pair<int64_t, int64_t> selection;
    int64_t domain_end;
  };
  const Case cases[] = {
      // YTD after the last price: wholly past it.
      {TimeRange{TimeRange::Kind::Ytd}, {day(1827), day(2000) + 86399}, day(2000) + 86399},
      // A month that reaches back into the priced days.
      {TimeRange{TimeRange::Kind::Custom, date_of(990), date_of(1020)},
       {day(990), day(1020) + 86399},
       day(1020) + 86399},
      // Within the priced days, and MAX: the series' own end.
      {TimeRange{TimeRange::Kind::Custom, date_of(10), date_of(20)}, {day(10), day(20) + 86399}, day(999)},
      {all, {day(0), day(999)}, day(999)},
  };
  for (const Case& c : cases) {
    const auto [strip, ribbon] = brush_models({}, cache, c.range, {}, {}, kAccounts, kToday);
    EXPECT_EQ(strip.selection, c.selection);
    ASSERT_TRUE(strip.domain);
    EXPECT_EQ(strip.domain->first, day(0));
    EXPECT_EQ(strip.domain->second, c.domain_end);
    // Painted, the strip's window stands where the chart's range is.
    const auto d = brush::domain_of(strip);
    ASSERT_TRUE(d);
    EXPECT_LE(d->start, strip.selection.first);
    EXPECT_GE(d->end, strip.selection.second);
    EXPECT_EQ(ribbon.start, double(c.selection.first));
  }
}

// The clamp on a page over an empty window state.
class PerformanceRangeClamp : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      state::PortfolioSnapshot snap;
      snap.series_accounts = kAccounts;
      s.portfolio.portfolio_snapshot.set(std::move(snap));
      s.nav.current_view.set(state::View::Performance);
      page = make_page_state(s);
      activity_start_effect(page);
      range_clamp_effect(page);
    });
  }
  void TearDown() override { scope.dispose(); }
  void first_trade(const std::string& account, core::Date date) {
    state::TransactionRow row;
    row.account_id = account;
    row.trade_date = date;
    s.portfolio.transaction_rows.set({row});
  }
  reactive::Scope scope;
  state::AppState s;
  PerformancePageState page;
};

TEST_F(PerformanceRangeClamp, APresetBeforeTheFirstActivityBecomesMaxOnTheNextPublish) {
  const core::Date two_years_ago = core::utc_date(core::now_utc() - days(730));
  first_trade("a", two_years_ago);
  ASSERT_TRUE(page.activity_start.get_untracked());
  page.range_preset.set(2);  // 1M
  page.range_preset.set(8);  // 5Y
  EXPECT_EQ(page.range_preset.get_untracked(), 8u) << "a new preset alone does not clamp";
  page.selected_accounts.set({"a"});
  EXPECT_EQ(page.range_preset.get_untracked(), 9u);
  page.range_preset.set(2);
  page.selected_accounts.set({});
  EXPECT_EQ(page.range_preset.get_untracked(), 2u) << "1M starts after the first activity";
}

TEST_F(PerformanceRangeClamp, NoFirstActivityNeverClamps) {
  page.range_preset.set(8);
  page.selected_accounts.set({"b"});
  s.portfolio.transaction_rows.set({});
  EXPECT_FALSE(page.activity_start.get_untracked());
  EXPECT_EQ(page.range_preset.get_untracked(), 8u);
}

// The strip and the ribbon repaint on each publish: a security's history arriving (the
// whole held list after a range reaches back) publishes neither, a new total does.
TEST(PerformanceBrushEffect, PublishesOnlyWhatChanged) {
  reactive::Scope scope = reactive::Scope::root().child();
  int brush_writes = 0;
  int ribbon_writes = 0;
  state::AppState s;
  scope.run([&] {
    s = state::AppState::create_empty();
    state::PortfolioSnapshot snap;
    snap.series_accounts = kAccounts;
    s.portfolio.portfolio_snapshot.set(std::move(snap));
    s.nav.current_view.set(state::View::Performance);
    s.history.series.set(cache_of({{kTotal, daily(0, 300)}}));
    PerformancePageState page = make_page_state(s);
    brush_effect(page, s, page.brush, page.ribbon);
    reactive::create_effect([&, page] {
      page.brush.track();
      ++brush_writes;
    });
    reactive::create_effect([&, page] {
      page.ribbon.track();
      ++ribbon_writes;
    });
  });
  ASSERT_EQ(brush_writes, 1);
  for (int i = 0; i < 3; ++i) {
    auto next = std::make_shared<state::SeriesMap>(*s.history.series.get_untracked());
    state::CachedSeries prices;
    prices.points = daily(0, 10 + static_cast<size_t>(i));
    (*next)[{state::SeriesKind::Security, "sec-" + std::to_string(i)}] =
        std::make_shared<const state::CachedSeries>(std::move(prices));
    s.history.series.set(std::move(next));
  }
  EXPECT_EQ(brush_writes, 1);
  EXPECT_EQ(ribbon_writes, 1);
  s.history.series.set(cache_of({{kTotal, daily(0, 400)}}));
  EXPECT_EQ(brush_writes, 2) << "a longer total moves the strip's span";
  scope.dispose();
}

}  // namespace performance_brush_data_test
}  // namespace
}  // namespace vek::app::performance
