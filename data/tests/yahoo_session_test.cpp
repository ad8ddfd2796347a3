// The quote-summary clients against a scripted Yahoo on loopback: the cookie-and-crumb
// session, the overview fetch with its related securities, and the profile fetch.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/net/host_budget.h"
#include "data/runtime.h"
#include "data/yahoo_overview/builder.h"
#include "data/yahoo_overview/fetch.h"
#include "data/yahoo_profile/fetch.h"
#include "fake_http_server.h"
#include "log/log.h"

namespace vek::data {
namespace {

using testing::answer_redirect;
using testing::answer_text;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::SeenRequest;
using yahoo_overview::YahooOverviewClient;
using yahoo_profile::YahooProfileClient;

constexpr const char* kSummaryPath = "/v10/finance/quoteSummary/ACME";
constexpr const char* kRecommendPath = "/v6/finance/recommendationsbysymbol/ACME";
constexpr const char* kQuotePath = "/v7/finance/quote";
// The smallest summary body that these tests accept as a successful fetch; the tests that check
// the parsed name expect "Acme Widgets" from it.
const std::string kGoodSummary =
    R"({"quoteSummary":{"result":[{"price":{"longName":"Acme Widgets","regularMarketPrice":10}}],"error":null}})";

FakeAnswer status_answer(int status, std::string body = {}) {
  FakeAnswer a = answer_text(std::move(body));
  a.status = status;
  return a;
}

// Answers in turn; the last one repeats.
FakeHttpServer::Handler in_turn(std::vector<FakeAnswer> answers) {
  // The counter sits behind a shared_ptr so that copies of the handler go on from the same
  // position, and it is atomic so that requests answered on different threads each take their own
  // turn.
  auto next = std::make_shared<std::atomic<size_t>>(0);
  return [answers = std::move(answers), next](const SeenRequest&) {
    // With two answers the index runs 0, 1, 1, 1 and so on. The list must hold at least one
    // answer, since size() - 1 on an empty one would wrap round and index past the end.
    return answers[std::min(next->fetch_add(1), answers.size() - 1)];
  };
}

// Yahoo's session on loopback: the seed sets a new cookie each time, and the crumb is given
// only to a request that carries one.
class FakeYahoo {
 public:
  // The handlers capture this, so they use the object's own counter and crumb answer; a test may
  // register its own handler for the same path afterwards, and that one takes over.
  FakeYahoo() {
    // The page itself is a 404, yet its cookie still counts: fetches that start from this seed
    // succeed. The number in the cookie tells which seed a later request belongs to, beginning
    // with session1.
    server.on("/", [this](const SeenRequest&) {
      FakeAnswer a = status_answer(404, "not here");
      a.headers = {{"Set-Cookie", "A3=session" + std::to_string(++seeds_) + "; Path=/; HttpOnly"}};
      return a;
    });
    server.on("/v1/test/getcrumb", [this](const SeenRequest& r) {
      if (r.header("Cookie").find("A3=session") == std::string::npos) return status_answer(401, "no cookie");
      // The lock pairs with crumb_answers(), which a test may call while the server is answering
      // requests.
      std::lock_guard lock(mu_);
      return crumb_answer_;
    });
    // An empty recommendation list by default, so that tests about the session need not script the
    // related securities.
    server.on(kRecommendPath, answer_text(R"({"finance":{"result":[{"recommendedSymbols":[]}]}})"));
  }

  void crumb_answers(FakeAnswer a) {
    std::lock_guard lock(mu_);
    crumb_answer_ = std::move(a);
  }

  // Each call makes its own HostBudgets, so clients built from separate calls do not draw on one
  // another's budget.
  net::NetEnvironment env() const {
    net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
    return env;
  }

  // Gives the requests for one path in the order the server lists them. The comparison is with the
  // decoded path without its query, so "EURUSD=X" matches a request sent as
  // "EURUSD%3DX?modules=...". The server keeps its record: asking twice gives the same requests
  // again.
  std::vector<SeenRequest> on_path(const std::string& path) const {
    std::vector<SeenRequest> out;
    for (SeenRequest& r : server.requests()) {
      if (r.path == path) out.push_back(std::move(r));
    }
    return out;
  }
  // Counts from the start of the server, not from the last call, so a test that fetches twice must
  // expect the sum of both fetches.
  size_t count(const std::string& path) const { return on_path(path).size(); }

  FakeHttpServer server;

 private:
  std::atomic<int> seeds_{0};
  std::mutex mu_;
  // The trailing newline is there to be trimmed: the summary request is expected to carry
  // "crumb-1" without it.
  FakeAnswer crumb_answer_ = answer_text("crumb-1\n");
};

// ASSERT macros need a function returning void, so a failed creation is recorded with EXPECT and
// handed back as null. Each caller must therefore check the pointer with ASSERT_TRUE before using
// it.
std::shared_ptr<YahooOverviewClient> overview_client(const net::NetEnvironment& env) {
  auto c = YahooOverviewClient::create(env);
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().fmt());
  return c.ok() ? *c : nullptr;
}

// Works as overview_client() does, null on failure included.
std::shared_ptr<YahooProfileClient> profile_client(const net::NetEnvironment& env) {
  auto c = YahooProfileClient::create(env);
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().fmt());
  return c.ok() ? *c : nullptr;
}

// Folds success and failure into one string, so that a table of cases can state either outcome as
// plain text and a mismatch prints the actual error.
std::string error_of(const vek::Result<core::CompanyOverview, DataError>& r) {
  return r.ok() ? "ok" : r.error().fmt();
}

TEST(YahooOverviewFetch, OneFetchSendsSeedCrumbSummaryRecommendationsAndOneQuoteRequest) {
  FakeYahoo yahoo;
  yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
  // The JSON array is put together by hand: the comma is left out only while the text still ends
  // in the opening bracket, that is, before the first symbol.
  std::string recommended = R"({"finance":{"result":[{"recommendedSymbols":[)";
  // Eight symbols, two more than the quote request takes, so AMZN and TSLA must not show up in it.
  // The set also mixes characters that need encoding (^ and =) with ones that do not (- and .).
  for (const char* s : {"MSFT", "^GSPC", "EURUSD=X", "BRK-B", "SHOP.TO", "NVDA", "AMZN", "TSLA"})
    recommended +=
        std::string(recommended.back() == '[' ? "" : ",") + R"({"symbol":")" + s + R"(","score":0.2})";
  yahoo.server.on(kRecommendPath, answer_text(recommended + "]}]}}"));
  // The quotes come in the reverse of the recommended order and cover two of the six symbols asked
  // for. The result must follow the recommendations and leave out symbols without a quote; ^GSPC
  // also shows that a shortName is enough.
  yahoo.server.on(kQuotePath, answer_text(R"({"quoteResponse":{"result":[
      {"symbol":"NVDA","longName":"NVIDIA","currency":"USD","regularMarketPrice":140.1},
      {"symbol":"^GSPC","shortName":"S&P 500","regularMarketPrice":5900}]}})"));

  auto client = overview_client(yahoo.env());
  ASSERT_TRUE(client);
  auto overview = yahoo_overview::fetch_overview(*client, "ACME");
  ASSERT_TRUE(overview.ok()) << overview.error().fmt();
  EXPECT_EQ(overview->name, "Acme Widgets");
  ASSERT_EQ(overview->related.size(), 2u);
  EXPECT_EQ(overview->related[0].symbol, "^GSPC");  // recommendation order
  EXPECT_EQ(overview->related[1].symbol, "NVDA");

  EXPECT_EQ(yahoo.count("/"), 1u);
  EXPECT_EQ(yahoo.count("/v1/test/getcrumb"), 1u);
  auto summaries = yahoo.on_path(kSummaryPath);
  ASSERT_EQ(summaries.size(), 1u);
  const SeenRequest& summary = summaries[0];
  // params holds the decoded values, while target, used further down, holds the text as it was
  // sent.
  EXPECT_EQ(summary.params.find("modules")->second, yahoo_overview::kOverviewModules);
  EXPECT_EQ(summary.params.find("crumb")->second, "crumb-1");  // trimmed
  EXPECT_NE(summary.header("Cookie").find("A3=session1"), std::string::npos);
  EXPECT_EQ(summary.header("User-Agent"), net::kBrowserUserAgent);

  auto quotes = yahoo.on_path(kQuotePath);
  ASSERT_EQ(quotes.size(), 1u);
  // The first six, each percent-encoded, joined by commas.
  EXPECT_EQ(quotes[0].params.find("symbols")->second, "MSFT,^GSPC,EURUSD=X,BRK-B,SHOP.TO,NVDA");
  // The raw target shows what params hides: ^ is sent as %5E and = as %3D, but the commas between
  // symbols stay literal. The quote request carries the session's crumb too.
  EXPECT_NE(quotes[0].target.find("symbols=MSFT,%5EGSPC,EURUSD%3DX,BRK-B,SHOP.TO,NVDA&crumb=crumb-1"),
            std::string::npos)
      << quotes[0].target;
}

TEST(YahooOverviewFetch, TenConcurrentFetchesOnAFreshClientShareOneSeedAndOneCrumb) {
  FakeYahoo yahoo;
  yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
  // The seed answers only once every fetch has started, so they all find the cache empty.
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  // Replaces the default seed handler. It holds the one seed request back until the counter
  // reaches ten.
  yahoo.server.on("/", [&](const SeenRequest&) {
    std::unique_lock lock(mu);
    // The wait is bounded so that a run in which some thread does not start fails on its counts
    // instead of hanging.
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return started == 10; });
    FakeAnswer a = answer_text("");
    a.headers = {{"Set-Cookie", "A3=session1; Path=/"}};
    return a;
  });
  auto client = overview_client(yahoo.env());
  ASSERT_TRUE(client);
  std::vector<std::thread> threads;
  std::atomic<int> succeeded{0};
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&] {
      {
        // The counter changes under the mutex the handler waits with, so the handler cannot check
        // it, miss the change and then sleep through the notification.
        std::lock_guard lock(mu);
        ++started;
      }
      cv.notify_all();
      if (yahoo_overview::fetch_overview(*client, "ACME").ok()) ++succeeded;
    });
  }
  // All fetches must be over before the counts are read, and before the locals that the threads
  // capture by reference go away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded, 10);
  EXPECT_EQ(yahoo.count("/"), 1u);
  EXPECT_EQ(yahoo.count("/v1/test/getcrumb"), 1u);
  // Just the session is shared: each of the ten fetches still sends its own summary request.
  EXPECT_EQ(yahoo.count(kSummaryPath), 10u);
}

// Offline or refused, the fetches that waited for the one crumb fetch in flight are given its
// failure: each sending again in turn held its thread for another whole attempt.
TEST(YahooOverviewFetch, FetchesWaitingForAFailingCrumbShareItsFailure) {
  FakeYahoo yahoo;
  yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
  yahoo.crumb_answers(status_answer(429, "Too Many Requests"));
  auto client = overview_client(yahoo.env());
  ASSERT_TRUE(client);
  // The seed answers only once the other nine wait for the crumb fetch it belongs to.
  std::mutex mu;
  std::condition_variable cv;
  // Unlike the test above, the seed waits for a flag that the test sets itself, after it has seen
  // that all ten callers are blocked.
  bool all_in = false;
  yahoo.server.on("/", [&](const SeenRequest&) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return all_in; });
    FakeAnswer a = answer_text("");
    a.headers = {{"Set-Cookie", "A3=session1; Path=/"}};
    return a;
  });
  // On a runtime's workers, each waiting caller is one wait outside the process, and so one
  // stand-in: ten of them, and every caller waits on the seed or on its crumb fetch.
  RuntimeOptions opts;
  // One worker for each of the ten fetches.
  opts.workers = 10;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  std::vector<std::string> outcomes(10);
  std::atomic<int> done{0};
  for (int i = 0; i < 10; ++i)
    (*rt)->handle().spawn([&, i] {
      // Each task writes its own element, so the vector needs no lock. The element is written
      // before done is raised, so once the test reads ten it can read all the outcomes.
      outcomes[i] = error_of(yahoo_overview::fetch_overview(*client, "ACME"));
      ++done;
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((*rt)->stand_in_count() < 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // This is an EXPECT on purpose of control flow: returning here would leave the seed held and the
  // tasks still using this function's locals.
  EXPECT_EQ((*rt)->stand_in_count(), 10u);
  {
    std::lock_guard lock(mu);
    // The flag stays set, so the seed of the later fetch in this test is answered at once.
    all_in = true;
  }
  cv.notify_all();
  while (done.load() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  (*rt)->shutdown();
  // All ten report the same status error, although the server saw a single crumb request, as the
  // next check shows.
  for (const std::string& o : outcomes) EXPECT_EQ(o, "yahoo crumb http 429");
  EXPECT_EQ(yahoo.count("/v1/test/getcrumb"), 1u);
  EXPECT_EQ(yahoo.count(kSummaryPath), 0u);
  // The failure is not kept: the next fetch starts a new acquisition.
  yahoo.crumb_answers(answer_text("fresh"));
  // A cached failure would return the 429 text here without another crumb request.
  EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "ACME")), "ok");
  EXPECT_EQ(yahoo.count("/v1/test/getcrumb"), 2u);
}

// Each row scripts the summary answers and gives the expected outcome with the number of seeds and
// summary requests. A refusal costs one renewal and one repeat, hence 2 and 2; any other answer
// ends the fetch, hence 1 and 1.
TEST(YahooOverviewFetch, RefusedSessionsAreRenewedExactlyOnce) {
  struct Case {
    const char* name;
    std::vector<FakeAnswer> answers;
    const char* outcome;
    size_t seeds;
    size_t summaries;
  };
  const FakeAnswer good = answer_text(kGoodSummary);
  // Several rows carry a good answer that must not be reached. After a 404 or a 500 it would turn
  // the outcome into "ok" if the client tried again, and after two refusals it would do so on a
  // third try. The 401 row has a good body, so the status alone must count as the refusal.
  // "Unauthorized Widgets" as a company name must not count as one, while the complete quoted word
  // "Unauthorized" does.
  const Case cases[] = {
      {"401", {status_answer(401, kGoodSummary), good}, "ok", 2, 2},
      {"403", {status_answer(403), good}, "ok", 2, 2},
      {"Invalid Crumb",
       {answer_text(R"({"finance":{"error":{"description":"Invalid Crumb"}}})"), good},
       "ok",
       2,
       2},
      {"quoted Unauthorized",
       {answer_text(R"({"finance":{"error":{"code":"Unauthorized"}}})"), good},
       "ok",
       2,
       2},
      {"Invalid Cookie", {answer_text("Invalid Cookie"), good}, "ok", 2, 2},
      {"bare Unauthorized",
       {answer_text(R"({"quoteSummary":{"result":[{"price":{"longName":"Unauthorized Widgets"}}]}})")},
       "ok",
       1,
       1},
      {"404",
       {status_answer(404, R"({"finance":{"error":{"code":"Not Found"}}})"), good},
       "yahoo overview http 404 for ACME",
       1,
       1},
      {"500", {status_answer(500), good}, "yahoo overview http 500 for ACME", 1, 1},
      {"refused twice",
       {status_answer(401), status_answer(403), good},
       "yahoo overview auth failed twice for ACME",
       2,
       2},
      {"empty", {answer_text(R"({"quoteSummary":{"result":[]}})")}, "yahoo overview empty for ACME", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeYahoo yahoo;
    // The client and server are new for each row, so the cache starts empty and the counts start
    // at zero.
    yahoo.server.on(kSummaryPath, in_turn(c.answers));
    auto client = overview_client(yahoo.env());
    ASSERT_TRUE(client);
    EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "ACME")), c.outcome);
    EXPECT_EQ(yahoo.count("/"), c.seeds);
    // Each seed is followed by exactly one crumb request, so the same number serves for both.
    EXPECT_EQ(yahoo.count("/v1/test/getcrumb"), c.seeds);
    EXPECT_EQ(yahoo.count(kSummaryPath), c.summaries);
    // Whatever happened, the crumb in the cache is the one used next: no new seed.
    yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
    EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "ACME")), "ok");
    // This holds after "refused twice" as well: the crumb from the renewal stays in the cache even
    // though its own request was refused.
    EXPECT_EQ(yahoo.count("/"), c.seeds);
  }
}

TEST(YahooOverviewFetch, CrumbFailuresLeaveTheCacheEmpty) {
  struct Case {
    FakeAnswer crumb;
    const char* outcome;
  };
  // The second row has a success status but nothing except whitespace, which trims to an empty
  // crumb and must be an error, not a crumb that is sent.
  const Case cases[] = {
      {status_answer(429, "Too Many Requests"), "yahoo crumb http 429"},
      {answer_text(" \r\n\t "), "yahoo crumb empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    FakeYahoo yahoo;
    yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
    yahoo.crumb_answers(c.crumb);
    auto client = overview_client(yahoo.env());
    ASSERT_TRUE(client);
    EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "ACME")), c.outcome);
    // Without a crumb the fetch stops before the summary request.
    EXPECT_EQ(yahoo.count(kSummaryPath), 0u);
    // The next fetch starts a new acquisition.
    yahoo.crumb_answers(answer_text("fresh"));
    EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "ACME")), "ok");
    // Two seeds mean that the cookie of the failed attempt was not kept for the next one either.
    EXPECT_EQ(yahoo.count("/"), 2u);
    // The failed fetch sent no summary, so the first one recorded belongs to the second fetch.
    EXPECT_EQ(yahoo.on_path(kSummaryPath).at(0).params.find("crumb")->second, "fresh");
  }
}

TEST(YahooOverviewFetch, CrumbAndSymbolArePercentEncodedAndInvalidTickersSendNothing) {
  FakeYahoo yahoo;
  // This crumb holds characters with a meaning of their own in a URL: a slash, a plus, an equals
  // sign and a space.
  yahoo.crumb_answers(answer_text("a/b+c=d e"));
  yahoo.server.on("/v10/finance/quoteSummary/EURUSD=X", answer_text(kGoodSummary));
  auto client = overview_client(yahoo.env());
  ASSERT_TRUE(client);
  EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, "EURUSD=X")), "ok");
  auto summaries = yahoo.on_path("/v10/finance/quoteSummary/EURUSD=X");
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_NE(summaries[0].target.find("/EURUSD%3DX?modules="), std::string::npos) << summaries[0].target;
  // The plus must be sent as %2B and the space as %20; a bare plus in a query is commonly read as
  // a space, which would change the crumb.
  EXPECT_NE(summaries[0].target.find("&crumb=a%2Fb%2Bc%3Dd%20e"), std::string::npos) << summaries[0].target;
  EXPECT_EQ(summaries[0].params.find("crumb")->second, "a/b+c=d e");

  // The fetch above has already caused traffic, so the invalid symbols are measured against this
  // count and not against zero.
  const size_t before = yahoo.server.request_count();
  for (const char* symbol : {"", "AAPL ", "BRK/B", "../x", "A?B"}) {
    // The error repeats the symbol unchanged, so "AAPL " keeps its trailing space and the empty
    // symbol leaves nothing after the colon and space.
    EXPECT_EQ(error_of(yahoo_overview::fetch_overview(*client, symbol)),
              "invalid ticker: " + std::string(symbol));
  }
  EXPECT_EQ(yahoo.server.request_count(), before);
}

TEST(YahooOverviewFetch, FailedRelatedRequestsLeaveRelatedEmpty) {
  FakeYahoo yahoo;
  yahoo.server.on(kSummaryPath, answer_text(kGoodSummary));
  auto client = overview_client(yahoo.env());
  ASSERT_TRUE(client);

  // Recommendations answered 404 with an error body: no symbols, no quote request.
  yahoo.server.on(kRecommendPath,
                  status_answer(404, R"({"finance":{"result":null,"error":{"code":"Not Found"}}})"));
  {
    // The inner block ends this capture before the second one below begins, so each sees the log
    // records of its own fetch.
    log::Capture logs;
    auto o = yahoo_overview::fetch_overview(*client, "ACME");
    ASSERT_TRUE(o.ok());
    EXPECT_TRUE(o->related.empty());
    EXPECT_EQ(yahoo.count(kQuotePath), 0u);
    EXPECT_EQ(logs.count("related fetch failed"), 0u);
  }

  // A quote request that cannot be completed: logged at debug level, the fetch succeeds.
  yahoo.server.on(kRecommendPath,
                  answer_text(R"({"finance":{"result":[{"recommendedSymbols":[{"symbol":"MSFT"}]}]}})"));
  // The redirect leads to a host outside the allowlist. The fetch must stop there, and the refusal
  // becomes the quote error checked in the log below.
  yahoo.server.on(kQuotePath, answer_redirect("http://elsewhere.invalid/v7/finance/quote"));
  log::Capture logs;
  auto o = yahoo_overview::fetch_overview(*client, "ACME");
  ASSERT_TRUE(o.ok()) << o.error().fmt();
  EXPECT_TRUE(o->related.empty());
  EXPECT_EQ(o->name, "Acme Widgets");
  // The earlier fetch sent no quote request, so this single one is from the second fetch: it
  // reached the server and was answered with the redirect.
  EXPECT_EQ(yahoo.count(kQuotePath), 1u);
  const auto records = logs.records();
  auto it = std::find_if(records.begin(), records.end(), [](const log::Record& r) {
    return r.message.starts_with("related fetch failed: ");
  });
  // Must be an ASSERT, since the checks after it read through the iterator.
  ASSERT_NE(it, records.end());
  EXPECT_EQ(it->level, log::Level::Debug);
  EXPECT_EQ(it->target, "vek_data::yahoo_overview");
  EXPECT_EQ(it->message,
            "related fetch failed: yahoo quote send: host not in network allowlist: elsewhere.invalid");
  EXPECT_EQ(it->fields, (std::vector<std::pair<std::string, std::string>>{{"ticker", "ACME"}}));
}

TEST(YahooOverviewFetch, AStalledAnswerEndsAtTheRequestTimeOut) {
  FakeYahoo yahoo;
  FakeAnswer stalled = answer_text(kGoodSummary);
  stalled.delay = std::chrono::minutes(5);  // ends early when the server stops
  yahoo.server.on(kSummaryPath, stalled);
  net::NetEnvironment env = yahoo.env();
  // The time-out is shortened from the outside before the client is created. At 300 ms it ends
  // long before the five-minute delay, and the seed and crumb answers are not delayed.
  env.timeouts.yahoo_request = std::chrono::milliseconds(300);
  auto client = overview_client(env);
  ASSERT_TRUE(client);
  const std::string error = error_of(yahoo_overview::fetch_overview(*client, "ACME"));
  // The prefix names the overview request, so the time-out did not come from the seed or the
  // crumb. Only the start is compared, because the rest of the text is not fixed here.
  EXPECT_TRUE(error.starts_with("yahoo overview send: request timed out")) << error;
}

TEST(YahooSessionClients, ConstructionChecksEachEndpointInOrder) {
  FakeYahoo yahoo;
  net::NetEnvironment env = yahoo.env();
  // Two bases are wrong at once, and the error names the cookie host: that is how the test sees
  // which endpoint is checked first. Each base is then put right in turn to bring out the next
  // error.
  env.bases.yahoo_cookie = "http://cookie.invalid";
  env.bases.yahoo_query2 = "http://query2.invalid";
  auto overview = YahooOverviewClient::create(env);
  ASSERT_FALSE(overview.ok());
  EXPECT_EQ(overview.error(), DataError::other("host not in network allowlist: http://cookie.invalid/"));
  env.bases.yahoo_cookie = yahoo.server.base();
  auto profile = YahooProfileClient::create(env);
  ASSERT_FALSE(profile.ok());
  EXPECT_EQ(
      profile.error(),
      DataError::other("host not in network allowlist: http://query2.invalid/v10/finance/quoteSummary"));
  env.bases.yahoo_query2 = yahoo.server.base();
  env.bases.yahoo_query1 = "http://query1.invalid";
  EXPECT_EQ(YahooOverviewClient::create(env).error(),
            DataError::other("host not in network allowlist: http://query1.invalid/v1/test/getcrumb"));
  // The endpoints are checked against the allowlist alone: creating a client, even up to the last
  // failing check, sends nothing.
  EXPECT_EQ(yahoo.server.request_count(), 0u);
}

// ---- profile ----

constexpr const char* kProfilePath = "/v10/finance/quoteSummary/VTI";
const std::string kStockProfile =
    R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Technology","industry":"Software","country":"Canada"}}]}})";

// Refusals are renewed once, as for the overview, but a 404 or an unreadable body is a successful
// fetch with an unknown profile, where the overview client reports a 404 as an error.
TEST(YahooProfileFetch, OutcomesOfOneSymbol) {
  struct Case {
    const char* name;
    std::vector<FakeAnswer> answers;
    const char* outcome;  // "unknown", "profile" or the error text
    size_t seeds;
    size_t requests;
  };
  const FakeAnswer good = answer_text(kStockProfile);
  // "Invalid Crumb twice" needs one scripted answer, because in_turn() repeats the last one for
  // the second request.
  const Case cases[] = {
      {"200", {good}, "profile", 1, 1},
      {"404", {status_answer(404, "Not Found"), good}, "unknown", 1, 1},
      {"403 then 200", {status_answer(403), good}, "profile", 2, 2},
      {"401 then 200", {status_answer(401), good}, "profile", 2, 2},
      {"Invalid Crumb twice",
       {answer_text("Invalid Crumb")},
       "yahoo profile auth failed twice for VTI",
       2,
       2},
      {"500", {status_answer(500), good}, "yahoo profile http 500 for VTI", 1, 1},
      {"unreadable", {answer_text("<html>")}, "unknown", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeYahoo yahoo;
    yahoo.server.on(kProfilePath, in_turn(c.answers));
    auto client = profile_client(yahoo.env());
    ASSERT_TRUE(client);
    auto profile = yahoo_profile::fetch_profile(*client, "VTI");
    // Reduces the result to one word or the error text. Any coverage other than Full reads as
    // "unknown", so a partly filled profile would not pass for "profile".
    std::string outcome = !profile.ok()                                       ? profile.error().fmt()
                          : profile->profile.coverage == core::Coverage::Full ? "profile"
                                                                              : "unknown";
    EXPECT_EQ(outcome, c.outcome);
    if (outcome == "profile") {
      EXPECT_EQ(profile->country, "Canada");
    }
    EXPECT_EQ(yahoo.count("/"), c.seeds);
    EXPECT_EQ(yahoo.count(kProfilePath), c.requests);
    auto requests = yahoo.on_path(kProfilePath);
    // Guards the access to the first element on the next line.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].params.find("modules")->second, "assetProfile,topHoldings");
  }
}

// A refusal comes back as a value inside an ok result, not as an error, so the caller must look at
// which alternative it holds before taking a profile from it.
TEST(YahooProfileFetch, OneAttemptReportsARefusalToCallersThatRetryThemselves) {
  FakeYahoo yahoo;
  yahoo.server.on(kProfilePath, in_turn({status_answer(403), answer_text(kStockProfile)}));
  auto client = profile_client(yahoo.env());
  ASSERT_TRUE(client);
  auto first = yahoo_profile::fetch_profile_once(*client, "VTI");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(std::holds_alternative<yahoo_overview::Refused>(*first));
  // The caller renews: the crumb was not dropped by the attempt itself.
  yahoo_overview::invalidate_crumb(client->session());
  auto second = yahoo_profile::fetch_profile_once(*client, "VTI");
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(std::holds_alternative<yahoo_profile::FetchedSectorProfile>(*second));
  EXPECT_EQ(std::get<yahoo_profile::FetchedSectorProfile>(*second).profile.entries.size(), 1u);
  EXPECT_EQ(yahoo.count("/"), 2u);
}

// The overview fetch reports an invalid ticker as an error; here it is an ok result with Unknown
// coverage and no entries, so callers cannot tell it from a symbol that Yahoo does not know.
TEST(YahooProfileFetch, InvalidSymbolsGiveTheUnknownProfileWithoutTraffic) {
  FakeYahoo yahoo;
  auto client = profile_client(yahoo.env());
  ASSERT_TRUE(client);
  for (const char* symbol : {"", "BRK/B", "A B"}) {
    auto profile = yahoo_profile::fetch_profile(*client, symbol);
    ASSERT_TRUE(profile.ok()) << symbol;
    EXPECT_EQ(profile->profile.coverage, core::Coverage::Unknown);
    EXPECT_TRUE(profile->profile.entries.empty());
  }
  // The invalid symbols started no session, so the valid symbol below is the first to ask for a
  // crumb and meets this refusal. A session failure is an error, not an unknown profile.
  yahoo.crumb_answers(status_answer(429));
  EXPECT_EQ(yahoo_profile::fetch_profile(*client, "VTI").error(), DataError::other("yahoo crumb http 429"));
  EXPECT_EQ(yahoo.count(kProfilePath), 0u);
  EXPECT_EQ(yahoo.server.request_count(), 2u);  // the seed and the crumb of the last call
}

}  // namespace
}  // namespace vek::data
