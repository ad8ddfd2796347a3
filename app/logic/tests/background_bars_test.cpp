// The price-bar refresh: which securities are asked and for which window, what is stored,
// the hour and half-day rules, the chart republish queue and the summary lines.

#include <gtest/gtest.h>

#include "app/logic/services/background/price_bars.h"
#include "app/logic/tests/background_fixture.h"
#include "data/repo/prices.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::PhaseFixture;
using testing::secs;
using testing::utc;

// Drives refresh_price_bars, republish_charts and price_bar_summary against a fake market, a real
// repository and a clock that the test moves. The helpers seed what decides whether a security is
// asked: its entry in the cycle's ticker map, its newest stored bar and its last fetch stamp. The
// stamps live in the loop state and outlast a cycle, while the counters belong to one Cycle.
// Results are read from the recorded bar calls, the counters and the rows in prices.
struct PriceBars : PhaseFixture {
  core::Instant now() const { return wall_now(*bg->state); }

  // A quoted security: its row, and its ticker in the cycle's map.
  void quoted(Cycle& cycle, const std::string& id, const std::string& ticker) {
    add_active(id, ticker);
    // The map runs from ticker to id, so a second security with the same ticker would replace the
    // first.
    cycle.quote_ticker_map[ticker] = id;
  }
  // Goes through the repository rather than raw SQL, so the row has the form the refresh itself
  // reads and writes. A failed ASSERT here only leaves this helper; the calling test carries on.
  void store(const std::string& id, core::Instant ts, const char* close) {
    core::PriceBar b = testing::price_bar(ts, close);
    b.security_id = core::SecurityId(id);
    ASSERT_TRUE(data::repo::store_bars(*repo, {&b, 1}).ok());
  }
  // Copies the stamp out under the map's lock. An empty result means the security has no stamp,
  // which is different from an old one.
  std::optional<core::Instant> stamp(const std::string& id) {
    auto& m = loop().last_bars_fetch;
    std::lock_guard lock(m.mu);
    auto it = m.value.find(id);
    return it == m.value.end() ? std::nullopt : std::optional(it->second);
  }
  // Plants or overwrites a stamp, so a test can place the last fetch at any moment, even in the
  // future.
  void set_stamp(const std::string& id, core::Instant at) {
    std::lock_guard lock(loop().last_bars_fetch.mu);
    loop().last_bars_fetch.value[id] = at;
  }
  // Gives one "ts|close" string per stored bar, oldest first, so a single comparison covers dates,
  // prices and the absence of extra rows.
  std::vector<std::string> closes(const std::string& id) {
    return lines("SELECT ts, close FROM prices WHERE security_id = ? ORDER BY ts", {id});
  }
};

// Two separate rules decide. A newest bar younger than 12 hours means no request, and a manual
// refresh does not change that. A fetch less than an hour ago also means no request, but a manual
// refresh overrides it.
TEST_F(PriceBars, WhenASecurityIsAskedAndForWhichWindow) {
  const core::Instant t = now();  // Monday 2026-03-16 15:00 UTC
  struct Case {
    const char* what;
    std::optional<std::chrono::minutes> newest_age;   // none: no stored bar
    std::optional<std::chrono::minutes> fetched_ago;  // none: never fetched this run
    bool prices_requested;
    std::optional<core::Instant> asked_from;  // none: nothing asked
    bool skipped;
    // A skip because the stored bar is fresh still sets the stamp to now. A skip because of the
    // cooldown leaves the old stamp, so the hour is not extended by being checked.
    bool stamped_now;
  };
  // Both limits are tested at their edges: 11 h 59 min is fresh and 12 h is not; 59 min is still
  // cooling down and 60 min is not. An age of -2min puts the stamp at t + 2 min, and such a stamp
  // must not block the request, or a clock set back would hold up refreshes.
  const Case cases[] = {
      {"no stored bars: the last 365 days", {}, {}, false, t - 365 * 24h, false, true},
      {"newest bar 11 h 59 min old", 11h + 59min, {}, false, {}, true, true},
      {"newest bar 11 h 59 min old, even on a manual refresh", 11h + 59min, {}, true, {}, true, true},
      {"newest bar 12 h old: from that bar", 12h, {}, false, t - 12h, false, true},
      {"fetched 59 min ago: cooling down", 3 * 24h, 59min, false, {}, true, false},
      {"fetched 59 min ago, manual refresh", 3 * 24h, 59min, true, t - 3 * 24h, false, true},
      {"fetched an hour ago", 3 * 24h, 60min, false, t - 3 * 24h, false, true},
      {"a fetch stamp in the future", 3 * 24h, -2min, false, t - 3 * 24h, false, true},
  };
  // Each case gets its own id and ticker (S1/T1, S2/T2 and so on), because bars and stamps from
  // earlier cases stay in the shared fixture.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = "S" + std::to_string(++n);
    const std::string ticker = "T" + std::to_string(n);
    Cycle cycle;
    cycle.prices_requested = c.prices_requested;
    quoted(cycle, id, ticker);
    if (c.newest_age) store(id, t - *c.newest_age, "10");
    if (c.fetched_ago) set_stamp(id, t - *c.fetched_ago);
    // Taken after the planted stamp, so a case that must not stamp is compared with that value, or
    // with none.
    const auto before = stamp(id);
    // The fake needs an answer for the ticker: a fetch error would leave no stamp and spoil the
    // last check.
    market->set_bars(ticker, {testing::price_bar(t - 1h, "11")});
    market->bar_calls.clear();

    refresh_price_bars(loop(), cycle);

    if (c.asked_from) {
      // ASSERT guards the indexing below; when it fails it ends the whole test, so the remaining
      // cases do not run.
      ASSERT_EQ(market->bar_calls.size(), 1u);
      EXPECT_EQ(market->bar_calls[0].symbol, ticker);
      EXPECT_EQ(market->bar_calls[0].start, secs(*c.asked_from));
      EXPECT_EQ(market->bar_calls[0].end, secs(t));
      EXPECT_EQ(cycle.bars_refreshed, 1u);
    } else {
      EXPECT_TRUE(market->bar_calls.empty());
    }
    EXPECT_EQ(cycle.bars_skipped, c.skipped ? 1u : 0u);
    EXPECT_EQ(stamp(id), c.stamped_now ? std::optional(t) : before);
  }
}

// A quit while the refresh walks the securities ends it after the one being fetched, so the
// runtime's shutdown does not wait out one request per held security.
TEST_F(PriceBars, AStoppingRuntimeEndsTheRefreshAfterTheSecurityInHand) {
  Cycle cycle;
  for (const char* t : {"AAA", "BBB", "CCC"}) {
    quoted(cycle, t, t);
    market->set_bars(t, {testing::price_bar(now() - 1h, "10")});
  }
  bool stopped = false;
  // Answers false until the first bar request is recorded and true from then on. The refresh
  // therefore gets through AAA and must stop before BBB.
  loop().stopping = [&] {
    stopped = stopped || !market->bar_calls.empty();
    return stopped;
  };
  refresh_price_bars(loop(), cycle);
  ASSERT_EQ(market->bar_calls.size(), 1u);
  EXPECT_EQ(market->bar_calls[0].symbol, "AAA");
  EXPECT_EQ(cycle.bars_refreshed, 1u);
  // The lambda refers to locals of this test, and the loop state outlives them, so it is removed
  // before they go.
  loop().stopping = nullptr;
}

// The newest stored bar, Friday 20:00, is 67 hours old on Monday at 15:00, so the security is
// asked. The answer holds three days: the 12th lies before the newest stored day, so its 99 is
// dropped and 10 stays; the 13th goes from 11 to 12; the 16th is added.
TEST_F(PriceBars, TheNewestStoredDayIsRewrittenAndEarlierDaysAreDropped) {
  Cycle cycle;
  quoted(cycle, "AAPL", "AAPL");
  store("AAPL", utc(2026, 3, 12, 20h), "10");
  store("AAPL", utc(2026, 3, 13, 20h), "11");
  market->set_bars("AAPL", {testing::price_bar(utc(2026, 3, 12, 20h), "99"),
                            testing::price_bar(utc(2026, 3, 13, 20h), "12"),
                            testing::price_bar(utc(2026, 3, 16, 14h), "13")});
  log::Capture logs;
  refresh_price_bars(loop(), cycle);
  EXPECT_EQ(closes("AAPL"),
            (std::vector<std::string>{"2026-03-12T20:00:00+00:00|10", "2026-03-13T20:00:00+00:00|12",
                                      "2026-03-16T14:00:00+00:00|13"}));
  // The line counts the bars that were written, 2, not the 3 that were answered.
  EXPECT_EQ(activity(), (std::vector<std::string>{"Fetched 2 price bars for AAPL"}));
  EXPECT_EQ(bg->handle.activity->snapshot().back().kind, activity::ActivityKind::Fetch);
  EXPECT_EQ(logs.count("refreshed price bars"), 1u);
  EXPECT_EQ(cycle.bars_refreshed, 1u);
}

// Three outcomes side by side: AAPL's fetch fails, MSFT is fetched but cannot be stored, and EMPTY
// is fetched with no bars. The first two count as failed, and EMPTY counts as neither failed nor
// refreshed.
TEST_F(PriceBars, AFetchErrorIsRetriedNextCycleAStoreErrorAfterTheHour) {
  Cycle cycle;
  quoted(cycle, "AAPL", "AAPL");  // the fake has no chart for it
  quoted(cycle, "MSFT", "MSFT");
  quoted(cycle, "EMPTY", "EMPTY");
  market->set_bars("MSFT", {testing::price_bar(now() - 1h, "400")});
  market->set_bars("EMPTY", std::vector<core::PriceBar>{});
  // Makes each insert into prices fail, so MSFT's error comes from storing and not from fetching.
  // EMPTY has no rows to insert and never meets the trigger.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON prices BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  log::Capture logs;

  refresh_price_bars(loop(), cycle);
  EXPECT_EQ(cycle.bars_failed, 2u);
  EXPECT_EQ(cycle.bars_refreshed, 0u);
  EXPECT_EQ(logs.count("failed to refresh price bars"), 1u);
  EXPECT_EQ(logs.count("failed to store price bars"), 1u);
  EXPECT_EQ(stamp("AAPL"), std::nullopt);
  EXPECT_EQ(stamp("MSFT"), now());
  EXPECT_EQ(stamp("EMPTY"), now()) << "an empty answer counts as a fetch";

  // Five minutes is well inside the hour, so the stamped MSFT and EMPTY are skipped, while AAPL,
  // left without a stamp, is asked again.
  clock->advance(5min);
  market->bar_calls.clear();
  refresh_price_bars(loop(), cycle);
  ASSERT_EQ(market->bar_calls.size(), 1u);
  EXPECT_EQ(market->bar_calls[0].symbol, "AAPL");
  EXPECT_EQ(cycle.bars_skipped, 2u);
}

// No stamp may be left behind: it would start the cooldown without a fetch and delay the first
// cycle back online.
TEST_F(PriceBars, AnOfflineCycleAsksNothing) {
  Cycle cycle;
  quoted(cycle, "AAPL", "AAPL");
  cycle.offline = true;
  refresh_price_bars(loop(), cycle);
  EXPECT_TRUE(market->bar_calls.empty());
  EXPECT_EQ(stamp("AAPL"), std::nullopt);
}

// The queue has room for one request. A takes the place, B is refused and logged, and C is not
// tried. A refusal does not touch the refresh itself, so all three still count as refreshed.
TEST_F(PriceBars, RefreshedSecuritiesAreRepublishedUntilTheQueueRefuses) {
  loop().chart_republish = std::make_shared<services::HistoryQueue>(1);
  Cycle cycle;
  for (const char* t : {"A", "B", "C"}) {
    quoted(cycle, std::string("ID-") + t, t);
    market->set_bars(t, {testing::price_bar(now() - 1h, "5")});
  }
  log::Capture logs;
  refresh_price_bars(loop(), cycle);
  EXPECT_EQ(cycle.bars_refreshed, 3u);

  auto sent = loop().chart_republish->take_waiting_or_idle();
  ASSERT_EQ(sent.size(), 1u);
  const services::HistoryRequest& r = sent[0];
  EXPECT_EQ(r.security_id, "ID-A");
  EXPECT_EQ(r.ticker, "A");
  EXPECT_EQ(r.generation, nullptr);
  EXPECT_EQ(r.generation_at_enqueue, 0u);
  // The republished window is the last seven days, although the fetch for a security without bars
  // went back 365.
  EXPECT_EQ(r.from, now() - 7 * 24h);
  EXPECT_EQ(r.to, now());
  EXPECT_EQ(r.history_start_hint, std::nullopt);
  EXPECT_FALSE(r.is_refresh);
  EXPECT_EQ(r.mode, services::kModeOrdinary);

  size_t debug_lines = 0;
  for (const auto& rec : logs.records()) {
    if (rec.message != "chart republish queue full; open charts pick this up on next resolve") continue;
    ++debug_lines;
    EXPECT_EQ(rec.level, log::Level::Debug);
    EXPECT_EQ(rec.fields, (std::vector<std::pair<std::string, std::string>>{{"error", "full"}}));
  }
  EXPECT_EQ(debug_lines, 1u) << "the third pair is not tried";

  // The queue was emptied above, so this refusal comes from its being closed. It is logged under
  // the same text, which brings the count from one to two.
  loop().chart_republish->close();
  republish_charts(loop(), {{"ID-A", "A"}});
  EXPECT_EQ(logs.count("chart republish queue full"), 2u);
}

// The total is the size of the ticker map, here 5, and not the sum of the counters. The refreshed
// line appears when something was refreshed, or when a manual refresh neither refreshed nor
// skipped anything. The failure line comes first and is left out when offline.
TEST_F(PriceBars, SummaryLines) {
  struct Case {
    uint64_t refreshed, skipped, failed;
    bool requested, offline;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {3,
       0,
       1,
       false,
       false,
       {"failed: Could not update price history for 1 security(ies)", "Refreshed bars for 3/5 securities"}},
      {0, 0, 0, true, false, {"Refreshed bars for 0/5 securities"}},
      {0, 2, 0, true, false, {}},
      {0, 0, 0, false, false, {}},
      {0, 0, 0, true, true, {"Refreshed bars for 0/5 securities"}},
      {0, 0, 2, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.refreshed << "/" << c.skipped << "/" << c.failed << " requested "
                                      << c.requested << " offline " << c.offline);
    // Activity lines pile up across the cases, so only those added after this point are compared.
    const size_t before = activity().size();
    Cycle cycle;
    for (const char* t : {"A", "B", "C", "D", "E"}) cycle.quote_ticker_map[t] = t;
    cycle.bars_refreshed = c.refreshed;
    cycle.bars_skipped = c.skipped;
    cycle.bars_failed = c.failed;
    cycle.prices_requested = c.requested;
    cycle.offline = c.offline;
    price_bar_summary(loop(), cycle);
    const auto all = activity();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.lines);
  }
}

}  // namespace
}  // namespace vek::app::background
