// The background loop's frame on a manual clock: its waits, the three request channels,
// the run flag, the listing and its failures, hydration and the orphan prune.

#include <gtest/gtest.h>

#include "app/logic/tests/background_fixture.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using state::NetworkState;

using namespace std::chrono_literals;
using testing::LoopFixture;
using testing::PhaseFixture;

// Starts with one active security whose quote answers, so a cycle counts as online unless a test
// clears the quotes.
struct LoopTest : LoopFixture {
  void SetUp() override {
    LoopFixture::SetUp();
    add_active("AAPL", "AAPL");
    market->quotes["AAPL"] = testing::quote("AAPL", "190");
  }
  // Ends the wait in progress by its timer and waits for the next one to begin.
  void run_out_wait() {
    // The count is taken before the clock moves; read afterwards, it could already include the new
    // wait, and the check would then ask for one too many. At least one wait must have begun
    // before this is called.
    const size_t begun = wait_lengths().size();
    clock->advance(wait_lengths().back());
    ASSERT_TRUE(wait_for_waits(begun + 1));
  }
};

// Intervals below five seconds are raised to five: 0, 1 and 5 all wait 5 seconds, and 6 waits 6.
TEST_F(LoopTest, WaitsTheIntervalWithAFiveSecondFloor) {
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  ASSERT_EQ(phases->cycles().size(), 1u) << "the first cycle runs at once";
  EXPECT_TRUE(phases->cycles()[0].first);
  EXPECT_EQ(wait_lengths()[0], 300s) << "the default interval";

  struct Case {
    uint64_t interval;
    std::chrono::seconds wait;
  };
  for (const Case c : {Case{0, 5s}, Case{1, 5s}, Case{5, 5s}, Case{6, 6s}}) {
    SCOPED_TRACE(c.interval);
    // A new interval is read by the next wait, not the one in progress.
    inputs.sync_interval_secs->store(c.interval);
    // Ends the wait that still has the old length; the cycle after it begins the wait that is
    // checked.
    run_out_wait();
    const size_t n = wait_lengths().size();
    EXPECT_EQ(wait_lengths().back(), c.wait);
    // Stops one nanosecond short to show that the loop still sleeps, then the last nanosecond has
    // to start the next cycle.
    clock->advance(c.wait - 1ns);
    EXPECT_EQ(clock->sleepers(), 1u) << "the wait is not over a nanosecond early";
    clock->advance(1ns);
    ASSERT_TRUE(wait_for_waits(n + 1));
  }
  EXPECT_FALSE(phases->cycles()[1].first);
}

// Offline a cycle asks one question (is the network back?) instead of failing per
// security, and the waits between the questions grow up to the interval.
TEST_F(LoopTest, OfflineEachCycleOnlyProbesAndTheWaitsGrowUntilTheNetworkIsBack) {
  add_active("MSFT", "MSFT");
  // Every quote now fails as a timed-out request, which the loop takes as being offline.
  market->quotes.clear();
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  EXPECT_EQ(handle.network_state.borrow(), NetworkState::Offline);
  EXPECT_EQ(wait_lengths().back(), 30s);
  const size_t full_cycles = phases->cycles().size();
  // The first wait was 30 seconds and each further probe doubles it: 60, 120, 240. The next would
  // be 480, but is held at the interval of 300.
  for (const auto wait : {60s, 120s, 240s, 300s, 300s}) {
    SCOPED_TRACE(wait.count());
    const size_t asked = market->quote_log().size();
    run_out_wait();
    const auto calls = market->quote_log();
    ASSERT_EQ(calls.size(), asked + 1) << "one probe a cycle";
    // The probe asks for the benchmark ticker alone, not for either of the two active securities.
    EXPECT_EQ(calls.back().tickers, std::vector<std::string>{"SPY"});
    EXPECT_TRUE(calls.back().force) << "never answered from the cache";
    EXPECT_EQ(wait_lengths().back(), wait);
  }
  EXPECT_EQ(phases->cycles().size(), full_cycles) << "no later phase ran while offline";

  // The probe needs SPY to answer before a full cycle runs; the other two let that cycle's own
  // quotes succeed.
  market->quotes["SPY"] = testing::quote("SPY", "500");
  market->quotes["AAPL"] = testing::quote("AAPL", "190");
  market->quotes["MSFT"] = testing::quote("MSFT", "400");
  run_out_wait();
  EXPECT_EQ(handle.network_state.borrow(), NetworkState::Online);
  EXPECT_EQ(phases->cycles().size(), full_cycles + 1) << "the whole cycle runs again";
  EXPECT_EQ(wait_lengths().back(), 300s);
  // With no offline cycle counted the wait is the plain interval. With one, the 30 seconds are cut
  // to what the interval allows, here the floor of 5.
  EXPECT_EQ(offline_wait_length(600, 0), 600s);
  EXPECT_EQ(offline_wait_length(0, 1), 5s) << "never past the interval's wait";
}

TEST_F(LoopTest, EachQueuedWakeEndsOneWaitAndTheFirstCycleTakesEveryPriceRequest) {
  // The gate holds the loop back so that all the requests below are queued before the first cycle
  // starts.
  inputs.start_gate = std::make_shared<StartGate>();
  auto handle = start_loop();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(handle.wake.try_send(Unit{}).ok());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(handle.price_refresh.try_send(Unit{}).ok());
  EXPECT_TRUE(phases->cycles().empty()) << "nothing runs before the gate opens";
  inputs.start_gate->signal();

  // One wait follows the first cycle, and each of the three wakes ends a wait and so leads to
  // another.
  ASSERT_TRUE(wait_for_waits(4));
  const auto cycles = phases->cycles();
  ASSERT_EQ(cycles.size(), 4u) << "three waits ended by the three wakes, without the clock moving";
  // Both price requests are taken together by the first cycle; if it took only one, the second
  // cycle would show the flag too.
  EXPECT_TRUE(cycles[0].prices_requested);
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(cycles[i].prices_requested) << i;
  EXPECT_EQ(clock->now(), data::Clock::TimePoint{});

  // The fourth wait has nothing to end it but its time; the timers of the waits the wakes
  // ended fire with it and start nothing.
  clock->advance(300s);
  ASSERT_TRUE(wait_for_waits(5));
  clock->advance(1s);
  // Still five cycles: neither the expired timers nor the extra second started a sixth.
  EXPECT_EQ(phases->cycles().size(), 5u);
}

TEST_F(LoopTest, APriceRefreshSentDuringACycleCountsForTheNextAndEndsTheWait) {
  // The hook runs on the loop's thread and may do so before start_loop has returned, when there is
  // no handle yet.
  std::optional<BackgroundHandle> handle;
  std::mutex handle_mu;
  phases->during_cycle = [&](uint64_t cycle) {
    std::lock_guard lock(handle_mu);
    // Only the first cycle sends a request; sending one in each would keep the loop from ever
    // settling into a wait.
    if (cycle == 1) {
      EXPECT_TRUE(request_price_refresh(*handle));
    }
  };
  {
    // Holding the mutex across the start makes the hook block until the handle is stored.
    std::lock_guard lock(handle_mu);
    handle = start_loop();
  }
  ASSERT_TRUE(wait_for_waits(2));
  const auto cycles = phases->cycles();
  ASSERT_EQ(cycles.size(), 2u);
  EXPECT_FALSE(cycles[0].prices_requested) << "sent after the cycle took its requests";
  EXPECT_TRUE(cycles[1].prices_requested);
  // The clock never moved, so it was the request that ended the first wait.
  EXPECT_EQ(clock->now(), data::Clock::TimePoint{});
}

TEST_F(LoopTest, ExchangeRateRequestsForceTheNextRefreshWithoutEndingTheWait) {
  add_active("SAP", "SAP.DE", "stock", "EUR");
  // The direct pair answers, so a refresh makes exactly one bar request and the number of requests
  // counts the refreshes.
  market->set_bars(
      "EURUSD=X",
      {testing::price_bar(core::Instant(std::chrono::sys_days(std::chrono::year(2026) / 3 / 13)), "1.09")});
  log::Capture logs;
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  const size_t after_first = market->bar_calls.size();
  EXPECT_EQ(after_first, 1u);

  // Two requests are queued, yet the next cycle makes one refresh for them. They only force it:
  // GBP is used by no security and is not fetched.
  EXPECT_TRUE(request_fx_refresh(handle, core::Currency::EUR));
  EXPECT_TRUE(request_fx_refresh(handle, core::Currency::GBP));
  EXPECT_EQ(clock->sleepers(), 1u) << "still waiting";
  run_out_wait();
  EXPECT_EQ(logs.count("manual FX refresh requested"), 2u);
  EXPECT_EQ(market->bar_calls.size(), after_first + 1) << "forced within the hour";

  // Ten minutes after the start the hour is still not over, and the requests were used up by the
  // cycle before.
  run_out_wait();
  EXPECT_EQ(market->bar_calls.size(), after_first + 1) << "not forced again";

  // The loop is waiting and takes nothing from the channel, so four requests fill it and the fifth
  // is refused at once instead of blocking.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(request_fx_refresh(handle, core::Currency::USD));
  EXPECT_FALSE(request_fx_refresh(handle, core::Currency::USD)) << "at most four wait";
}

// With the flag off the loop still begins its waits, which is what lets the test follow it, but a
// cycle does no work.
TEST_F(LoopTest, AFalseRunFlagWakesEveryIntervalAndDoesNothingElse) {
  inputs.run = false;
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  run_out_wait();
  run_out_wait();
  EXPECT_TRUE(phases->cycles().empty());
  EXPECT_TRUE(market->quote_log().empty());
  EXPECT_TRUE(handle.activity->snapshot().empty());
  EXPECT_FALSE(handle.sync_running.borrow());
}

TEST_F(LoopTest, AFailedListingEndsEachCycleWithAFailedLine) {
  // The listing needs this table, so without it each cycle fails before any quote is asked for.
  exec("DROP TABLE tag_memberships");
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  run_out_wait();
  const auto lines = activity_lines(handle);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines)
    EXPECT_TRUE(line.starts_with("failed: Failed to list active securities: ")) << line;
  // A cycle that ends early must lower the running flag too.
  EXPECT_FALSE(handle.sync_running.borrow());
  EXPECT_TRUE(phases->cycles().empty());
  EXPECT_TRUE(market->quote_log().empty());
}

// OLD is neither pinned nor held, so its price is an orphan. The benchmark's row is in the same
// position and is kept only because of the setting.
TEST_F(LoopTest, PrunesOrphansOnEveryTenthCycleKeepingTheBenchmarkHistory) {
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('OLD', 'OLD', 'Old', "
      "'stock', "
      "'USD')");
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('__benchmark_SPY__', "
      "'SPY', "
      "'SPY', 'etf', 'USD')");
  for (const char* id : {"OLD", "__benchmark_SPY__"})
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES (?, "
        "'2026-03-13T00:00:00+00:00', '1', '1', '1', '1', 0, 'yahoo')",
        {id});
  // Written with spaces and in lower case to show that the setting is trimmed and upper-cased
  // before it is matched with the stored row.
  inputs.benchmark_ticker->value = " spy ";
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  // The first cycle ran at the start, so eight more make nine, one short of the prune.
  for (int cycle = 2; cycle <= 9; ++cycle) run_out_wait();
  EXPECT_EQ(lines("SELECT security_id FROM prices ORDER BY security_id"),
            (std::vector<std::string>{"OLD", "__benchmark_SPY__"}));

  run_out_wait();  // the tenth
  EXPECT_EQ(lines("SELECT security_id FROM prices"), (std::vector<std::string>{"__benchmark_SPY__"}));
  // Counts the prune lines so far and checks the wording of each: one price removed and nothing
  // else.
  auto pruned = [&] {
    size_t n = 0;
    for (const auto& line : activity_lines(handle)) {
      if (line.starts_with("Pruned orphans")) {
        EXPECT_EQ(line, "Pruned orphans: 1 prices, 0 quotes, 0 intraday, 0 audit");
        ++n;
      }
    }
    return n;
  };
  EXPECT_EQ(pruned(), 1u);
  // The twentieth cycle prunes again but finds nothing left to remove.
  for (int cycle = 11; cycle <= 20; ++cycle) run_out_wait();
  EXPECT_EQ(pruned(), 1u) << "a prune that removes nothing writes no line";
}

// ---------------------------------------------------------------- listing and hydration

TEST_F(PhaseFixture, TheQuoteListLeavesOutWhatCannotBeQuoted) {
  struct Case {
    const char* id;
    std::optional<std::string> ticker;
    const char* type;
    bool quoted;
  };
  const Case cases[] = {
      {"AAPL", "AAPL", "stock", true},
      {"NOTICKER", std::nullopt, "stock", false},
      {"CASHEUR", "CUR:EUR", "stock", false},
      {"acct-1:VALUE", "ACCT1", "stock", false},
      {":VALUE", "SHORT", "stock", false},
      {"WEIRD", "WEIRD", "other", false},
      {"VTI", "vti", "etf", true},
  };
  for (const Case& c : cases) add_active(c.id, c.ticker, c.type, "USD");
  // Not pinned and held nowhere. Its currency is GBP, so the check on currencies below would show
  // if it slipped in.
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('IDLE', 'IDLE', 'Idle', "
      "'stock', 'GBP')");

  Cycle cycle;
  ASSERT_TRUE(list_securities_for_cycle(loop(), cycle));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A missing ticker counts as not listed; the check on it comes first because there would be
    // nothing to look up.
    const bool listed = c.ticker && cycle.quote_ticker_map.count(*c.ticker);
    EXPECT_EQ(listed, c.quoted);
    EXPECT_TRUE(cycle.active_ids.count(c.id));
  }
  // The quote map keeps the ticker as stored and leads to the security's id, whereas the currency
  // map uses the upper-cased ticker.
  EXPECT_EQ(cycle.quote_ticker_map.at("vti"), "VTI");
  EXPECT_EQ(cycle.ticker_currency.count("VTI"), 1u) << "keyed upper-case";
  EXPECT_EQ(cycle.ticker_currency.count("IDLE"), 0u) << "inactive securities are not listed";
  EXPECT_EQ(cycle.currencies, (std::set<core::Currency>{core::Currency::USD}));
}

// The stored value -1 is a valid time one second before the epoch and is kept. The largest 64-bit
// number of seconds does not fit an instant, so C is left out rather than wrapped round to a wrong
// time.
TEST_F(PhaseFixture, HydrationTurnsStoredSecondsIntoInstantsAndDropsTheUnrepresentable) {
  for (const char* id : {"A", "B", "C"}) add_active(id, id);
  exec(
      "INSERT INTO quotes_live (security_id, ts, last, day_change, source, last_fetched_at) VALUES "
      "('A', '', '1', '0', 'yahoo', -1), ('B', '', '1', '0', 'yahoo', 1773673200), "
      "('C', '', '1', '0', 'yahoo', 9223372036854775807)");
  hydrate_last_bars_fetch(loop());
  const auto& map = loop().last_bars_fetch.value;
  // Two of three rows remain; an entry that cannot be converted does not stop the others from
  // loading.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(core::format_rfc3339_offset(map.at("A")), "1969-12-31T23:59:59+00:00");
  EXPECT_EQ(core::format_rfc3339_offset(map.at("B")), "2026-03-16T15:00:00+00:00");
}

}  // namespace
}  // namespace vek::app::background
