// One whole cycle of the background loop through the real market-data client, against a
// scripted server on loopback, into a migrated temporary database.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/logic/tests/background_fixture.h"
#include "data/net/host_budget.h"
#include "data/repo/settings.h"
#include "data/tests/fake_http_server.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using state::NetworkState;

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;
using testing::LoopFixture;

// Turns a body into a JSON answer for the scripted server. chart and search below build the
// bodies, and the handler in the full-cycle test picks one by path and symbol.
FakeAnswer json(std::string body) {
  FakeAnswer a = data::testing::answer_text(std::move(body));
  a.content_type = "application/json";
  return a;
}

// Two daily bars, 2026-03-12 and 2026-03-13 at 13:30 UTC.
std::string chart(const std::string& currency, const std::string& exchange, const std::string& first,
                  const std::string& last) {
  // Open, high, low and close share the same two numbers, so the expected price does not depend on
  // which of them is read. The prices are pasted in as text and must be valid JSON numbers;
  // "190.5" arrives as written.
  return R"({"chart":{"result":[{"meta":{"currency":")" + currency + R"(","exchangeName":")" + exchange +
         R"(","previousClose":)" + first + R"(},"timestamp":[1773322200,1773408600],)" +
         R"("indicators":{"quote":[{"open":[)" + first + "," + last + R"(],"high":[)" + first + "," + last +
         R"(],"low":[)" + first + "," + last + R"(],"close":[)" + first + "," + last +
         R"(],"volume":[1000,2000]}]}}],"error":null}})";
}

// The short name is a plain "x" while the long name is the real one, so a stored "Apple Inc."
// shows that the long name was used.
std::string search(const std::string& symbol, const std::string& type, const std::string& longname) {
  return R"({"explains":[],"count":1,"quotes":[{"exchange":"NMS","shortname":"x","quoteType":")" + type +
         R"(","symbol":")" + symbol + R"(","index":"quotes","score":1,"typeDisp":"Equity","longname":")" +
         longname + R"(","isYahooFinance":true}],"news":[]})";
}

// Follows two holdings through quotes, exchange rates and name lookup. SAP is priced in EUR, which
// makes the cycle ask for EURUSD=X as well; USD needs no rate and gets no row.
TEST_F(LoopFixture, OneFullCycleThroughTheMarketDataClientWritesTheExpectedState) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest& r) {
    const std::string chart_base = "/v8/finance/chart/";
    if (r.path == chart_base + "AAPL") return json(chart("USD", "NMS", "188", "190.5"));
    if (r.path == chart_base + "SAP.DE") return json(chart("EUR", "GER", "180", "181"));
    if (r.path == chart_base + "EURUSD=X") return json(chart("USD", "CCY", "1.08", "1.09"));
    if (r.path == "/v1/finance/search") {
      const auto q = r.params.find("q");
      const std::string query = q == r.params.end() ? "" : q->second;
      if (query == "AAPL") return json(search("AAPL", "EQUITY", "Apple Inc."));
      if (query == "SAP.DE") return json(search("SAP.DE", "EQUITY", "SAP SE"));
    }
    // Anything not scripted gets a 404 with an error body in the chart format, so an unexpected
    // request shows up as missing data and not as a plausible price.
    FakeAnswer missing =
        json(R"({"chart":{"result":null,"error":{"code":"Not Found","description":"none"}}})");
    missing.status = 404;
    return missing;
  });
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(server.port());
  // High limits here and on the client keep request throttling from stretching the test.
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
  data::yahoo::YahooClientConfig config;
  config.requests_per_second = 1000;
  auto client = data::yahoo::YahooClient::create(config, env);
  ASSERT_TRUE(client.ok());
  // Replaces the fixture's fake market with the real client, so requests and parsing are part of
  // the test. This has to happen before the loop is started with these inputs.
  inputs.market = yahoo_market_data(*client);
  inputs.net = env;

  add_active("AAPL", "AAPL", "stock", "USD", "AAPL");
  // The id SAP differs from the ticker SAP.DE, so the rows checked below also prove that answers
  // are mapped back from ticker to id.
  add_active("SAP", "SAP.DE", "stock", "EUR", "SAP.DE");
  auto handle = start_loop();
  // The loop reaches its first wait when the cycle is done. Reading the database earlier would
  // race with its writes.
  ASSERT_TRUE(wait_for_waits(1));

  EXPECT_EQ(lines("SELECT id, name, security_type, currency, region FROM securities ORDER BY id"),
            (std::vector<std::string>{"AAPL|Apple Inc.|stock|USD|United States",
                                      "SAP|SAP SE|stock|EUR|International"}));
  // The last price is the later of the two closes: 190.5 and not 188, 181 and not 180.
  EXPECT_EQ(lines("SELECT security_id, last, source FROM quotes_live ORDER BY security_id"),
            (std::vector<std::string>{"AAPL|190.5|yahoo", "SAP|181|yahoo"}));
  // The date is the day of the bar, while fetched_at is the test clock's time. Two days of one
  // currency make the "2 exchange rate(s) for 1 currency(ies)" in the activity below.
  EXPECT_EQ(lines("SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates ORDER BY date"),
            (std::vector<std::string>{"EUR|2026-03-12|1.08|2026-03-16T15:00:00+00:00",
                                      "EUR|2026-03-13|1.09|2026-03-16T15:00:00+00:00"}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"sync|Refreshed 2 holdings|sync"}));
  EXPECT_EQ(*data::repo::get_setting(*repo, "sync.last_yahoo_at"), "2026-03-16T15:00:00+00:00");
  EXPECT_EQ(activity_lines(handle),
            (std::vector<std::string>{"Refreshed 2 exchange rate(s) for 1 currency(ies)",
                                      "Refreshed 2 holdings", "Resolved display names for 2 securities"}))
      << "the one-off repairs run once the service has answered";
  EXPECT_EQ(handle.network_state.borrow(), NetworkState::Online);
  EXPECT_EQ(handle.last_quote_refresh.borrow(),
            std::chrono::time_point_cast<std::chrono::nanoseconds>(testing::monday_1500_utc()));
  // Once the cycle is over, no progress flag may stay set and no ticker may stay in flight, or the
  // refresh would seem to be still running.
  EXPECT_FALSE(handle.sync_running.borrow());
  EXPECT_FALSE(handle.fx_refreshing.borrow());
  EXPECT_TRUE(handle.quotes_in_flight->value.empty());
}

// The price source is still the fixture's fake, so only the client built from inputs.net is
// affected. The cycle must go on without it and reach its wait.
TEST_F(LoopFixture, AProfileClientThatCannotBeBuiltOnlyTurnsTheSectorProfilesOff) {
  // Overrides one phase to count its runs and inherits the others. The counter is atomic because
  // the loop may run the phase on a different thread from the one that reads it.
  struct Profiles final : CyclePhases {
    std::atomic<int> runs{0};
    void refresh_sector_profiles(LoopState&, Cycle&) override { ++runs; }
  };
  // The test keeps its own shared pointer, so the count can still be read after the phases are
  // handed to the loop.
  auto profiles = std::make_shared<Profiles>();
  inputs.phases = profiles;
  add_active("AAPL", "AAPL");
  market->quotes["AAPL"] = testing::quote("AAPL", "190");
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(1);
  // With no host allowed, the profile client cannot be built, and that is the failure this test
  // needs.
  env.allowlist.hosts.clear();
  inputs.net = env;
  log::Capture logs;
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));
  EXPECT_EQ(logs.count("sector profile client unavailable; skipping refresh"), 1u);
  // Zero runs shows that the phase is left out altogether and not called without a client.
  EXPECT_EQ(profiles->runs.load(), 0);
}

}  // namespace
}  // namespace vek::app::background
