// Quotes and their cache, the symbol search and the vocabularies of the market-data
// client, against a scripted server on loopback.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/net/host_budget.h"
#include "data/yahoo/quotes.h"
#include "data/yahoo/search.h"
#include "data/yahoo/vocabulary.h"
#include "fake_http_server.h"
#include "log/log.h"
#include "test_data_dir.h"

namespace vek::data::yahoo {
namespace {

using core::dec;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::SeenRequest;
using namespace std::chrono_literals;

// A file that can't be opened gives an empty string and no error here, so a misspelt fixture name
// shows up later, as a failed expectation in the test that serves it.
std::string quote_fixture(const std::string& name) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/yahoo/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The status defaults to 200, so only the tests of failing answers pass one. The content type is
// set after answer_text and replaces whatever that put there, even for bodies that are not JSON.
FakeAnswer json(std::string body, int status = 200) {
  FakeAnswer a = testing::answer_text(std::move(body));
  a.status = status;
  a.content_type = "application/json";
  return a;
}

// Puts budgets of its own in place of those the loopback environment came with. Each call makes a
// new HostBudgets, so two environments built here don't draw on the same one.
net::NetEnvironment quiet_loopback(const FakeHttpServer& server,
                                   std::shared_ptr<const Clock> clock = SystemClock::shared()) {
  net::NetEnvironment env = net::NetEnvironment::loopback(server.port(), std::move(clock));
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
  return env;
}

// A failed creation is recorded as a non-fatal failure and gives a null pointer, because ASSERT
// macros can't be used in a function that returns a value. Callers therefore need their
// ASSERT_TRUE(client) before the first dereference.
std::shared_ptr<YahooClient> quote_client(const net::NetEnvironment& env) {
  YahooClientConfig config;
  config.requests_per_second = 1000;
  auto client = YahooClient::create(config, env);
  EXPECT_TRUE(client.ok());
  return client.ok() ? *client : nullptr;
}

// Cuts off as many characters as the chart prefix has, without comparing them:
// "/v8/finance/chart/T3" gives "T3". A path shorter than the prefix would make substr throw, so
// use it only where chart requests alone are expected.
std::string ticker_of(const SeenRequest& r) {
  return r.path.substr(std::string("/v8/finance/chart/").size());
}

core::Quote quote_of(const std::string& ticker, const char* last = "1") {
  core::Quote q;
  q.security_id = core::SecurityId(ticker);
  q.last = dec(last);
  q.source = "yahoo";
  return q;
}

// Times are passed in by hand, so the edges of the 30 s lifetime are hit exactly and nothing has
// to sleep. An entry aged exactly 30 s is still served, and one nanosecond more is a miss.
TEST(QuoteCache, FreshnessReplacementAndExactKeys) {
  QuoteCache cache;
  const QuoteCache::TimePoint t0{std::chrono::seconds(1000)};
  cache.store("AAPL", quote_of("AAPL", "1"), t0, 30s);
  EXPECT_EQ(cache.lookup("AAPL", t0 + 30s)->last, dec("1"));
  EXPECT_FALSE(cache.lookup("AAPL", t0 + 30s + 1ns));
  EXPECT_EQ(cache.size(), 1u);  // expired, still there
  // At t0 the entry is certainly fresh, so this miss can only come from the key: the cache doesn't
  // fold case.
  EXPECT_FALSE(cache.lookup("aapl", t0));
  EXPECT_TRUE(cache.lookup("AAPL", t0 - 5s));  // a clock read earlier counts as age 0

  // Storing again replaces the time along with the quote. At t0 + 80 s the new entry is 20 s old,
  // while under the first time it would be 80 s old and gone.
  cache.store("AAPL", quote_of("AAPL", "2"), t0 + 60s, 30s);
  EXPECT_EQ(cache.lookup("AAPL", t0 + 80s)->last, dec("2"));
  // The lower-case key gets an entry of its own beside "AAPL", which takes the size from 1 to 2.
  cache.store("aapl", quote_of("aapl", "3"), t0 + 60s, 30s);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(QuoteCache, PruneDropsExpiredThenOldestDownTo1024) {
  const QuoteCache::TimePoint t0{std::chrono::seconds(1000)};
  struct Case {
    size_t fresh, expired;
    size_t left;
    const char* gone;  // one key that must have gone
    const char* kept;  // one key that must remain
  };
  // The three totals are 1024, 1030 and 1030. In the second, dropping ten expired entries already
  // leaves 1020, so no fresh one has to go. In the third nothing is expired, and 1030 - 1024 = 6
  // entries go, F0 to F5.
  const Case cases[] = {
      {1000, 24, 1024, nullptr, "E0"},  // at the bound nothing goes, expired or not
      {1020, 10, 1020, "E9", "F0"},     // only the expired go
      {1030, 0, 1024, "F5", "F6"},      // the six oldest go
  };
  for (const Case& c : cases) {
    QuoteCache cache;
    // Fresh entries Fi stored at t0 + i ms; expired ones long before.
    for (size_t i = 0; i < c.expired; ++i) cache.store("E" + std::to_string(i), quote_of("E"), t0 - 60s, 30s);
    // The millisecond steps give every fresh entry a different age, which settles which ones are
    // the oldest. The last is stored at about t0 + 1 s, before the prune at t0 + 2 s, and none is
    // near its 30 s limit by then.
    for (size_t i = 0; i < c.fresh; ++i)
      cache.store("F" + std::to_string(i), quote_of("F"), t0 + std::chrono::milliseconds(i), 30s);
    cache.prune(t0 + 2s);
    EXPECT_EQ(cache.size(), c.left);
    if (c.gone) {
      // Looking up at t0 - 60s makes every stored entry count as fresh, the E ones at age 0 and
      // the F ones by the rule for earlier clocks. A miss here therefore means the entry was
      // removed, not merely expired.
      EXPECT_FALSE(cache.lookup(c.gone, t0 - 60s)) << c.gone;
    }
    EXPECT_TRUE(cache.lookup(c.kept, t0 - 60s)) << c.kept;
  }
}

// Twenty entries, one of them twice, through a server that holds the first answers until
// two requests are in, so the limit of two at once is what the server sees.
TEST(YahooQuotes, ABatchOfTwentyCountsCachesAndTexts) {
  FakeHttpServer server;
  std::vector<std::string> tickers;
  for (int i = 0; i < 18; ++i) tickers.push_back("T" + std::to_string(i));
  tickers.push_back("DUP");
  tickers.push_back("DUP");
  // The wait holds back only the first answer, since from the second request on the count is
  // already reached. A client sending one request at a time would run into the 10 s limit, and
  // most_at_once would then show 1.
  server.otherwise([&server](const SeenRequest& r) {
    server.wait_for_requests(2, 10s);
    const std::string t = ticker_of(r);
    if (t == "T3") return json(quote_fixture("chart_error.json"), 404);
    if (t == "T5") return json(quote_fixture("quote_move_above_75.json"));
    return json(quote_fixture("quote_move_75.json"));
  });
  // One client serves all three fetches below, because the quote cache belongs to the client.
  // Their order matters: each request count builds on the one before.
  auto client = quote_client(quiet_loopback(server));
  ASSERT_TRUE(client);
  log::Capture logs;

  QuoteBatch first = fetch_quotes(*client, tickers, false);
  EXPECT_EQ(first.attempted, 20u);
  // The 404 for T3 is a failure but not a network failure, as the service did answer.
  EXPECT_EQ(first.failed, 1u);
  EXPECT_EQ(first.network_failures, 0u);
  ASSERT_EQ(first.failures.size(), 1u);
  EXPECT_EQ(first.failures[0].first, "T3");
  EXPECT_EQ(first.failures[0].second,
            "yahoo! finance returned an empty data set (Not Found: No data found, symbol may be delisted)");
  // Twenty entries less the failed T3. DUP appears twice among the quotes, once for each time it
  // was asked for.
  EXPECT_EQ(first.quotes.size(), 19u);
  EXPECT_EQ(first.regions.size(), 19u);
  EXPECT_EQ(first.currencies.size(), 19u);
  EXPECT_EQ(server.request_count(), 20u);
  EXPECT_EQ(server.most_at_once(), 2u);
  // T5 still counts as a success and its quote is returned. Only the storing is skipped, which the
  // second fetch below depends on.
  EXPECT_EQ(logs.count("implausible day move; skipping cache to force refetch next cycle"), 1u);
  EXPECT_EQ(logs.count("yahoo returned no quote data"), 1u);
  for (const core::Quote& q : first.quotes) {
    EXPECT_EQ(q.previous_close, dec("100"));
    EXPECT_EQ(q.source, "yahoo");
    EXPECT_EQ(q.ts, core::Instant(std::chrono::seconds(1736260200)));
  }

  // Exactly 75 % was cached, 75.0001 % and the failure were not: only those two go again.
  QuoteBatch second = fetch_quotes(*client, tickers, false);
  // Cache hits don't count as attempted. Of the 20 entries 18 are hits, both DUPs included, and T5
  // fetched again makes the 19 quotes; T3 fails once more.
  EXPECT_EQ(second.attempted, 2u);
  EXPECT_EQ(second.quotes.size(), 19u);
  EXPECT_EQ(second.quotes[0].security_id.str(), "T0");
  EXPECT_EQ(second.quotes[0].day_change, dec("75"));
  EXPECT_EQ(second.quotes.back().security_id.str(), "T5");  // fetched ones after the hits
  const std::vector<std::pair<std::string, std::string>> t5_region = {{"T5", "United States"}};
  // Regions come with fetched answers only, so the 18 cache hits add none.
  EXPECT_EQ(second.regions, t5_region);
  EXPECT_EQ(server.request_count(), 22u);

  // Forced, every ticker goes out again, the duplicate twice.
  QuoteBatch forced = fetch_quotes(*client, tickers, true);
  EXPECT_EQ(forced.attempted, 20u);
  EXPECT_EQ(server.request_count(), 42u);
  // Two DUP requests come from the first batch, none from the second, where both entries are hits,
  // and two from the forced one.
  size_t dup_requests = 0;
  for (const auto& r : server.requests()) dup_requests += ticker_of(r) == "DUP";
  EXPECT_EQ(dup_requests, 4u);
}

TEST(YahooQuotes, RequestAndQuoteOfASingleBar) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest&) { return json(quote_fixture("quote_single_bar.json")); });
  auto client = quote_client(quiet_loopback(server));
  ASSERT_TRUE(client);
  // An unescaped # would begin the fragment of a URL and never reach the server. Seeing it in the
  // path below shows that the ticker was escaped on the way out.
  const std::vector<std::string> tickers = {"A#B"};
  QuoteBatch batch = fetch_quote(*client, tickers);
  ASSERT_EQ(batch.quotes.size(), 1u);
  const core::Quote& q = batch.quotes[0];
  EXPECT_EQ(q.security_id.str(), "A#B");
  EXPECT_EQ(q.last, dec("1510.5"));
  // Without a previous close the day change is still present, as 0, and the quote is cached like
  // any other.
  EXPECT_FALSE(q.previous_close.has_value());
  EXPECT_EQ(q.day_change, dec("0"));
  EXPECT_EQ(q.currency, core::Currency::GBX);
  EXPECT_FALSE(q.bid.has_value() || q.ask.has_value());
  EXPECT_EQ(batch.regions, (std::vector<std::pair<std::string, std::string>>{{"A#B", "International"}}));
  EXPECT_EQ(client->quote_cache().size(), 1u);

  const SeenRequest seen = server.requests().at(0);
  EXPECT_EQ(seen.path, "/v8/finance/chart/A#B");
  // The whole multimap is compared, so an extra, missing or repeated parameter fails the test too.
  const std::multimap<std::string, std::string> params = {
      {"symbol", "A#B"}, {"interval", "1d"}, {"range", "5d"}, {"events", "div|split|capitalGains"}};
  EXPECT_EQ(seen.params, params);

  // No tickers: nothing sent, all counts 0.
  QuoteBatch none = fetch_quote(*client, {});
  EXPECT_EQ(none.attempted + none.failed + none.quotes.size(), 0u);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(YahooQuotes, EveryRequestTimingOutIsANetworkFailure) {
  FakeHttpServer server;
  FakeAnswer slow = json(quote_fixture("quote_move_75.json"));
  // The delay must be far longer than the 200 ms request timeout set below, so that the timeout
  // always comes first.
  slow.delay = 60s;  // cut short when the server stops
  server.otherwise([slow](const SeenRequest&) { return slow; });
  net::NetEnvironment env = quiet_loopback(server);
  // Has to be set before the client is created, since the environment is handed over at that
  // point.
  env.timeouts.yahoo_request = 200ms;
  auto client = quote_client(env);
  ASSERT_TRUE(client);
  log::Capture logs;
  const std::vector<std::string> tickers = {"A", "B", "C"};
  QuoteBatch batch = fetch_quotes(*client, tickers, false);
  EXPECT_EQ(batch.attempted, 3u);
  EXPECT_EQ(batch.network_failures, batch.attempted);
  EXPECT_EQ(batch.failed, 3u);
  for (const auto& [ticker, message] : batch.failures) EXPECT_EQ(message, "request timed out") << ticker;
  EXPECT_EQ(logs.count("yahoo quote fetch timed out"), 3u);
  // Failures aren't cached, so the next fetch would ask for all three again.
  EXPECT_EQ(client->quote_cache().size(), 0u);
}

TEST(YahooQuotes, AnUnreachableServiceIsANetworkFailureAndABadAnswerIsNot) {
  FakeHttpServer server;
  // Three ways to fail after the service was reached: an error page with status 503, a rate limit,
  // and a 200 whose chart data can't be used. They count in failed but not in network_failures.
  server.on("/v8/finance/chart/BAD", json("<html>busy</html>", 503));
  server.on("/v8/finance/chart/LIMIT", json("Too Many Requests", 429));
  server.on("/v8/finance/chart/ODD", json(quote_fixture("chart_unequal.json")));
  auto client = quote_client(quiet_loopback(server));
  ASSERT_TRUE(client);
  const std::vector<std::string> tickers = {"BAD", "LIMIT", "ODD"};
  QuoteBatch batch = fetch_quotes(*client, tickers, false);
  EXPECT_EQ(batch.failed, 3u);
  EXPECT_EQ(batch.network_failures, 0u);

  // Only the base address differs from the client above. Connections to the closed port are
  // refused, so no server answer is involved.
  net::NetEnvironment gone = quiet_loopback(server);
  gone.bases.yahoo_query1 = "http://127.0.0.1:1";  // nothing listens there
  auto unreachable = quote_client(gone);
  ASSERT_TRUE(unreachable);
  QuoteBatch lost = fetch_quotes(*unreachable, tickers, false);
  EXPECT_EQ(lost.network_failures, 3u);
  for (const auto& [ticker, message] : lost.failures)
    EXPECT_TRUE(message.starts_with("connection to yahoo! finance server failed: ")) << message;
  // Three unreached tickers are too few to leave any unasked, so each has its own failure.
  EXPECT_EQ(lost.not_asked, 0u);

  // Offline, a long list stops once the first answers all failed to reach the service: the
  // rest would each wait for the pace and fail the same way.
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("T" + std::to_string(i));
  QuoteBatch stopped = fetch_quotes(*unreachable, many, true);
  // The upper bound is looser because when one pipeline brings the count to the threshold, each of
  // the others may still have one request under way, and that one is counted as well.
  EXPECT_GE(stopped.attempted, kUnreachedBeforeStop);
  EXPECT_LE(stopped.attempted, kUnreachedBeforeStop + kQuoteRequestsInFlight - 1)
      << "the other pipeline's last";
  EXPECT_EQ(stopped.network_failures, stopped.attempted);
  // Every ticker is either attempted or reported as not asked, and together they make up the 40.
  EXPECT_EQ(stopped.not_asked, many.size() - stopped.attempted);
}

// Puts the JSON together as plain text without escaping, so the arguments must hold no quotes or
// backslashes. The bool decides whether a longname key is written at all; the shortname is always
// there.
std::string search_answer(const std::vector<std::tuple<std::string, std::string, std::string, bool>>& hits) {
  std::string out = R"({"explains":[],"count":)" + std::to_string(hits.size()) + R"(,"quotes":[)";
  bool first = true;
  for (const auto& [symbol, exchange, type, longname] : hits) {
    if (!first) out += ",";
    first = false;
    out += R"({"exchange":")" + exchange + R"(","shortname":"short )" + symbol + R"(","quoteType":")" + type +
           R"(","symbol":")" + symbol + R"(","index":"quotes","score":20000,"typeDisp":"Equity",)" +
           (longname ? R"("longname":"Long )" + symbol + R"(",)" : "") + R"("isYahooFinance":true})";
  }
  return out + R"(],"news":[]})";
}

TEST(YahooSearch, ExcludedHitsDoNotUseUpTheLimit) {
  FakeHttpServer server;
  // The first two hits are excluded, one by its type and its exchange, the other by its exchange
  // in lower case. Cutting the list to 2 before filtering would leave nothing. AAPL.F passes the
  // filter but falls to the limit.
  server.on("/v1/finance/search", json(search_answer({{"AAPL240119C", "OPR", " option ", true},
                                                      {"AAPLX", "pnk", "EQUITY", true},
                                                      {"AAPL", "NMS", "EQUITY", false},
                                                      {"AAPL.L", "LSE", "EQUITY", true},
                                                      {"AAPL.F", "FRA", "EQUITY", true}})));
  auto client = quote_client(quiet_loopback(server));
  ASSERT_TRUE(client);
  auto hits = search_symbols(*client, "&# +x", 2);
  ASSERT_TRUE(hits.ok()) << hits.error().fmt();
  // AAPL has no longname, and its name stays empty instead of falling back to the shortname.
  const std::vector<SymbolHit> expected = {{"AAPL", "", "NMS", "EQUITY"},
                                           {"AAPL.L", "Long AAPL.L", "LSE", "EQUITY"}};
  EXPECT_EQ(*hits, expected);
  ASSERT_EQ(server.request_count(), 1u);
  // The characters &, #, space and + all have a meaning in a query string, so an unescaped text
  // would arrive split or changed. The limit is not sent and is applied to the answer.
  EXPECT_EQ(server.requests()[0].params, (std::multimap<std::string, std::string>{{"q", "&# +x"}}));

  auto none = search_symbols(*client, "x", 0);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(server.request_count(), 2u);  // a limit of 0 still asks
}

TEST(YahooSearch, ExclusionRule) {
  struct Case {
    const char* quote_type;
    const char* exchange;
    bool excluded;
  };
  // Either field is enough to exclude a hit. Both are compared trimmed and without regard to case,
  // but as whole words, so OPTIONS and PNKX stay in.
  const Case cases[] = {{"OPTION", "NMS", true},   {" option ", "NYQ", true}, {"EQUITY", "pnk", true},
                        {"ETF", " OBB", true},     {"EQUITY", "OPR", true},   {"EQUITY", "NYQ", false},
                        {"OPTIONS", "PNKX", false}};
  for (const Case& c : cases)
    EXPECT_EQ(is_excluded_hit(c.quote_type, c.exchange), c.excluded) << c.quote_type << c.exchange;
}

TEST(YahooSearch, FailuresAndClassification) {
  FakeHttpServer server;
  std::string answer = search_answer({{"BTC-USD", "CCC", "CRYPTOCURRENCY", true},
                                      {"AAPL", "NMS", "EQUITY", true},
                                      {"VFIAX", "NAS", "MUTUALFUND", true}});
  // The handler reads the string by reference at each request, so assigning to answer changes what
  // the server sends next. The loop further down relies on this.
  server.on("/v1/finance/search", [&answer](const SeenRequest&) { return json(answer); });
  auto client = quote_client(quiet_loopback(server));
  ASSERT_TRUE(client);

  // The ticker is trimmed before it is sent but keeps its case. The hit is then matched by symbol
  // regardless of case, not by position, as AAPL is second in the answer.
  EXPECT_EQ(classify_security(*client, " aapl "), core::SecurityType::Stock);
  EXPECT_EQ(server.requests().back().params.find("q")->second, "aapl");
  EXPECT_EQ(classify_security(*client, "vfiax"), core::SecurityType::MutualFund);
  // The symbol is found, as the lookup on the next line shows, but its quote type has no security
  // type.
  EXPECT_EQ(classify_security(*client, "BTC-USD"), std::nullopt);
  EXPECT_EQ(lookup_symbol(*client, "btc-usd")->quote_type, "CRYPTOCURRENCY");
  // No hit has this symbol, and the first of the others is not taken in its place.
  EXPECT_EQ(classify_security(*client, "MSFT"), std::nullopt);
  const size_t sent = server.request_count();
  EXPECT_EQ(classify_security(*client, "  "), std::nullopt);
  EXPECT_EQ(server.request_count(), sent);  // a blank ticker sends nothing

  struct Case {
    std::string body;
    std::string error;
  };
  // The first body lacks only typeDisp, so one incomplete hit fails the whole search and isn't
  // skipped. The second is recognised as a rate limit by its text, since it is sent with status
  // 200.
  const Case cases[] = {
      {R"({"quotes":[{"symbol":"A","exchange":"NMS","quoteType":"EQUITY","index":"quotes","score":1,"isYahooFinance":true}]})",
       "yahoo symbol search: deserializing response from yahoo! finance failed: missing field `typeDisp`"},
      {"Too many requests",
       "yahoo symbol search: Too many requests (rate limited by Yahoo) during: request url: "},
      {"{\"news\":[]}",
       "yahoo symbol search: deserializing response from yahoo! finance failed: missing field `quotes`"},
  };
  for (const Case& c : cases) {
    answer = c.body;
    auto hits = search_symbols(*client, "A", 5);
    ASSERT_FALSE(hits.ok());
    EXPECT_TRUE(hits.error().is<DataError::Other>());
    // Only the start is compared, because the rate-limit text goes on with the request URL, which
    // differs with the server's port.
    EXPECT_TRUE(hits.error().fmt().starts_with(c.error)) << hits.error().fmt();
  }
  log::Capture logs;
  // The server still sends the last body of the loop, the one without quotes. The search reports
  // that as an error, whereas classification logs it and gives no type.
  EXPECT_EQ(classify_security(*client, "A"), std::nullopt);
  EXPECT_EQ(logs.count("yahoo classify_security failed"), 1u);
}

TEST(YahooVocabulary, Exchanges) {
  struct Case {
    const char* code;
    std::optional<ExchangeMarket> market;
    const char* name;
    std::optional<std::string_view> region;
  };
  using enum ExchangeMarket;
  // Codes match trimmed, in any case and as a whole, so NMSX is unknown and its own text becomes
  // the name. A known code can lack a market, like CMX, or a name, like DJI. The region also
  // accepts exchange names, for which exchange_info finds no market. "Nasdaq London" fits both
  // regions and comes out as United States.
  const Case cases[] = {
      {"nms", Us, "NASDAQ", "United States"},
      {"  NMS ", Us, "NASDAQ", "United States"},
      {"NMSX", std::nullopt, "NMSX", std::nullopt},
      {"bvmf", International, "São Paulo", "International"},
      {"BVM", std::nullopt, "BVM", std::nullopt},
      {"DJI", std::nullopt, "", std::nullopt},
      {"CMX", std::nullopt, "COMEX", std::nullopt},
      {"PCX", Us, "NYSE Arca", "United States"},
      {"lse", International, "London", "International"},
      {"NasdaqGM", std::nullopt, "NasdaqGM", "United States"},
      {"NYSEArca", std::nullopt, "NYSEArca", "United States"},
      {"Xetra", std::nullopt, "Xetra", "International"},
      {"Nasdaq London", std::nullopt, "Nasdaq London", "United States"},
      {"Sao Paulo", std::nullopt, "Sao Paulo", "International"},
      {"CME", std::nullopt, "CME", std::nullopt},
      {"  ", std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchange_info(c.code), (ExchangeInfo{c.market, c.name})) << c.code;
    EXPECT_EQ(exchange_region(c.code), c.region) << c.code;
  }
}

TEST(YahooVocabulary, TypesAndCurrencies) {
  using core::SecurityType;
  // Case and outer blanks don't matter, but the inner spelling does: "Mutual Fund" with a space is
  // accepted, with an underscore it is not.
  const std::pair<const char*, std::optional<SecurityType>> types[] = {
      {"EQUITY", SecurityType::Stock},
      {"etf", SecurityType::Etf},
      {" MUTUALFUND", SecurityType::MutualFund},
      {"Mutual Fund", SecurityType::MutualFund},
      {"bond", SecurityType::Bond},
      {"MUTUAL_FUND", std::nullopt},
      {"INDEX", std::nullopt},
      {"CRYPTOCURRENCY", std::nullopt},
      {"", std::nullopt}};
  for (const auto& [text, type] : types) EXPECT_EQ(security_type_from_quote_type(text), type) << text;

  log::Capture logs;
  // The exact spelling GBp has to be tested before case is folded, otherwise pence would be read
  // as pounds and amounts would be a hundred times too large.
  EXPECT_EQ(quote_currency("GBp"), core::Currency::GBX);
  EXPECT_EQ(quote_currency("gbp"), core::Currency::GBP);
  EXPECT_EQ(quote_currency(" usd "), core::Currency::USD);
  EXPECT_EQ(quote_currency(""), std::nullopt);
  EXPECT_EQ(quote_currency("   "), std::nullopt);
  // Blank text means that no currency was given and logs nothing. The warning is kept for a code
  // that is present but not supported, like ILA below.
  EXPECT_EQ(logs.count("yahoo quote currency not supported"), 0u);
  EXPECT_EQ(quote_currency("ILA"), std::nullopt);
  EXPECT_EQ(logs.count("yahoo quote currency not supported; leaving stored currency"), 1u);
}

}  // namespace
}  // namespace vek::data::yahoo
