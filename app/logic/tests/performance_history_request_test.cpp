// The Performance page's history request on a preset change, on a manual clock: what is
// asked for and from when, the 180 ms wait in which a newer request supersedes an older
// one, and the scopes that never ask.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/performance/history_request.h"
#include "data/clock.h"
#include "data/runtime.h"

namespace vek::app::performance {
namespace {
namespace performance_history_request_test {

using namespace std::chrono;

// Noon, so a look-back counted from the present lands at 12:00 while a start taken from a
// history's first day lands at 00:00, and the two cannot be confused.
const auto kWallStart = sys_days(year{2025} / June / 1) + hours(12);

state::HoldingRow holding(std::string account, std::string security, std::string ticker) {
  state::HoldingRow r;
  r.account_id = std::move(account);
  r.security_id = std::move(security);
  r.ticker = std::move(ticker);
  r.name = "Name";
  return r;
}

// One call of the fetch callback: the securities requested and the start of the span. The end
// instant is dropped.
struct Asked {
  HistoryItems items;
  core::Instant from;
};

// Wires the requester to a recording callback. Time moves only when a test advances the clock, so
// each delay is exact and `asked` holds the calls in order.
class PerformanceHistoryRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<data::ManualClock>(kWallStart);
    data::RuntimeOptions options;
    options.workers = 1;
    options.clock = clock;
    runtime = data::Runtime::create(std::move(options)).value();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      state::PortfolioSnapshot snap;
      snap.series_accounts = {{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}};
      const int64_t now_s = duration_cast<seconds>(kWallStart.time_since_epoch()).count();
      // Sixty days lies between the 1M and 3M look-backs, so 1M is covered and 3M (92 days) is
      // not. Only the total and "a" get a series; "b" stays without one for the single-account
      // case.
      snap.series["total"] = {{now_s - 60 * 86400, 1}, {now_s, 2}};
      snap.series["a"] = {{now_s - 60 * 86400, 1}, {now_s, 2}};
      s.portfolio.portfolio_snapshot.set(std::move(snap));
      // The repeated "a" row and the row with no ticker are deliberate: the expected requests name
      // sec-1 once and leave "c:VALUE" out.
      s.portfolio.holding_rows.set({holding("a", "sec-1", "AAA"), holding("b", "sec-2", "BBB"),
                                    holding("a", "sec-1", "AAA"), holding("c", "c:VALUE", "")});
      page = make_page_state(s);
      HistoryRequester requester;
      requester.runtime = runtime->handle();
      // Read from the page, so the page state has to be built before the requester.
      requester.generation = page.history_generation;
      // The callback captures the fixture itself, so it must not run after the fixture is gone.
      requester.fetch =
          std::make_shared<const HistoryFetch>([this](HistoryItems items, core::Instant from, core::Instant) {
            asked.push_back({std::move(items), from});
          });
      request_history_for_range(page, s, [requester] { return requester; });
    });
  }
  void TearDown() override {
    // The scope goes first, while the runtime behind the requester's handle is still up.
    scope.dispose();
    runtime->shutdown();
  }
  void pick(size_t preset) { page.range_preset.set(preset); }
  // 200 ms is just past the 180 ms wait, so one call lets a pending request fire.
  void wait() { clock->advance(milliseconds(200)); }

  std::shared_ptr<data::ManualClock> clock;
  std::unique_ptr<data::Runtime> runtime;
  reactive::Scope scope;
  state::AppState s;
  PerformancePageState page;
  std::vector<Asked> asked;
};

TEST_F(PerformanceHistoryRequest, OpeningAsksNothingAndMaxAlwaysAsks) {
  wait();
  EXPECT_TRUE(asked.empty());
  pick(2);  // 1M: the series reaches back 60 days
  wait();
  EXPECT_TRUE(asked.empty());
  pick(9);
  wait();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].items, (HistoryItems{{"sec-1", "AAA"}, {"sec-2", "BBB"}}));
  // The look-back counts from the pick, not from when the request fires: two waits put the pick at
  // 400 ms, and the third only lets it through.
  EXPECT_EQ(asked[0].from, kWallStart + milliseconds(400) - days(5475));
}

TEST_F(PerformanceHistoryRequest, ALongerRangeThanTheSeriesAsksFromItsLookBack) {
  pick(2);
  wait();
  const core::Instant asked_at = time_point_cast<nanoseconds>(clock->wall());
  pick(3);  // 3M: 92 days, the series starts 60 days back
  wait();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].from, asked_at - days(92));
  pick(2);
  wait();
  EXPECT_EQ(asked.size(), 1u) << "1M is covered";
}

TEST_F(PerformanceHistoryRequest, TwoQuickChangesAskOnceForTheSecond) {
  pick(3);
  clock->advance(milliseconds(100));
  pick(9);
  // At 200 ms the first pick's 180 ms have run out, yet nothing is asked because the second pick
  // replaced it. The second, made at 100 ms, is due at 280 ms.
  clock->advance(milliseconds(100));
  EXPECT_TRUE(asked.empty());
  wait();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].from, kWallStart + milliseconds(100) - days(5475));
}

TEST_F(PerformanceHistoryRequest, SeveralAccountsNeverAskAndOneAsksForItsOwn) {
  // Two accounts with compare off are the Aggregate scope; turning compare on makes the same pair
  // Separate.
  page.selected_accounts.set({"a", "b"});
  pick(9);
  wait();
  page.compare.set(true);
  pick(3);
  wait();
  EXPECT_TRUE(asked.empty()) << "Aggregate and Separate";
  // One account with a series: its own securities.
  page.compare.set(false);
  page.selected_accounts.set({"a"});
  pick(9);
  wait();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].items, (HistoryItems{{"sec-1", "AAA"}}));
  // An account without a series: only MAX asks.
  page.selected_accounts.set({"b"});
  pick(8);
  wait();
  EXPECT_EQ(asked.size(), 1u);
  pick(9);
  wait();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].items, (HistoryItems{{"sec-2", "BBB"}}));
}

// MAX looks back to the history's first day, however far; the fixed look-back is only for
// a history whose first day is unknown.
TEST(PerformanceHistoryStart, MaxReachesBackToTheFirstDayOfTheHistory) {
  const core::TimeRange max{core::TimeRange::Kind::All, core::Date{}, core::Date{}};
  const core::TimeRange one_year{core::TimeRange::Kind::Year1, core::Date{}, core::Date{}};
  const core::Instant now = kWallStart;
  const year_month_day today{floor<days>(kWallStart)};
  // 1 June 2005, well before the fixed look-back, which from this clock reaches only to June 2010
  // (5475 days is 15 times 365).
  const core::Date twenty_back{today.year() - years(20), today.month(), today.day()};
  struct Case {
    const char* what;
    core::TimeRange range;
    std::optional<core::Date> first;
    core::Instant from;
  };
  // A known first day gives that day's midnight. One after today (2 June) or not a real date (30
  // February) counts as unknown and falls back to 5475 days.
  const Case cases[] = {
      {"a ledger from 20 years back", max, twenty_back, sys_days(twenty_back)},
      {"a ledger from 2006", max, core::Date{year{2006} / January / 3}, sys_days(year{2006} / January / 3)},
      {"a history of two years", max, core::Date{year{2023} / June / 1}, sys_days(year{2023} / June / 1)},
      {"no history known", max, std::nullopt, now - days(5475)},
      {"a first day not yet reached", max, core::Date{year{2025} / June / 2}, now - days(5475)},
      {"a first day not in the calendar", max, core::Date{year{2025} / February / 30}, now - days(5475)},
      {"another range keeps its look-back", one_year, core::Date{year{2006} / January / 3}, now - days(366)},
  };
  for (const Case& c : cases) EXPECT_EQ(wanted_start(c.range, now, c.first), c.from) << c.what;
}

TEST_F(PerformanceHistoryRequest, MaxAsksFromTheSnapshotsFirstDay) {
  s.portfolio.portfolio_snapshot.update(
      [](state::PortfolioSnapshot& snap) { snap.history_start = core::Date{year{2006} / March / 15}; });
  // Both picks happen before the clock moves, so only the second results in a request.
  pick(2);
  pick(9);
  wait();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].from, core::Instant(sys_days(year{2006} / March / 15)))
      << "19 years back, past the fixed look-back of 15";
}

}  // namespace performance_history_request_test
}  // namespace
}  // namespace vek::app::performance
