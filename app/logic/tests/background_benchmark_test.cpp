// The benchmark's history: its reserved security row, the window it asks for, and the
// loop's hourly refresh that a manual refresh or a new benchmark overrides.

#include <gtest/gtest.h>

#include "app/logic/services/background/benchmark.h"
#include "app/logic/tests/background_fixture.h"
#include "data/repo/prices.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::PhaseFixture;
using testing::secs;

// Tests the benchmark at two levels: fetch calls fetch_benchmark_bars directly and shows which
// window is asked, while refresh_benchmark goes through the loop state and adds the hourly wait.
// Both keep their bars under one reserved security row, apart from the user's holdings.
struct Benchmark : PhaseFixture {
  core::Instant now() const { return wall_now(*bg->state); }
  // Creates the reserved row before its price. OR IGNORE lets a test store several bars without
  // failing on the row that is already there.
  void store(core::Instant ts, const char* close) {
    exec(
        "INSERT OR IGNORE INTO securities (id, ticker, name, security_type, currency) VALUES "
        "('__benchmark_SPY__', 'SPY', 'SPY', 'etf', 'USD')");
    core::PriceBar b = testing::price_bar(ts, close);
    b.security_id = core::SecurityId("__benchmark_SPY__");
    ASSERT_TRUE(data::repo::store_bars(*repo, {&b, 1}).ok());
  }
  // Skips the loop's hourly wait, so cases can follow one another without moving the clock.
  BenchmarkHistory fetch(std::string_view ticker) {
    return fetch_benchmark_bars(*repo, *market, *clock, ticker, kBenchmarkYears);
  }
  // The setting is shared with the loop through its own lock, so it is changed under that lock as
  // the running program would have to.
  void set_ticker(const std::string& t) {
    std::lock_guard lock(loop().benchmark_ticker->mu);
    loop().benchmark_ticker->value = t;
  }
};

// Only the id is normalised: "spy" and " SPY " both give __benchmark_SPY__, while the ticker, the
// name and the activity line keep the setting as typed. Without one common id, a change of case or
// spacing would start a second series.
TEST_F(Benchmark, TheSeriesIsKeptUnderTheTrimmedUpperCasedIdWhateverTheSetting) {
  for (const char* setting : {"spy", " SPY "}) {
    SCOPED_TRACE(setting);
    // Prices go before the securities they refer to. Emptying both makes the second setting write
    // its own row instead of meeting the first one's.
    exec("DELETE FROM prices");
    exec("DELETE FROM securities");
    market->bar_calls.clear();
    market->set_bars(setting,
                     {testing::price_bar(now() - 48h, "500"), testing::price_bar(now() - 24h, "505")});
    set_ticker(setting);
    Cycle cycle;
    // A manual request passes the hourly wait, so the second setting is fetched although the clock
    // has not moved.
    cycle.prices_requested = true;
    refresh_benchmark(loop(), cycle);

    ASSERT_EQ(market->bar_calls.size(), 1u);
    EXPECT_EQ(market->bar_calls[0].symbol, setting) << "Yahoo is asked for the setting as it is";
    EXPECT_EQ(lines("SELECT id, ticker, name, security_type, currency, source, kind FROM securities"),
              std::vector<std::string>{"__benchmark_SPY__|" + std::string(setting) + "|" + setting +
                                       "|etf|USD|yahoo|held"});
    EXPECT_EQ(lines("SELECT security_id, close FROM prices ORDER BY ts"),
              (std::vector<std::string>{"__benchmark_SPY__|500", "__benchmark_SPY__|505"}));
    EXPECT_EQ(activity().back(), "Fetched 2 " + std::string(setting) + " benchmark bars");
  }
  // The id the snapshot and the prune read is the same one.
  EXPECT_EQ(data::repo::benchmark_series_id(" spy ").str(), "__benchmark_SPY__");
}

// A fresh newest bar is not enough. If the oldest bar is younger than the window start, the whole
// window is asked again, as with 2 h and 1000 days. Once the start is covered, a newest bar 13 h
// old asks only from that bar, and one 2 h old asks nothing. A bar exactly at the start, 1835 days
// old, counts as covering it.
TEST_F(Benchmark, TheWindowAskedDependsOnHowFarBackAndHowFreshTheHistoryIs) {
  const core::Instant t = now();
  const core::Instant window_start = t - 1835 * 24h;
  struct Case {
    const char* what;
    std::vector<std::chrono::hours> stored_ages;
    std::optional<core::Instant> asked_from;
  };
  const Case cases[] = {
      {"no history", {}, window_start},
      {"fresh, but starting after the window start", {2h, 1000 * 24h}, window_start},
      {"covering the window, newest 13 h old", {13h, 1835 * 24h + 1h}, t - 13h},
      {"covering the window and fresh", {2h, 1835 * 24h}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM prices");
    market->bar_calls.clear();
    // An empty answer lets the request succeed without adding anything, so the returned bars are
    // exactly those stored below.
    market->set_bars("SPY", std::vector<core::PriceBar>{});
    for (auto age : c.stored_ages) store(t - age, "400");
    const BenchmarkHistory got = fetch("SPY");
    if (c.asked_from) {
      ASSERT_EQ(market->bar_calls.size(), 1u);
      EXPECT_EQ(market->bar_calls[0].start, secs(*c.asked_from));
      EXPECT_EQ(market->bar_calls[0].end, secs(t));
    } else {
      EXPECT_TRUE(market->bar_calls.empty());
    }
    EXPECT_EQ(got.stored, 0u);
    // The series is not cut at the window start: the bar an hour older than it is returned as
    // well.
    ASSERT_EQ(got.bars.size(), c.stored_ages.size());
    if (got.bars.size() == 2) {
      EXPECT_LT(got.bars[0].ts, got.bars[1].ts) << "oldest first";
    }
  }
}

// The error is logged and not passed to the caller, who still gets the one stored bar. The stored
// count covers new bars only, hence 0.
TEST_F(Benchmark, AFailedFetchGivesTheStoredHistory) {
  store(now() - 1000 * 24h, "400");
  log::Capture logs;
  const BenchmarkHistory got = fetch("SPY");  // the fake has no chart for it
  EXPECT_EQ(logs.count("failed to fetch SPY benchmark bars"), 1u);
  EXPECT_EQ(got.stored, 0u);
  EXPECT_EQ(got.bars.size(), 1u);
}

// The single stored bar is a day old and far from covering the window, so the fetch itself would
// ask each time. When nothing is asked, the hourly wait is the reason.
TEST_F(Benchmark, TheLoopRefreshesHourlyUnlessAskedOrTheBenchmarkChanges) {
  set_ticker("SPY");
  market->set_bars("SPY", {testing::price_bar(now() - 24h, "500")});
  market->set_bars("QQQ", {testing::price_bar(now() - 24h, "400")});
  struct Step {
    const char* what;
    std::chrono::minutes advance;
    const char* ticker;
    bool requested;
    const char* asked;  // nullptr: nothing asked
  };
  // The advances add up. The manual refresh comes 59 minutes after the first fetch; QQQ is asked a
  // minute later because the benchmark changed, and again after exactly 60 minutes, which is
  // enough.
  const Step steps[] = {
      {"the first cycle", 0min, "SPY", false, "SPY"},
      {"59 minutes later", 59min, "SPY", false, nullptr},
      {"a manual refresh", 0min, "SPY", true, "SPY"},
      {"a new benchmark a minute later", 1min, "QQQ", false, "QQQ"},
      {"an hour after that", 60min, "QQQ", false, "QQQ"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    clock->advance(s.advance);
    set_ticker(s.ticker);
    market->bar_calls.clear();
    Cycle cycle;
    cycle.prices_requested = s.requested;
    refresh_benchmark(loop(), cycle);
    if (s.asked) {
      ASSERT_EQ(market->bar_calls.size(), 1u);
      EXPECT_EQ(market->bar_calls[0].symbol, s.asked);
    } else {
      EXPECT_TRUE(market->bar_calls.empty());
    }
  }
}

// A failed fetch starts the hour here too, unlike the price bars of a holding, which are retried
// in the next cycle.
TEST_F(Benchmark, NothingStoredWritesNoLineYetWaitsTheHour) {
  set_ticker("SPY");
  log::Capture logs;
  Cycle cycle;
  refresh_benchmark(loop(), cycle);  // the fake has no chart for SPY
  EXPECT_EQ(market->bar_calls.size(), 1u);
  EXPECT_EQ(logs.count("benchmark price bars"), 0u);
  EXPECT_TRUE(activity().empty());
  clock->advance(30min);
  refresh_benchmark(loop(), cycle);
  // The calls were not cleared, so a count still at 1 shows that the second refresh, 30 minutes
  // on, asked nothing.
  EXPECT_EQ(market->bar_calls.size(), 1u);
}

}  // namespace
}  // namespace vek::app::background
