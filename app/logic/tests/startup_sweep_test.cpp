/*
 * Checks the sweep that refetches security overviews that are missing or at least a day old, from
 * the bare staleness rule up to the repeating loop on a runtime. The fixture's fake client records
 * the symbols it is asked for and refuses chosen ones, so a test can compare the fetches with the
 * returned counts, the log and the stored rows. Single sweeps get kNow passed in; the loop test
 * takes its time from a manual clock instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "app/logic/startup/tasks/overview_sweep.h"
#include "data/repo/overviews.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::startup {
namespace {

using namespace std::chrono_literals;
using core::Instant;

// Noon UTC on 16 February 2026, fifteen days after the 2026-02-01 rows used below.
const Instant kNow = Instant{} + 24h * 20500 + 12h;

TEST(OverviewStaleness, AgeCaseAndDuplicatesAsTheSweepSeesThem) {
  const std::map<std::string, Instant> stored = {
      {"FRESH", kNow - (24h - 1s)}, {"DAY", kNow - 24h}, {"FUTURE", kNow + 1h},
      {"AAPL", kNow - 1h},          {"msft", kNow - 1h}, {"NEARLY", kNow - (24h - 1ns)},
  };
  // The limit is inclusive: DAY, exactly 24h old, is stale, while NEARLY, one nanosecond younger,
  // is not. FUTURE has a negative age and so counts as fresh.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"FRESH"}, {}},
      {{"NEARLY"}, {}},
      {{"DAY"}, {"DAY"}},
      {{"FUTURE"}, {}},
      {{"MISSING"}, {"MISSING"}},
      {{"aapl"}, {}},        // looked up upper-cased
      {{"msft"}, {"msft"}},  // a lower-case row never matches; the entry stays as given
      {{"X", "DAY", "X"}, {"X", "DAY", "X"}},
      {{}, {}},
  };
  for (const auto& [tickers, want] : cases)
    EXPECT_EQ(stale_tickers(tickers, stored, kNow), want) << (tickers.empty() ? "" : tickers[0]);
}

struct SweepTest : data::store_testing::StoreFixture {
  // Plain SQL lets a test store fetched_at text that does not parse.
  void stored(const std::string& symbol, const std::string& fetched_at) {
    exec("INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (?, ?, '{}')",
         {symbol, fetched_at});
  }
  // The returned closures keep `this`, so the fixture must outlive the sweep using them. Names in
  // `failing` must be upper case, as the sweep passes symbols on: the ticker "bad" is refused
  // through "BAD".
  OverviewClients clients(std::set<std::string> failing = {}) {
    return [this, failing]() -> std::optional<OverviewFetch> {
      ++builds;
      return [this, failing](std::string_view symbol) -> vek::Result<core::CompanyOverview, data::DataError> {
        std::lock_guard lock(mu);
        fetched.emplace_back(symbol);
        if (failing.count(std::string(symbol))) return Err(data::DataError::other("refused"));
        core::CompanyOverview o;
        o.symbol = std::string(symbol);
        o.name = "Name";
        o.fetched_at = kNow;
        return o;
      };
    };
  }
  std::mutex mu;
  std::vector<std::string> fetched;
  // Atomic because the loop may build its client on a runtime worker.
  std::atomic<int> builds{0};
};

TEST_F(SweepTest, RefreshesStaleEntriesInOrderAndCountsTheStored) {
  stored("FRESH", core::format_rfc3339_offset(kNow - 2h));
  stored("SPACED", "2026-02-01 10:00:00+01:00");  // parses: a day older than kNow? far older
  stored("DATEONLY", "2026-02-01");
  log::Capture logs;
  auto counts = overview_sweep_once({"fresh", "dateonly", "bad", "x", "x"}, *repo, clients({"BAD"}), kNow);
  ASSERT_TRUE(counts);
  // Four are stale: DATEONLY, whose unreadable time counts as no age, BAD, and X twice. BAD is
  // refused, which leaves three stored.
  EXPECT_EQ(*counts, (SweepCounts{4, 3}));
  EXPECT_EQ(fetched, (std::vector<std::string>{"DATEONLY", "BAD", "X", "X"}));
  EXPECT_EQ(logs.count("security overview fetched_at parse: malformed datetime value 2026-02-01: "), 1u);
  EXPECT_EQ(logs.count("refreshing 4 stale overviews"), 1u);
  EXPECT_EQ(logs.count("overview refresh failed for BAD: "), 1u);
  EXPECT_EQ(logs.count("overview sweep done (3/4 refreshed)"), 1u);
  // BAD gets no row, and X stored twice is still one row.
  EXPECT_EQ(lines("SELECT symbol FROM security_overview ORDER BY symbol"),
            (std::vector<std::string>{"DATEONLY", "FRESH", "SPACED", "X"}));
  auto ages = data::repo::overview_fetched_at(*repo);
  ASSERT_TRUE(ages);
  // 10:00 at +01:00 is 09:00 UTC. SPACED was not among the tickers, so its old time is still
  // there.
  EXPECT_EQ(ages->at("SPACED"), Instant{std::chrono::sys_days{std::chrono::year{2026} / 2 / 1}} + 9h);
}

TEST_F(SweepTest, EveryFetchFailingStillEndsTheSweep) {
  log::Capture logs;
  auto counts = overview_sweep_once({"A", "B"}, *repo, clients({"A", "B"}), kNow);
  // A sweep whose fetches all fail still returns counts; an empty result is kept for a skipped
  // sweep.
  EXPECT_EQ(counts, (SweepCounts{2, 0}));
  EXPECT_EQ(logs.count("overview sweep done (0/2 refreshed)"), 1u);
}

TEST_F(SweepTest, AStoppingRuntimeLeavesTheTickersNotFetchedYet) {
  auto counts =
      overview_sweep_once({"A", "B", "C"}, *repo, clients(), kNow, [this] { return fetched.size() == 1; });
  // The stop check turns true once A is fetched, so B and C are left, yet all three count as
  // stale.
  EXPECT_EQ(counts, (SweepCounts{3, 1}));
  EXPECT_EQ(fetched, (std::vector<std::string>{"A"}));
}

TEST_F(SweepTest, NothingStaleOrNoTickersLogsNothing) {
  stored("A", core::format_rfc3339_offset(kNow));
  log::Capture logs;
  EXPECT_EQ(overview_sweep_once({"A"}, *repo, clients(), kNow), (SweepCounts{0, 0}));
  EXPECT_EQ(overview_sweep_once({}, *repo, clients(), kNow), (SweepCounts{0, 0}));
  EXPECT_EQ(builds.load(), 2);  // the client is built all the same
  EXPECT_EQ(logs.count("overview"), 0u);
}

TEST_F(SweepTest, SkippedWithoutAClientOrWithoutAges) {
  log::Capture logs;
  EXPECT_FALSE(overview_sweep_once(
      {"A"}, *repo, [] { return std::optional<OverviewFetch>(); }, kNow));
  EXPECT_TRUE(logs.records().empty());
  // Without ages the sweep must not take every ticker for stale and fetch them all.
  exec("DROP TABLE security_overview");
  EXPECT_FALSE(overview_sweep_once({"A"}, *repo, clients(), kNow));
  EXPECT_EQ(logs.count("overview age query failed: "), 1u);
  EXPECT_TRUE(fetched.empty());
}

TEST_F(SweepTest, SweepsAgainADayAfterEachSweepEnds) {
  // Starts twelve hours before kNow, the time the fake stamps on A. The second sweep, 24h after
  // this start, therefore sees A at 12h old and leaves it.
  auto clock = std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point{} + 24h * 20500);
  auto runtime = data::Runtime::create({2, clock, nullptr});
  ASSERT_TRUE(runtime);
  std::shared_ptr<const data::SqliteRepository> shared(repo.get(), [](const data::SqliteRepository*) {});
  overview_sweep({"A"}, shared, (*runtime)->handle(), clients());
  // The loop sleeps only after its first sweep, so this wait makes the count below dependable and
  // gives advance a sleeper to wake.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(builds.load(), 1);
  clock->advance(24h - 1s);
  EXPECT_EQ(builds.load(), 1);
  clock->advance(1s);  // the next sweep runs here, on this thread
  EXPECT_EQ(builds.load(), 2);
  EXPECT_EQ(fetched, (std::vector<std::string>{"A"}));  // stored by the first sweep, fresh at the second
  (*runtime)->shutdown();
  clock->advance(24h);  // ends the loop
}

}  // namespace
}  // namespace vek::app::startup
