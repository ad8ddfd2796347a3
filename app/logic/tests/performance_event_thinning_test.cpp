// The Performance page's events thinned to what the plot and the strips can show: at every
// range the pins stand for the same events (how many of each kind), a short range keeps one
// pin per day whose box lists that day's events, each series' events keep their own pins,
// and the strips keep a tick of every kind in each pixel column.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/performance/brush_data.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/tests/chart_fixture.h"

namespace vek::app::performance {
namespace {
namespace performance_event_thinning_test {

using K = events_store::EventMarkerKind;
using namespace std::chrono;

constexpr int64_t kDay = 86400;
const sys_days kFirst = sys_days(year{2020} / January / 1);

int64_t day(int64_t n) { return (kFirst.time_since_epoch().count() + n) * kDay; }

events_store::EventMarker event(K kind, int64_t n, std::string account, std::string id) {
  events_store::EventMarker e;
  e.kind = kind;
  e.ts = day(n);
  e.date = core::Date{kFirst + days(n)};
  e.account = std::move(account);
  e.security = "SEC" + std::to_string(n % 7);
  e.id = std::move(id);
  return e;
}

// Three years of trades in two accounts, several a day, some days none, in time order.
std::vector<events_store::EventMarker> trades() {
  std::vector<events_store::EventMarker> out;
  const std::array<K, 5> kinds{K::Buy, K::Buy, K::Sell, K::Dividend, K::Note};
  for (int64_t n = 0; n < 3 * 365; ++n) {
    if (n % 11 == 3) continue;
    for (int64_t k = 0; k < 1 + n % 4; ++k)
      out.push_back(event(kinds[static_cast<size_t>((n + k) % 5)], n, (n + k) % 3 == 0 ? "b" : "a",
                          "t" + std::to_string(n) + "-" + std::to_string(k)));
  }
  return out;
}

// How many events of each kind and day the pins stand for.
std::map<std::pair<core::Date, K>, uint32_t> counted(const std::vector<charts::EventPin>& pins) {
  std::map<std::pair<core::Date, K>, uint32_t> out;
  for (const charts::EventPin& p : pins) {
    if (!p.group) {
      ++out[{p.date, static_cast<K>(p.kind)}];
      continue;
    }
    // The listed ones by day; the rest by kind alone, checked below.
    uint32_t listed = 0;
    for (const charts::EventPin& e : p.group->listed) {
      ++out[{e.date, static_cast<K>(e.kind)}];
      ++listed;
    }
    EXPECT_LE(listed, p.group->count);
  }
  return out;
}

std::array<uint32_t, 8> kinds_of(const std::vector<charts::EventPin>& pins) {
  std::array<uint32_t, 8> out{};
  for (const charts::EventPin& p : pins) {
    if (!p.group) {
      ++out[static_cast<size_t>(p.kind)];
      continue;
    }
    for (size_t k = 0; k < out.size(); ++k) out[k] += p.group->kinds[k];
  }
  return out;
}

std::array<uint32_t, 8> kinds_in(const std::vector<events_store::EventMarker>& events,
                                 const AccountScope& scope, std::optional<double> start,
                                 std::optional<double> end) {
  std::array<uint32_t, 8> out{};
  for (const auto& e : events)
    if (pinned_event(e, scope, start, end)) ++out[static_cast<size_t>(e.kind)];
  return out;
}

std::vector<charts::ChartSeries> series_of(std::vector<std::optional<std::string>> accounts) {
  std::vector<charts::ChartSeries> out;
  for (auto& account : accounts) {
    charts::ChartSeries s;
    s.account_key = std::move(account);
    out.push_back(std::move(s));
  }
  return out;
}

TEST(PerformanceEventThinning, PinsAtLongAndShortRangesStandForTheSameEvents) {
  const std::vector<events_store::EventMarker> events = trades();
  const auto total = series_of({std::nullopt});
  const charts::Range whole{static_cast<double>(day(0)), static_cast<double>(day(3 * 365 - 1))};

  // The whole span over 200 columns: six days to a column, one pin a column at most.
  const auto long_pins = thinned_pins(events, {}, std::nullopt, std::nullopt, total, whole, 200);
  EXPECT_LE(long_pins.size(), 200u);
  EXPECT_EQ(kinds_of(long_pins), kinds_in(events, {}, std::nullopt, std::nullopt))
      << "every buy, sell and dividend counted once, notes none";

  // A month over 800 columns: a pin per day with trades, standing for exactly that day's.
  const double start = static_cast<double>(day(400));
  const double end = static_cast<double>(day(430) + kDay - 1);
  const charts::Range month{start, end};
  const auto short_pins = thinned_pins(events, {}, start, std::nullopt, total, month, 800);
  EXPECT_EQ(kinds_of(short_pins), kinds_in(events, {}, start, std::nullopt));
  std::map<std::pair<core::Date, K>, uint32_t> expected;
  for (const auto& e : events)
    if (pinned_event(e, {}, start, std::nullopt)) ++expected[{e.date, e.kind}];
  EXPECT_EQ(counted(short_pins), expected) << "each day's events under that day's pin";
  for (const charts::EventPin& p : short_pins) {
    if (p.group) {
      EXPECT_EQ(p.group->first_date, p.group->last_date);
    }
  }

  // A column of the whole span holds whole days, six of them at most.
  for (const charts::EventPin& p : long_pins) {
    if (p.group) {
      EXPECT_LT((sys_days(p.group->last_date) - sys_days(p.group->first_date)).count(), 6);
    }
  }
}

TEST(PerformanceEventThinning, EachSeriesKeepsItsOwnPinsAndAPinSitsAsMostOfItsEvents) {
  // One day: two buys and a sell in "a", a dividend in "b".
  const std::vector<events_store::EventMarker> events{
      event(K::Sell, 5, "a", "s1"), event(K::Buy, 5, "a", "b1"), event(K::Buy, 5, "a", "b2"),
      event(K::Dividend, 5, "b", "d1")};
  const charts::Range span{static_cast<double>(day(0)), static_cast<double>(day(10))};
  const auto separate = thinned_pins(events, {AccountScope::Kind::Separate, {"a", "b"}}, std::nullopt,
                                     std::nullopt, series_of({"a", "b"}), span, 500);
  ASSERT_EQ(separate.size(), 2u);
  EXPECT_EQ(separate[0].kind, charts::EventKind::Buy) << "two buys to one sell";
  EXPECT_EQ(separate[0].source_id, "b1") << "placed as the first buy";
  ASSERT_TRUE(separate[0].group);
  EXPECT_EQ(separate[0].group->count, 3u);
  EXPECT_EQ(separate[1].account_link, "b");
  EXPECT_FALSE(separate[1].group) << "a pin of one event is that event's";

  // With one line for the whole, both accounts' events sit on it together.
  const auto whole =
      thinned_pins(events, {}, std::nullopt, std::nullopt, series_of({std::nullopt}), span, 500);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].group->count, 4u);
}

TEST(PerformanceEventThinning, AThinnedPinsBoxCountsEveryEventAndListsTheFirst) {
  std::vector<events_store::EventMarker> events;
  for (int i = 0; i < 9; ++i)
    events.push_back(event(i < 7 ? K::Buy : K::Dividend, 3 + i / 3, "a", "e" + std::to_string(i)));
  const charts::Range span{static_cast<double>(day(0)), static_cast<double>(day(365))};
  const auto pins = thinned_pins(events, {}, std::nullopt, std::nullopt, series_of({std::nullopt}), span, 10);
  ASSERT_EQ(pins.size(), 1u);
  const charts::ChartLook look = testing::test_look();
  const auto rows = charts::event_pins::cluster_rows(pins, look);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "Jan 4 \u2013 Jan 6, 2020");
  EXPECT_EQ(rows[1].label, "9 events: 7 Buy, 2 Dividend");
  EXPECT_EQ(rows[2].label, "Buy SEC3") << "the first event first";
  EXPECT_EQ(rows.back().label, "+3 more") << "six listed of nine";
}

TEST(PerformanceEventThinning, StripTicksKeepEachKindOfAColumnInTimeOrder) {
  const std::vector<events_store::EventMarker> events{
      event(K::Buy, 0, "a", "b0"), event(K::Sell, 1, "a", "s1"), event(K::Buy, 2, "a", "b2"),
      event(K::Buy, 10, "a", "b10"), event(K::Dividend, 40, "a", "late")};
  // Two columns over 20 days: days 0 to 9, then 10 to 19; day 40 is outside.
  const auto ticks = strip_ticks(events, static_cast<double>(day(0)), static_cast<double>(day(20)), 2);
  std::vector<std::string> ids;
  for (const auto& t : ticks) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"s1", "b2", "b10"})) << "the last of each kind, drawn on top";
}

}  // namespace performance_event_thinning_test
}  // namespace
}  // namespace vek::app::performance
