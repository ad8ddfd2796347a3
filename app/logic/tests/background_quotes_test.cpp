// The quote refresh: the market clock, the after-hours filter, the network state, what is
// stored and corrected, and the activity lines, audit row and setting it leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "app/logic/services/background/quote_refresh.h"
#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/startup_fakes.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using state::NetworkState;

using namespace std::chrono_literals;
using testing::PhaseFixture;
using testing::utc;

// Checks the quote refresh from its small decisions up to whole runs. The market clock, the
// network verdict and the list of unpriced tickers are called directly with tables of cases. The
// fixture tests then add securities and fake quotes, build a cycle, set its flags and call
// refresh_quotes. Its effects are read from the database, from the calls the fake market recorded
// and from the handle that publishes the network state and refresh time. The connectivity probe is
// driven separately, without a cycle.
TEST(MarketClock, FollowsTheEasternSessionWhateverTheMachinesZone) {
  struct Case {
    const char* what;
    core::Instant now;
    bool open;
    core::Instant last_close;
  };
  // New York is four hours behind UTC in summer and five in winter, so a 16:00 close is 20:00 or
  // 21:00 UTC. The open counts as open, while the close counts as closed and is at once the last
  // close. Good Friday 2026 is 3 April, so the Monday after looks back to Thursday the 2nd. The
  // day after Thanksgiving closes at 13:00 EST, 18:00 UTC; a minute before that, the last close is
  // still Wednesday's.
  const Case cases[] = {
      {"Saturday 10:00 EDT", utc(2026, 3, 14, 14h), false, utc(2026, 3, 13, 20h)},
      {"Saturday 10:00 EST", utc(2026, 1, 10, 15h), false, utc(2026, 1, 9, 21h)},
      {"Monday 09:00 EDT, before the open", utc(2026, 3, 16, 13h), false, utc(2026, 3, 13, 20h)},
      {"Monday 09:30 EDT, the open", utc(2026, 3, 16, 13h + 30min), true, utc(2026, 3, 13, 20h)},
      {"Monday 16:00 EDT, the close", utc(2026, 3, 16, 20h), false, utc(2026, 3, 16, 20h)},
      {"Monday after Good Friday, 09:00", utc(2026, 4, 6, 13h), false, utc(2026, 4, 2, 20h)},
      {"Day after Thanksgiving 12:59 EST", utc(2026, 11, 27, 17h + 59min), true, utc(2026, 11, 25, 21h)},
      {"Day after Thanksgiving 14:00 EST", utc(2026, 11, 27, 19h), false, utc(2026, 11, 27, 18h)},
  };
  app::testing::EnvGuard env;
  std::vector<std::vector<MarketClock>> runs;
  for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
    // Changing TZ is not enough for the C library's local time functions to be sure to notice,
    // hence the tzset that follows. Tokyo is on another calendar date for much of the New York
    // day, which would expose any use of local time.
    env.set("TZ", zone);
    ::tzset();
    std::vector<MarketClock> run;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      const MarketClock m = market_clock(c.now);
      EXPECT_EQ(m.open, c.open);
      EXPECT_EQ(core::format_rfc3339_offset(m.last_close), core::format_rfc3339_offset(c.last_close));
      run.push_back(m);
    }
    runs.push_back(run);
  }
  ::tzset();
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(NetworkVerdict, OnlineUnlessEveryTickerAskedFailedOnTheNetwork) {
  struct Case {
    uint64_t fetched, network_failed;
    bool single_is_online;
    std::optional<NetworkState> state;
  };
  // With nothing fetched there is no verdict at all. Two of two failed is offline, one of two is
  // online. For one of one the flag decides: online when a lone failure is excused, offline when
  // it is not.
  const Case cases[] = {
      {0, 0, true, std::nullopt},           {2, 2, true, NetworkState::Offline},
      {2, 1, true, NetworkState::Online},   {1, 1, true, NetworkState::Online},
      {1, 1, false, NetworkState::Offline}, {1, 0, false, NetworkState::Online},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fetched << "/" << c.network_failed << "/" << c.single_is_online);
    EXPECT_EQ(network_verdict(c.fetched, c.network_failed, c.single_is_online), c.state);
  }
}

TEST(UnpricedList, NamesTheFirstThreeAndCountsTheRest) {
  // The reason is the same for each ticker and must not show up in the text, which holds tickers
  // only. Up to three are named without a suffix; five give three names and +2 more.
  auto failures = [](std::initializer_list<const char*> tickers) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* t : tickers) out.emplace_back(t, "timed out");
    return out;
  };
  EXPECT_EQ(unpriced_list(failures({"A"})), "A");
  EXPECT_EQ(unpriced_list(failures({"A", "B", "C"})), "A, B, C");
  EXPECT_EQ(unpriced_list(failures({"A", "B", "C", "D"})), "A, B, C, +1 more");
  EXPECT_EQ(unpriced_list(failures({"A", "B", "C", "D", "E"})), "A, B, C, +2 more");
}

struct QuoteRefresh : PhaseFixture {
  // Lists what is in the database at the time of the call, so securities must be added before it
  // and the cycle's flags set after it. It checks with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  Cycle listed() {
    Cycle c;
    EXPECT_TRUE(list_securities_for_cycle(loop(), c));
    return c;
  }
  // The after-hours filter goes by last_fetched_at, in Unix seconds; the empty ts plays no part in
  // it.
  void stored_at(const std::string& id, int64_t unix_seconds) {
    exec(
        "INSERT INTO quotes_live (security_id, ts, last, day_change, source, last_fetched_at) VALUES (?, '', "
        "'1', '0', 'yahoo', ?)",
        {id, unix_seconds});
  }
};

TEST_F(QuoteRefresh, AfterHoursLeavesOutQuotesNewerThanTheLastCloseUnlessForcedOrAlwaysOpen) {
  // Saturday 2026-03-21 11:00 EDT; the last close was Friday 20:00 UTC.
  clock->advance(5 * 24h);
  const int64_t close =
      std::chrono::duration_cast<std::chrono::seconds>(utc(2026, 3, 20, 20h).time_since_epoch()).count();
  for (const char* t : {"NEWER", "EQUAL", "NONE"}) {
    add_active(t, t);
    market->quotes[t] = testing::quote(t, "10");
  }
  // One second past the close is current and left out. A quote stamped exactly at the close is
  // fetched again, as is a security with no stored quote.
  stored_at("NEWER", close + 1);
  stored_at("EQUAL", close);

  struct Case {
    bool first, requested, always_open;
    std::vector<std::string> fetched;
    bool force;
    bool skipped_line;
  };
  // A first cycle and a price request both lift the filter and force the fetch. An always-open
  // setting lifts the filter too, but without force.
  const Case cases[] = {
      {false, false, false, {"EQUAL", "NONE"}, false, true},
      {true, false, false, {"EQUAL", "NEWER", "NONE"}, true, false},
      {false, true, false, {"EQUAL", "NEWER", "NONE"}, true, false},
      {false, false, true, {"EQUAL", "NEWER", "NONE"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << c.requested << c.always_open);
    // NEWER goes back to one second past the close before each case, whatever an earlier fetch
    // stored. EQUAL is not reset; the one case that filters comes first, before any other has
    // fetched it.
    exec("UPDATE quotes_live SET last_fetched_at = ? WHERE security_id = 'NEWER'", {close + 1});
    market->quote_calls.clear();
    loop().always_open->store(c.always_open);
    Cycle cycle = listed();
    cycle.first_cycle = c.first;
    cycle.prices_requested = c.requested;
    // The activity lines pile up over the cases, so this is the index of the first line the coming
    // refresh writes. The check below needs the skipped line to come first, and needs the refresh
    // to write at least one line.
    const size_t lines_before = activity().size();
    refresh_quotes(loop(), cycle);
    ASSERT_EQ(market->quote_calls.size(), 1u);
    auto fetched = market->quote_calls[0].tickers;
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, c.fetched);
    EXPECT_EQ(market->quote_calls[0].force, c.force);
    const auto lines = activity();
    EXPECT_EQ(lines[lines_before] == "Skipped 1 ticker(s) (data current after-hours)", c.skipped_line);
  }
}

TEST_F(QuoteRefresh, EverythingLeftOutStillAuditsAnEmptySummary) {
  clock->advance(5 * 24h);
  add_active("AAPL", "AAPL");
  // The largest 32-bit value is a moment in January 2038, well after the last close, so the only
  // security is left out and the market is not called.
  stored_at("AAPL", std::numeric_limits<int32_t>::max());
  Cycle cycle = listed();
  refresh_quotes(loop(), cycle);
  EXPECT_TRUE(market->quote_calls.empty());
  EXPECT_EQ(activity(), (std::vector<std::string>{"Skipped 1 ticker(s) (data current after-hours)",
                                                  "Refreshed 0 holdings"}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"sync|Refreshed 0 holdings|sync"}));
}

TEST_F(QuoteRefresh, StoresQuotesCorrectsSecuritiesAndReportsFailures) {
  add_active("AAPL", "AAPL");
  add_active("SAP", "SAP.DE", "stock", "USD");
  add_active("VOD", "vod.l", "stock", "GBX");
  for (const char* t : {"A", "B", "C", "D", "E"}) add_active(t, t);
  market->quotes["AAPL"] = testing::quote("AAPL", "190.5");
  market->quotes["SAP.DE"] = testing::quote("SAP.DE", "180");
  market->quotes["vod.l"] = testing::quote("VOD.L", "72");  // answered under another spelling

  Cycle cycle = listed();
  cycle.first_cycle = true;
  // The corrections come from the quote answer; the fake has none, so add them through a
  // market that reports them.
  struct Reporting final : MarketData {
    std::shared_ptr<testing::FakeMarket> inner;
    // Passes the request on to the shared fake and adds regions and currencies to its answer. The
    // other methods only forward.
    QuoteBatch fetch_quotes(std::span<const std::string> t, bool force) override {
      QuoteBatch b = inner->fetch_quotes(t, force);
      b.regions = {{"SAP.DE", "International"}, {"AAPL", "United States"}};
      b.currencies = {{"SAP.DE", core::Currency::EUR}, {"aapl", core::Currency::USD}};
      return b;
    }
    Result<std::vector<core::PriceBar>, core::CoreError> fetch_bars(std::string_view s, std::string_view i,
                                                                    int64_t a, int64_t b) override {
      return inner->fetch_bars(s, i, a, b);
    }
    Result<std::vector<SymbolHit>, data::DataError> search_symbols(std::string_view q, size_t l) override {
      return inner->search_symbols(q, l);
    }
    std::optional<core::SecurityType> classify_security(std::string_view t) override {
      return inner->classify_security(t);
    }
    Result<ChartEvents, data::yahoo::YahooError> fetch_split_events(std::string_view t, int64_t a,
                                                                    int64_t b) override {
      return inner->fetch_split_events(t, a, b);
    }
  };
  auto reporting = std::make_shared<Reporting>();
  // The inner market is the fixture's own, so the quotes set above are still the ones served.
  reporting->inner = market;
  loop().market = reporting;
  // The row is changed after the listing, so the cycle still holds USD while the database says
  // CAD. The answer is USD, equal to the listed currency, so CAD must survive. SAP was listed as
  // USD and answered as EUR, so that one is written.
  exec("UPDATE securities SET currency = 'CAD' WHERE id = 'AAPL'");  // listed as USD this cycle

  refresh_quotes(loop(), cycle);

  // VOD has no row: its quote came back as VOD.L although vod.l was asked for. That is the one
  // quote reported as not saved.
  EXPECT_EQ(lines("SELECT security_id, last FROM quotes_live ORDER BY security_id"),
            (std::vector<std::string>{"AAPL|190.5", "SAP|180"}));
  EXPECT_EQ(lines("SELECT id, region, currency FROM securities WHERE id IN ('AAPL', 'SAP') ORDER BY id"),
            (std::vector<std::string>{"AAPL|United States|CAD", "SAP|International|EUR"}))
      << "a currency equal to the listed one is not written";
  // Eight tickers were asked for. Three came back with a price, and VOD counts among them although
  // it was not stored; A to E make up the five failures.
  EXPECT_EQ(activity(), (std::vector<std::string>{
                            "failed: Failed to save 1 quotes",
                            "failed: Could not price 5 ticker(s): A, B, C, +2 more",
                            "Refreshed 3 holdings (5 failed)",
                        }));
  EXPECT_EQ(audit(), (std::vector<std::string>{"sync|Refreshed 3 holdings (5 failed)|sync"}));
  EXPECT_EQ(*data::repo::get_setting(*repo, kLastYahooSetting), "2026-03-16T15:00:00+00:00");
  EXPECT_EQ(bg->handle.last_quote_refresh.borrow(),
            std::chrono::time_point_cast<std::chrono::nanoseconds>(testing::monday_1500_utc()));
  // No ticker may stay marked as in flight once the refresh has ended, whether it was priced or
  // not.
  EXPECT_TRUE(loop().quotes_in_flight->value.empty());
  // Five of eight failed, and a partial failure still counts as online.
  EXPECT_EQ(bg->handle.network_state.borrow(), NetworkState::Online);
}

TEST_F(QuoteRefresh, TheNetworkStateFollowsWhatWasAskedOfTheNetwork) {
  struct Case {
    std::vector<const char*> tickers;
    bool from_cache;
    NetworkState expected;
    bool offline;
  };
  // Neither ticker has a quote in the fake, so each fetch fails. The cases share one loop and
  // depend on their order: the first goes offline, the second comes back online, and the third
  // must keep that state.
  const Case cases[] = {
      {{"X1", "X2"}, false, NetworkState::Offline, true},
      {{"X1"}, false, NetworkState::Online, false},       // one ticker is never offline
      {{"X1", "X2"}, true, NetworkState::Online, false},  // from the cache: unchanged
  };
  for (const char* t : {"X1", "X2"}) add_active(t, t);
  loop().network = NetworkState::Online;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickers.size());
    market->quotes_from_cache = c.from_cache;
    // Filled by hand because both securities are active and a listing would bring in both, while
    // one case needs a single ticker.
    Cycle cycle;
    cycle.first_cycle = true;
    for (const char* t : c.tickers) {
      cycle.quote_list.push_back(t);
      cycle.quote_ticker_map[t] = t;
    }
    refresh_quotes(loop(), cycle);
    EXPECT_EQ(bg->handle.network_state.borrow(), c.expected);
    EXPECT_EQ(cycle.offline, c.offline);
  }
}

// A refresh that reached nobody stored nothing, so it makes no figure younger: no refresh
// time, one line saying why instead of a line naming unpriced tickers.
TEST_F(QuoteRefresh, ARefreshThatCouldNotReachTheServiceRecordsNoRefreshTime) {
  // None of the three has a quote, so the whole batch fails on the network.
  for (const char* t : {"X1", "X2", "X3"}) add_active(t, t);
  Cycle cycle = listed();
  cycle.first_cycle = true;
  log::Capture capture;
  refresh_quotes(loop(), cycle);
  EXPECT_TRUE(cycle.offline);
  EXPECT_EQ(bg->handle.network_state.borrow(), NetworkState::Offline);
  EXPECT_EQ(bg->handle.last_quote_refresh.borrow(), std::nullopt);
  EXPECT_EQ(*data::repo::get_setting(*repo, kLastYahooSetting), std::nullopt);
  // In the person's words; the service's error text goes to the log only.
  EXPECT_EQ(activity(),
            (std::vector<std::string>{"failed: Quotes not refreshed: the market-data service can't be "
                                      "reached; stored quotes kept"}));
  // One log record for the whole batch, not one for each of the three tickers.
  EXPECT_EQ(capture.count("request timed out"), 1u);
  EXPECT_TRUE(loop().quotes_in_flight->value.empty());
}

TEST_F(QuoteRefresh, TheProbeQuotesTheBenchmarkAndHasNoSingleTickerException) {
  // SPY has no quote yet, so one of one failed. A refresh would call that online; the probe calls
  // it offline.
  probe_connectivity(loop());
  ASSERT_EQ(market->quote_calls.size(), 1u);
  EXPECT_EQ(market->quote_calls[0].tickers, (std::vector<std::string>{"SPY"}));
  EXPECT_TRUE(market->quote_calls[0].force) << "a cached answer says nothing of the network";
  EXPECT_EQ(bg->handle.network_state.borrow(), NetworkState::Offline);
  EXPECT_FALSE(request_price_refresh(bg->handle)) << "refused while offline";
  // A refused request must leave nothing behind in either queue, or it would be acted on later.
  EXPECT_TRUE(bg->price_refresh->take_all().empty());
  EXPECT_TRUE(bg->wake->take_all().empty());
  EXPECT_TRUE(activity().empty());
  // The probe stores no quote and writes no activity line; only the network state changes.
  EXPECT_TRUE(lines("SELECT * FROM quotes_live").empty());

  market->quotes["SPY"] = testing::quote("SPY", "500");
  probe_connectivity(loop());
  EXPECT_EQ(bg->handle.network_state.borrow(), NetworkState::Online);
  // Once online again, an accepted request puts one entry in the refresh queue and one in the wake
  // queue.
  EXPECT_TRUE(request_price_refresh(bg->handle));
  EXPECT_EQ(bg->price_refresh->take_all().size(), 1u);
  EXPECT_EQ(bg->wake->take_all().size(), 1u);
}

}  // namespace
}  // namespace vek::app::background
