// The market-data client against a scripted server on loopback: construction, the chart
// request and its answer, and the day-change and exchange-rate values.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "data/net/host_budget.h"
#include "data/runtime.h"
#include "data/yahoo/bar_fetch.h"
#include "data/yahoo/chart_answer.h"
#include "data/yahoo/connector.h"
#include "data/yahoo/daily_bars.h"
#include "data/yahoo/day_change.h"
#include "data/yahoo/rate_limiter.h"
#include "fake_http_server.h"
#include "log/log.h"
#include "test_data_dir.h"
#include "yahoo_times.h"

namespace vek::data::yahoo {
namespace {

using core::dec;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using yahoo_testing::kDay;
using yahoo_testing::kJan6;
using namespace std::chrono_literals;

// Reads a file of the test data directory whole. A file that can't be opened gives an empty string
// and no failure here, so a wrong name shows up later as an answer that does not decode.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/yahoo/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The content type is JSON whatever the body is, so the plain-text 429 and the truncated body used
// below reach the client labelled as JSON too.
FakeAnswer json_answer(std::string body, int status = 200) {
  FakeAnswer a = testing::answer_text(std::move(body));
  a.status = status;
  a.content_type = "application/json";
  return a;
}

// A loopback environment whose budgets do not pace the tests.
net::NetEnvironment loopback(const FakeHttpServer& server) {
  // The port is the one this server listens on, so the server must be constructed first and
  // outlive the requests of a client built from this environment.
  net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
  return env;
}

// Returns null when the build is refused. The function returns a value, so it can't use the ASSERT
// macros; it records a failure and leaves it to the caller to check the pointer with ASSERT_TRUE
// before using it.
std::shared_ptr<YahooClient> make_client(const net::NetEnvironment& env, uint32_t per_second = 1000) {
  YahooClientConfig config;
  config.requests_per_second = per_second;
  auto client = YahooClient::create(config, env);
  EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error().message);
  return client.ok() ? *client : nullptr;
}

// A year of daily rows from 2024-01-02, weekdays only.
std::string year_of_bars(int* rows) {
  std::string ts, close;
  int n = 0;
  // Rows are stamped 14:30 UTC, from 2024-01-02 up to but not including 2025-01-01T00:00Z. 2024
  // has 262 weekdays and Monday, January 1 is left out, which gives 261 rows.
  for (int64_t t = 1704153600 + 14 * 3600 + 1800; t < 1735689600; t += kDay) {
    // Day 0 of the epoch was a Thursday, hence the 4. For 2024-01-02, day 19724, this is (19724 +
    // 4) % 7 = 2, a Tuesday.
    const int64_t weekday = (t / kDay + 4) % 7;  // 0 = Sunday
    if (weekday == 0 || weekday == 6) continue;
    // Both lists get their separator under the same condition, so they keep equal lengths; a
    // mismatch would turn the answer into inconsistent data.
    if (n) ts += ",", close += ",";
    ts += std::to_string(t);
    // Closes count up with the row, 100.5, 101.5 and so on, so a lost or reordered row changes the
    // values as well as the count.
    close += std::to_string(100 + n) + ".5";
    ++n;
  }
  *rows = n;
  // One list of numbers serves as open, high, low, close and volume. The currency is written
  // exactly as "USD" in quotes, which the currency test below searches for and replaces.
  return R"({"chart":{"result":[{"meta":{"currency":"USD"},"timestamp":[)" + ts +
         R"(],"indicators":{"quote":[{"open":[)" + close + "],\"high\":[" + close + "],\"low\":[" + close +
         "],\"close\":[" + close + "],\"volume\":[" + close + "]}]}}],\"error\":null}}";
}

TEST(ChartAnswerReader, RowsMetaAndEventsOfAnAnswerWithNulls) {
  auto answer = read_chart_answer(fixture("chart_nulls.json"));
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->meta.currency, "USD");
  EXPECT_EQ(answer->meta.exchange_name, "NMS");
  EXPECT_EQ(answer->meta.full_exchange_name, "NasdaqGS");
  EXPECT_EQ(answer->meta.previous_close, dec("99.5"));
  ASSERT_EQ(answer->rows.size(), 4u);
  // A null cell becomes an empty optional and its row stays in the answer. Dropping rows without a
  // close is left to fetch_bars, which returns three bars for this same fixture.
  EXPECT_FALSE(answer->rows[0].open.has_value());
  EXPECT_FALSE(answer->rows[1].close.has_value());
  EXPECT_FALSE(answer->rows[2].volume.has_value());
  EXPECT_EQ(answer->rows[3].close, dec("103.75"));
  EXPECT_EQ(answer->rows[3].adjclose, dec("103.5"));
  // Only the last row has every value; the third lacks its high and volume.
  ASSERT_NE(latest_complete_row(*answer), nullptr);
  // 2025-01-09T14:30:00Z, the timestamp of the last of the four rows.
  EXPECT_EQ(latest_complete_row(*answer)->timestamp, 1736433000);
  ASSERT_EQ(answer->splits.size(), 1u);
  EXPECT_EQ(answer->splits[0].numerator, dec("4"));
  EXPECT_EQ(answer->splits[0].denominator, dec("1"));
  ASSERT_EQ(answer->dividends.size(), 1u);
  EXPECT_EQ(answer->dividends[0].amount, dec("0.25"));
}

TEST(ChartAnswerReader, AnswersWithoutUsableRows) {
  using K = ChartAnswerError::Kind;
  // An empty message means that the full text is not compared; the kind and the start of the text
  // are still checked.
  struct Case {
    std::string body;
    K kind;
    std::string message;
  };
  // Lists of unequal length are inconsistent data. An empty result, a result without timestamps
  // and a quote without its volume list count as an empty data set instead. When the answer
  // carries an error object, its code and description are appended in parentheses. A body that
  // isn't JSON, or has no "chart" member, is undecodable.
  const Case cases[] = {
      {fixture("chart_unequal.json"), K::Inconsistent, "yahoo! finance returned inconsistent data"},
      {fixture("chart_error.json"), K::EmptyDataSet,
       "yahoo! finance returned an empty data set (Not Found: No data found, symbol may be delisted)"},
      {R"({"chart":{"result":[],"error":null}})", K::EmptyDataSet,
       "yahoo! finance returned an empty data set"},
      {R"({"chart":{"result":[{"meta":{},"indicators":{"quote":[{}]}}],"error":null}})", K::EmptyDataSet,
       "yahoo! finance returned an empty data set"},
      {R"({"chart":{"result":[{"timestamp":[1],"indicators":{"quote":[{"open":[1],"high":[1],"low":[1],"close":[1]}]}}]}})",
       K::EmptyDataSet, "yahoo! finance returned an empty data set"},
      {"<html>oops</html>", K::Undecodable, ""},
      {R"({"finance":{}})", K::Undecodable,
       "deserializing response from yahoo! finance failed: missing field `chart`"},
  };
  for (const Case& c : cases) {
    auto answer = read_chart_answer(c.body);
    ASSERT_FALSE(answer.ok()) << c.body;
    EXPECT_EQ(answer.error().kind, c.kind) << c.body;
    if (!c.message.empty()) {
      EXPECT_EQ(answer.error().message, c.message);
    }
    // Holds for the whole table: undecodable answers start with "deserializing response", the
    // other kinds with "yahoo!". For the HTML body this is the one check on the text.
    EXPECT_TRUE(
        answer.error().message.starts_with(c.kind == K::Undecodable ? "deserializing response" : "yahoo!"));
  }
}

TEST(YahooClientBuild, ChecksTheFixedEndpointsInOrder) {
  FakeHttpServer server;
  net::NetEnvironment env = loopback(server);
  EXPECT_TRUE(YahooClient::create({}, env).ok());

  // The cookie host is not used by chart requests, yet its refusal stops the build.
  env.bases.yahoo_cookie = "http://cookies.invalid";
  // The valid environment was accepted just above, so the changed cookie base is the one thing
  // that can cause this refusal.
  auto refused = YahooClient::create({}, env);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "host not in network allowlist: http://cookies.invalid");
  // Both bases are bad from here on. The message naming the search endpoint shows that it is
  // checked before the cookie host.
  env.bases.yahoo_query2 = "http://search.invalid";
  EXPECT_EQ(YahooClient::create({}, env).error().message,
            "host not in network allowlist: http://search.invalid/v1/finance/search");
  // Building a client, accepted or refused, sends nothing to the server.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(YahooBars, RequestGoesOutEncodedAndAligned) {
  FakeHttpServer server;
  // Answers whatever path arrives, so a wrongly encoded path shows up in the comparisons below and
  // not as an unmatched request.
  server.otherwise([](const testing::SeenRequest&) { return json_answer(fixture("chart_nulls.json")); });
  auto client = make_client(loopback(server));
  ASSERT_TRUE(client);

  // Neither bound lies on a day boundary. The start goes down to kJan6, and the end, 60 seconds
  // into the third day, goes up to kJan6 + 3 * kDay.
  auto bars = fetch_bars(*client, "A#B/..", "1d", kJan6 + 3600, kJan6 + 2 * kDay + 60);
  ASSERT_TRUE(bars.ok()) << bars.error().fmt();
  ASSERT_EQ(server.request_count(), 1u);
  const auto seen = server.requests()[0];
  EXPECT_EQ(seen.path, "/v8/finance/chart/A#B/..");
  // The target is the text as sent, while the path above is its decoded form. Unencoded, "#" would
  // start a fragment and "/" would add a path segment; the dots go out as they are.
  EXPECT_EQ(seen.target.substr(0, seen.target.find('?')), "/v8/finance/chart/A%23B%2F..");
  // Comparing the whole multimap also catches an extra or repeated parameter, which single lookups
  // would miss.
  const std::multimap<std::string, std::string> expected = {{"symbol", "A#B/.."},
                                                            {"period1", std::to_string(kJan6)},
                                                            {"period2", std::to_string(kJan6 + 3 * kDay)},
                                                            {"interval", "1d"},
                                                            {"events", "div|split|capitalGains"}};
  EXPECT_EQ(seen.params, expected);
  EXPECT_EQ(seen.header("User-Agent"), net::kBrowserUserAgent);

  // The row without a close is left out; a null open reads 0; a zero or null adjusted
  // close gives none.
  ASSERT_EQ(bars->size(), 3u);
  EXPECT_EQ((*bars)[0].open, dec("0"));
  EXPECT_EQ((*bars)[0].adjclose, dec("100.25"));
  // Index 1 is the third row of the answer, because the second has no close and was dropped. This
  // row lacks its high and volume, which read as 0.
  EXPECT_EQ((*bars)[1].close, dec("102.25"));
  EXPECT_EQ((*bars)[1].high, dec("0"));
  EXPECT_EQ((*bars)[1].volume, 0);
  EXPECT_FALSE((*bars)[1].adjclose.has_value());
  EXPECT_EQ((*bars)[2].ts, core::Instant(std::chrono::seconds(1736433000)));
  // The bar carries the symbol as the caller gave it, not its encoded form.
  EXPECT_EQ((*bars)[2].security_id.str(), "A#B/..");
}

TEST(YahooBars, FailuresCarryTheirTextsAndCacheNothing) {
  FakeHttpServer server;
  struct Case {
    FakeAnswer answer;
    // Tells whether the error must be of the Network kind. A chart answer that was decoded but
    // holds no usable data is not, even with status 404; a rate limit or an undecodable body is.
    bool network;
    std::string message;
  };
  const Case cases[] = {
      {json_answer(fixture("chart_error.json"), 404), false,
       "yahoo bars parse for X: yahoo! finance returned an empty data set (Not Found: No data found, symbol "
       "may be "
       "delisted)"},
      {json_answer(fixture("chart_unequal.json")), false,
       "yahoo bars parse for X: yahoo! finance returned inconsistent data"},
      {json_answer("  Too Many Requests\r\n", 429), true,
       "network error: yahoo bars fetch for X: Too many requests (rate limited by Yahoo) during: request "
       "url: "},
      {json_answer("[1,2"), true,
       "network error: yahoo bars fetch for X: deserializing response from yahoo! finance failed: "},
  };
  // A new client for each case starts with an empty cache, while the server is shared and its
  // answer for the path is set again.
  for (const Case& c : cases) {
    server.on("/v8/finance/chart/X", c.answer);
    auto client = make_client(loopback(server));
    ASSERT_TRUE(client);
    // The second attempt must fail in the same way and reach the server again. Four cases with two
    // attempts give the 8 requests counted at the end.
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto bars = fetch_bars(*client, "X", "1d", kJan6, kJan6 + kDay);
      ASSERT_FALSE(bars.ok());
      EXPECT_EQ(bars.error().is<core::CoreError::Network>(), c.network) << bars.error().fmt();
      // Compares the beginning alone, since two of the texts go on with a part that varies, such
      // as the request's address.
      EXPECT_TRUE(bars.error().fmt().starts_with(c.message)) << bars.error().fmt();
    }
    EXPECT_EQ(client->bar_cache().size(), 0u);
  }
  EXPECT_EQ(server.request_count(), 8u);
}

// A loop over tickers on a runtime's worker waits for a permit before each request. Once
// the quit begins no permit is waited for: the rest of the loop runs through at once, with
// the clock where it was (its sends end as cancelled), so a quit never waits out the pacing.
TEST(YahooPacing, AQuitEndsTheWaitForAPermitOnTheRuntimesWorkers) {
  // Time on this clock moves when the test advances it, so a wait for a permit can't end just
  // because the test runs slowly.
  auto clock = std::make_shared<ManualClock>();
  TokenBucketLimiter limiter(1, clock);
  RuntimeOptions one;
  one.workers = 1;
  one.clock = clock;
  auto rt = Runtime::create(one);
  ASSERT_TRUE(rt.ok());
  const RuntimeHandle handle = (*rt)->handle();
  constexpr int kTickers = 20;
  // Counted on the worker and read on the test's thread, hence atomic.
  std::atomic<int> permits{0};
  std::promise<void> done;
  // The task holds references to the locals of this test, so the test must not return before the
  // loop has finished. The wait on the future below ensures that, also on the failing path.
  handle.spawn([&] {
    for (int i = 0; i < kTickers; ++i) {
      limiter.acquire();
      ++permits;
    }
    done.set_value();
  });
  // The first permit comes from the full bucket; the second waits on the clock.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(permits.load(), 1);
  const auto before = clock->now();
  handle.begin_quit();
  // Taking the future after the quit is no race: if the loop has already called set_value, the
  // promise's shared state keeps the result.
  auto finished = done.get_future();
  // Without the quit's end of the wait this never returns on its own: the clock then runs
  // the loop out, so the test fails instead of hanging.
  if (finished.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    ADD_FAILURE() << "the loop still waits for a permit after the quit began";
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
      clock->advance_to_next_sleeper();
  }
  EXPECT_EQ(permits.load(), kTickers);
  // The remaining 19 permits were granted without any time passing, so none of them was paced.
  EXPECT_EQ(clock->now(), before);
  (*rt)->shutdown();
}

TEST(YahooBars, AStalledAnswerTimesOut) {
  FakeHttpServer server;
  // The body is a good answer, so the delay is the one reason for this fetch to fail.
  FakeAnswer slow = json_answer(fixture("chart_nulls.json"));
  slow.delay = 60s;  // cut short when the server stops
  server.on("/v8/finance/chart/SLOW", slow);
  net::NetEnvironment env = loopback(server);
  // Far below the 60 s delay, so the client gives up first and the test stays short.
  env.timeouts.yahoo_request = 200ms;
  auto client = make_client(env);
  ASSERT_TRUE(client);
  auto bars = fetch_bars(*client, "SLOW", "1d", kJan6, kJan6 + kDay);
  ASSERT_FALSE(bars.ok());
  EXPECT_EQ(bars.error().fmt(), "network error: yahoo bars fetch for SLOW: request timed out");
  EXPECT_EQ(client->bar_cache().size(), 0u);
}

TEST(YahooBars, AYearOfDailyBarsIsFetchedOnceWithinTheHour) {
  FakeHttpServer server;
  int rows = 0;
  const std::string body = year_of_bars(&rows);
  server.on("/v8/finance/chart/SPY", json_answer(body));
  auto client = make_client(loopback(server));
  ASSERT_TRUE(client);
  // From 2024-01-01T00:00Z to 2025-01-01T00:00Z.
  const int64_t start = 1704067200, end = 1735689600;  // 2024
  auto first = fetch_bars(*client, "SPY", "1d", start, end);
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  EXPECT_EQ(static_cast<int>(first->size()), rows);
  EXPECT_EQ(rows, 261);
  EXPECT_EQ(first->front().close, dec("100.5"));
  // A window ending later the same day shares the key: no second request.
  auto second = fetch_bars(*client, "SPY", "1d", start + 3600, end + 3600);
  ASSERT_TRUE(second.ok());
  // The cached bars come back unchanged, although this window starts an hour later than the one
  // that filled the cache.
  EXPECT_EQ(*second, *first);
  // The daily source is the same fetch with instants for bounds.
  auto daily = daily_bar_source(client)->fetch_daily_bars(
      "SPY", core::Instant(std::chrono::seconds(start) + 999ms), core::Instant(std::chrono::seconds(end)));
  ASSERT_TRUE(daily.ok());
  EXPECT_EQ(*daily, *first);
  // Three fetches, one request. The 999 ms on the start of the daily fetch did not lead to a
  // different key either.
  EXPECT_EQ(server.request_count(), 1u);
}

// The daily source tells the currency its last answer for a symbol named ("GBp" is pence),
// also when a later fetch is served from the bar cache; a symbol not asked yet has none.
TEST(YahooBars, TheDailySourceTellsTheCurrencyTheAnswerNamed) {
  FakeHttpServer server;
  int rows = 0;
  std::string pence = year_of_bars(&rows);
  // The quotes are part of the search, so five characters are replaced by five. If the text were
  // not found, replace would throw std::out_of_range.
  pence.replace(pence.find("\"USD\""), 5, "\"GBp\"");
  server.on("/v8/finance/chart/VOD.L", json_answer(pence));
  server.on("/v8/finance/chart/SPY", json_answer(year_of_bars(&rows)));
  auto client = make_client(loopback(server));
  ASSERT_TRUE(client);
  const auto source = daily_bar_source(client);
  const core::Instant start(std::chrono::seconds(1704067200)), end(std::chrono::seconds(1735689600));
  EXPECT_EQ(source->quoted_currency("VOD.L"), std::nullopt);
  ASSERT_TRUE(source->fetch_daily_bars("VOD.L", start, end).ok());
  // A second symbol fetched in between shows that the currency is kept by symbol and not just for
  // the latest answer.
  ASSERT_TRUE(source->fetch_daily_bars("SPY", start, end).ok());
  EXPECT_EQ(source->quoted_currency("VOD.L"), core::Currency::GBX);
  EXPECT_EQ(source->quoted_currency("SPY"), core::Currency::USD);
  ASSERT_TRUE(source->fetch_daily_bars("VOD.L", start, end).ok());  // from the cache
  EXPECT_EQ(source->quoted_currency("VOD.L"), core::Currency::GBX);
  EXPECT_EQ(source->quoted_currency("MSFT"), std::nullopt);
  // One request for each of the two symbols; the repeated VOD.L fetch added none.
  EXPECT_EQ(server.request_count(), 2u);
}

TEST(DayChange, PreviousCloseChangeAndImplausibleMoves) {
  // The inputs are the reported previous close, the one taken from the bars, and the price; the
  // rest is the expected result. An empty optional stands for a missing value.
  struct Case {
    std::optional<const char*> reported, from_bars;
    const char* price;
    std::optional<const char*> previous;
    const char* change;
    bool implausible;
  };
  // A positive reported close wins, as with 101 over 50. Zero, negative or missing, it gives way
  // to the bars' close, which must be positive too. Without either there is no previous close and
  // the change is 0. A move is implausible when it exceeds 75 percent of the previous close in
  // either direction: 100 to 175 is accepted, 100 to 175.0001 is not.
  const Case cases[] = {
      {"0", "100", "110", "100", "10", false},
      {"100", std::nullopt, "176", "100", "76", true},
      {"100", std::nullopt, "175", "100", "75", false},
      {"100", std::nullopt, "175.0001", "100", "75.0001", true},
      {"100", std::nullopt, "20", "100", "-80", true},
      {"100", std::nullopt, "25", "100", "-75", false},
      {"-5", "50", "55", "50", "5", false},
      {std::nullopt, "0", "55", std::nullopt, "0", false},
      {std::nullopt, std::nullopt, "55", std::nullopt, "0", false},
      {"101", "50", "100", "101", "-1", false},
  };
  for (const Case& c : cases) {
    auto opt = [](std::optional<const char*> t) { return t ? std::optional(dec(*t)) : std::nullopt; };
    DayChange d = day_change(opt(c.reported), opt(c.from_bars), dec(c.price));
    EXPECT_EQ(d.previous_close, opt(c.previous)) << c.price;
    EXPECT_EQ(d.change, dec(c.change)) << c.price;
    EXPECT_EQ(d.implausible, c.implausible) << c.price;
  }
}

TEST(FxBarValues, RateFromCloseAndBarDate) {
  // The flag asks for the inverse of the close: 1 / 0.8 = 1.25. Without it the close is the rate.
  // Zero and negative closes give no rate, which also keeps the division away from zero.
  EXPECT_EQ(fx_rate_from_close(dec("0.8"), true), dec("1.25"));
  EXPECT_EQ(fx_rate_from_close(dec("1.1"), false), dec("1.1"));
  EXPECT_EQ(fx_rate_from_close(dec("-1"), false), std::nullopt);
  EXPECT_EQ(fx_rate_from_close(dec("0"), true), std::nullopt);
  // The smallest close there is still inverts within range.
  EXPECT_EQ(fx_rate_from_close(dec("0.0000000000000000000000000001"), true),
            dec("10000000000000000000000000000"));

  using namespace std::chrono;
  struct Case {
    int64_t at;
    year_month_day date;
  };
  // A bar stamped at 18:00 UTC or later belongs to the next calendar day; one second earlier it
  // still belongs to its own.
  const Case cases[] = {
      {1710111600, 2024y / March / 11},  // 2024-03-10T23:00:00Z
      {1710093599, 2024y / March / 10},  // 17:59:59
      {1710093600, 2024y / March / 11},  // 18:00:00
      {1710028800, 2024y / March / 10},  // 00:00:00
  };
  for (const Case& c : cases) EXPECT_EQ(fx_bar_date(core::Instant(seconds(c.at))), c.date) << c.at;
}

}  // namespace
}  // namespace vek::data::yahoo
