// The research source over the Yahoo clients: the offline refusal before any request,
// the deadline, the conversion of the clients' failures, and the local search.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "agent/research/yahoo_source.h"
#include "agent/tests/server_bed.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/search/index.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/temp_dir.h"
#include "data/yahoo/client.h"
#include "data/yahoo/connector.h"
#include "data/yahoo_overview/fetch.h"
#include "data/yahoo_profile/fetch.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;
using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;

// A chart source that counts its requests and can hold each one until released.
class GateChart final : public data::yahoo::ChartHistorySource {
 public:
  // The arguments are ignored, so every ticker and window gets the same answer. The count goes up
  // before the wait, so a request held at the gate is already counted.
  vek::Result<std::vector<data::yahoo::ChartQuote>, data::yahoo::ChartHistoryError> chart_history(
      std::string_view, int64_t, int64_t, std::string_view, std::chrono::steady_clock::time_point) override {
    std::unique_lock lock(mu_);
    ++requests_;
    // The wait gives up the mutex while it blocks. Without that, open_gate could never take the
    // lock to let the request go.
    cv_.wait(lock, [&] { return open_; });
    // A failure wins over a stored answer and is never cleared: after one call to fail, each later
    // request fails too.
    if (failure_) return Err(*failure_);
    return answer_;
  }
  // Closing wakes nobody and stops only requests that have not yet passed the wait, so it has to
  // come before the fetch it should hold.
  void close_gate() {
    std::lock_guard lock(mu_);
    open_ = false;
  }
  void open_gate() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void answer(std::vector<data::yahoo::ChartQuote> quotes) {
    std::lock_guard lock(mu_);
    answer_ = std::move(quotes);
  }
  void fail(data::yahoo::ChartHistoryError e) {
    std::lock_guard lock(mu_);
    failure_ = std::move(e);
  }
  size_t requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  // Open from the start, so only a test that calls close_gate ever blocks.
  bool open_ = true;
  size_t requests_ = 0;
  std::vector<data::yahoo::ChartQuote> answer_;
  std::optional<data::yahoo::ChartHistoryError> failure_;
};

class NoWait final : public data::yahoo::RequestRateLimiter {
 public:
  void acquire() override {}
};

// The budgets sit behind a shared pointer, so copies of the returned environment draw on one set
// of host budgets.
data::net::NetEnvironment loopback(const FakeHttpServer& server) {
  auto env = data::net::NetEnvironment::loopback(server.port());
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
  return env;
}

struct SourceBed {
  // Declared first and so destroyed last, after the clients and the server that work may still be
  // using.
  std::unique_ptr<data::Runtime> runtime = test_runtime();
  FakeHttpServer server;
  std::shared_ptr<GateChart> chart = std::make_shared<GateChart>();
  // Shared with every source the bed builds, so a test can switch the flag after the source
  // exists.
  std::shared_ptr<std::atomic<bool>> offline = std::make_shared<std::atomic<bool>>(false);
  data::testing::TempDir dir;
  research::YahooClients clients;

  SourceBed() {
    auto env = loopback(server);
    // Bars come from the injected chart source; quotes and searches from the fake server.
    auto connected = data::yahoo::YahooClient::create({}, env);
    // A fatal assertion cannot be used in a constructor, so a failed create is recorded here and
    // the expression below falls back to a null connector.
    EXPECT_TRUE(connected.ok());
    // The market client is put together by hand so that the gated chart source takes the place of
    // the real one. The connector pointer uses the aliasing constructor: it points at the
    // connector but shares ownership of the connected client, which therefore lives as long as the
    // connector is in use.
    clients.market = std::make_shared<data::yahoo::YahooClient>(
        data::yahoo::YahooClientConfig{}, chart, std::make_shared<NoWait>(), data::SystemClock::shared(),
        connected.ok()
            ? std::shared_ptr<const data::yahoo::Connector>((*connected), (*connected)->connector())
            : nullptr);
    clients.overview = *data::yahoo_overview::YahooOverviewClient::create(env);
    clients.profile = *data::yahoo_profile::YahooProfileClient::create(env);
  }
  // The gate opens before the shutdown. A chart request still held there could otherwise never
  // return, and the runtime would be stopped with a call blocked inside it.
  ~SourceBed() {
    chart->open_gate();
    runtime->shutdown();
  }
  // Each call builds a new source from the clients as they stand, so a test changes clients first
  // and then asks for a source.
  std::shared_ptr<ResearchSource> source(std::chrono::steady_clock::duration deadline = 10s) {
    return research::yahoo_research_source(clients, runtime->handle(), {offline, deadline});
  }
};

// Turns one callback answer into a value the test can wait for. The reply captures this, so the
// object must stay in place until the answer arrives, and each object serves one call: a second
// set_value would throw.
template <class T>
struct PendingAnswer {
  std::promise<AgentResult<T>> promise;
  // Declared after the promise because members are initialised in order and the future is taken
  // from it.
  std::future<AgentResult<T>> future = promise.get_future();
  AgentReply<T> reply() {
    return [this](AgentResult<T> r) { promise.set_value(std::move(r)); };
  }
  // Can be called once only, since taking the value leaves the future empty.
  AgentResult<T> get() {
    EXPECT_EQ(future.wait_for(kDeadline), std::future_status::ready);
    return future.get();
  }
};

// All prices are 1, so the bars differ by timestamp alone, which is what the ordering test looks
// at.
data::yahoo::ChartQuote chart_quote(int64_t timestamp) {
  data::yahoo::ChartQuote q;
  q.timestamp = timestamp;
  q.open = q.high = q.low = q.close = q.adjclose = core::dec("1");
  return q;
}

TEST(YahooResearchSource, OfflineRefusesEveryLiveOperationBeforeAnyRequest) {
  SourceBed bed;
  auto opened = data::search::Index::open(bed.dir.path());
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(opened->index
                  ->add_security_doc(core::SecurityId("AAPL"), "AAPL", "Apple Inc.", core::SecurityKind::Held)
                  .ok());
  ASSERT_TRUE(opened->index->commit().ok());
  // Set before bed.source() is called, so that the source gets the index.
  bed.clients.index = opened->index;
  bed.offline->store(true);
  auto source = bed.source();
  const AgentError offline = research::offline_error();
  // Pins the exact text, retry flag and code once; the checks below then compare with this one
  // value.
  EXPECT_EQ(offline, (AgentError{"Vek reports the machine is offline", false, ErrorCode::NetworkOffline}));

  PendingAnswer<std::vector<core::Quote>> quotes;
  // No tickers are asked for, and the call is still refused: the offline check comes before an
  // empty list could be answered as a success.
  source->fetch_quotes({}, false, CancelToken{}, quotes.reply());
  EXPECT_EQ(quotes.get().error(), offline);
  PendingAnswer<std::vector<core::PriceBar>> bars;
  source->fetch_bars("AAPL", core::Instant{}, core::Instant{}, "1d", CancelToken{}, bars.reply());
  EXPECT_EQ(bars.get().error(), offline);
  PendingAnswer<core::CompanyOverview> overview;
  source->fetch_overview("AAPL", CancelToken{}, overview.reply());
  EXPECT_EQ(overview.get().error(), offline);
  PendingAnswer<core::SectorProfile> profile;
  source->fetch_profile("AAPL", CancelToken{}, profile.reply());
  EXPECT_EQ(profile.get().error(), offline);
  PendingAnswer<std::vector<RemoteSymbolHit>> remote;
  // A limit of 0 is refused in the same way.
  source->search_symbols("apple", 0, CancelToken{}, remote.reply());
  EXPECT_EQ(remote.get().error(), offline);
  // Read after all five refusals. Bars would show up in the chart source's count and the other
  // operations in the server's.
  EXPECT_EQ(bed.chart->requests(), 0u);
  EXPECT_EQ(bed.server.request_count(), 0u);

  // The flag is still set, but local search does not look at it. The query matches the start of
  // the name Apple, not the ticker AAPL.
  auto local = source->search_local("app", 5);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].ticker, "AAPL");
  EXPECT_EQ(local[0].kind, core::HitKind::Held);

  // The earlier source was built with the index, so a new one is needed to show that no index
  // means no hits.
  bed.clients.index = nullptr;
  EXPECT_TRUE(bed.source()->search_local("app", 5).empty());
}

// A source built with the local index only answers every live operation with an error
// naming the absent client, and still searches locally.
TEST(YahooResearchSource, AnAbsentClientIsAnErrorNotACrash) {
  std::unique_ptr<data::Runtime> runtime = test_runtime();
  // All client pointers are null here, the index included.
  auto source = research::yahoo_research_source({}, runtime->handle());
  // The error is not retryable, since asking again cannot make a client appear.
  const auto missing = [](const char* client) {
    return AgentError{std::string("no ") + client + " client is configured for research", false,
                      ErrorCode::UpstreamError};
  };

  PendingAnswer<std::vector<core::Quote>> quotes;
  source->fetch_quotes({"AAPL"}, false, CancelToken{}, quotes.reply());
  EXPECT_EQ(quotes.get().error(), missing("market"));
  PendingAnswer<std::vector<core::PriceBar>> bars;
  source->fetch_bars("AAPL", core::Instant{}, core::Instant{}, "1d", CancelToken{}, bars.reply());
  EXPECT_EQ(bars.get().error(), missing("market"));
  PendingAnswer<core::CompanyOverview> overview;
  source->fetch_overview("AAPL", CancelToken{}, overview.reply());
  EXPECT_EQ(overview.get().error(), missing("overview"));
  PendingAnswer<core::SectorProfile> profile;
  source->fetch_profile("AAPL", CancelToken{}, profile.reply());
  EXPECT_EQ(profile.get().error(), missing("profile"));
  PendingAnswer<std::vector<RemoteSymbolHit>> remote;
  // Symbol search goes through the market client, so the error names that one.
  source->search_symbols("apple", 5, CancelToken{}, remote.reply());
  EXPECT_EQ(remote.get().error(), missing("market"));
  EXPECT_TRUE(source->search_local("app", 5).empty());
  runtime->shutdown();
}

TEST(YahooResearchSource, AnUpstreamSlowerThanTheDeadlineTimesOut) {
  SourceBed bed;
  // The held request never answers by itself, so the reply can only come from the deadline.
  bed.chart->close_gate();
  auto source = bed.source(50ms);
  PendingAnswer<std::vector<core::PriceBar>> bars;
  source->fetch_bars("AAPL", core::Instant{}, core::Instant{} + 24h, "1d", CancelToken{}, bars.reply());
  // The text is fixed: it says 30s although this source was given 50ms. The reply must come once
  // only, because the pending answer is destroyed before the bed's destructor lets the held
  // request finish.
  EXPECT_EQ(bars.get().error(),
            (AgentError{"research request timed out after 30s", true, ErrorCode::Timeout}));
}

TEST(YahooResearchSource, BarsComeOldestFirstAndFailuresConvert) {
  SourceBed bed;
  // These are 21:00 UTC on 2, 1 and 3 January 2024, out of order on purpose.
  bed.chart->answer({chart_quote(1704229200), chart_quote(1704142800), chart_quote(1704315600)});
  auto source = bed.source();
  PendingAnswer<std::vector<core::PriceBar>> bars;
  source->fetch_bars("AAPL", core::Instant{}, core::Instant{} + 24h, "1d", CancelToken{}, bars.reply());
  auto got = bars.get();
  ASSERT_TRUE(got);
  // All three bars return although the window asked for is a single day: the source sorts but
  // leaves cutting to the window to its caller.
  ASSERT_EQ(got->size(), 3u);
  EXPECT_TRUE(std::is_sorted(got->begin(), got->end(), [](auto& a, auto& b) { return a.ts < b.ts; }));

  // The stored answer is still there, but the failure takes precedence. The ticker in the
  // converted message comes from the call, here MSFT.
  bed.chart->fail({data::yahoo::ChartHistoryError::Kind::Request, "connection refused"});
  PendingAnswer<std::vector<core::PriceBar>> failed;
  source->fetch_bars("MSFT", core::Instant{}, core::Instant{} + 24h, "1d", CancelToken{}, failed.reply());
  EXPECT_EQ(failed.get().error(), (AgentError{"network error: yahoo bars fetch for MSFT: connection refused",
                                              true, ErrorCode::UpstreamError}));
}

TEST(YahooResearchSource, TheConversionTable) {
  using core::CoreError;
  using data::DataError;
  struct Case {
    const char* name;
    AgentError got;
    AgentError want;
  };
  // The conversion goes by the error's type, not its words. "connection refused" inside
  // DataError::other becomes invalid params and is not retryable, while a core network error is
  // retryable even when wrapped in a DataError. A wrapped network error reading "offline" is an
  // upstream error too, not NetworkOffline.
  const std::vector<Case> cases = {
      {"a core network error",
       research::from_client_error(CoreError::network("yahoo bars fetch for X: boom")),
       {"network error: yahoo bars fetch for X: boom", true, ErrorCode::UpstreamError}},
      {"an unknown security",
       research::from_client_error(CoreError::unknown_security("ZZZ")),
       {CoreError::unknown_security("ZZZ").fmt(), false, ErrorCode::NotFound}},
      {"invalid input keeps its text",
       research::from_client_error(CoreError::invalid_input("yahoo bars parse")),
       AgentError::invalid_params("yahoo bars parse")},
      {"a transport failure",
       research::from_client_error(DataError(data::net::HttpError{})),
       {"network error: " + DataError(data::net::HttpError{}).fmt(), true, ErrorCode::UpstreamError}},
      {"a wrapped network error",
       research::from_client_error(DataError::from_core(CoreError::network("offline"))),
       {"network error: offline", true, ErrorCode::UpstreamError}},
      {"a failed symbol search",
       research::from_client_error(DataError::other("yahoo symbol search: connection refused")),
       AgentError::invalid_params("yahoo symbol search: connection refused")},
      {"re-authentication refused twice",
       research::from_client_error(DataError::other("yahoo overview auth failed twice for AAPL")),
       AgentError::invalid_params("yahoo overview auth failed twice for AAPL")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(YahooResearchSource, QuoteBatchOutcomes) {
  data::yahoo::QuoteBatch some;
  core::Quote q;
  q.security_id = core::SecurityId("AAPL");
  // The same quote twice, so a count of two also shows that duplicates are not merged.
  some.quotes = {q, q};
  // One failure beside two quotes: the batch counts as a success and the failure does not appear
  // in the result.
  some.failures = {{"MSFT", "yahoo returned no quote data"}};
  auto two = research::quotes_outcome(some);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);

  // With no quotes at all, the failures are joined in their order as "ticker: reason", parted by
  // semicolons.
  data::yahoo::QuoteBatch none;
  none.failures = {{"A", "yahoo quote fetch timed out"},
                   {"B", "yahoo returned no quote data"},
                   {"C", "yahoo quote fetch failed"}};
  EXPECT_EQ(
      research::quotes_outcome(none).error(),
      (AgentError{"quote fetch failed for all tickers: A: yahoo quote fetch timed out; B: yahoo returned "
                  "no quote data; C: yahoo quote fetch failed",
                  true, ErrorCode::UpstreamError}));
  // No quotes and no failures is a success with an empty list; the error needs at least one
  // failure.
  EXPECT_TRUE(research::quotes_outcome({})->empty());
}

TEST(YahooResearchSource, RefusedSymbolsAndAFailedSearchOverTheClients) {
  SourceBed bed;
  // The body is valid JSON but holds no list of symbols.
  bed.server.on("/v1/finance/search", [](const data::testing::SeenRequest&) {
    FakeAnswer a = data::testing::answer_text("{\"news\":[]}");
    a.content_type = "application/json";
    return a;
  });
  auto source = bed.source();

  PendingAnswer<core::CompanyOverview> overview;
  source->fetch_overview("", CancelToken{}, overview.reply());
  // The refused ticker is quoted after the colon, so an empty one leaves nothing there.
  EXPECT_EQ(overview.get().error(), AgentError::invalid_params("invalid ticker: "));
  PendingAnswer<core::SectorProfile> profile;
  // A symbol with a blank is treated differently here: the overview client reports an error, the
  // profile client an empty profile of unknown coverage.
  source->fetch_profile("BRK B", CancelToken{}, profile.reply());
  auto empty = profile.get();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries.empty());
  EXPECT_EQ(empty->coverage, core::Coverage::Unknown);
  // Checked before the search below, which does reach the server: neither symbol above led to a
  // request.
  EXPECT_EQ(bed.server.request_count(), 0u);

  PendingAnswer<std::vector<RemoteSymbolHit>> remote;
  source->search_symbols("apple", 5, CancelToken{}, remote.reply());
  auto failed = remote.get();
  ASSERT_FALSE(failed);
  // A failed search arrives as invalid params, as in the conversion table, and so does not look
  // like a network error to the caller.
  EXPECT_EQ(failed.error().code, ErrorCode::InvalidParams);
  EXPECT_TRUE(failed.error().message.starts_with("yahoo symbol search: ")) << failed.error().message;
}

}  // namespace
}  // namespace vek::agent::testing
