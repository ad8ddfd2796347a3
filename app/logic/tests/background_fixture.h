/*
 * Builds the surroundings a background test runs in: a market that answers from maps, phases that
 * note each cycle's flags, and a fixture that joins both to a repository, a runtime and a manual
 * clock. A test scripts the answers, starts the loop, blocks until the loop begins a wait, then
 * advances the clock to let the next cycle run. Since the loop runs on the runtime's threads, the
 * fakes and the list of waits are kept behind mutexes. The last fixture builds the loop state
 * without starting the loop, so that a test can call one phase on its own thread.
 */
#pragma once
// The background loop against in-memory market data and a migrated temporary database:
// a scripted market, phases that record each cycle, and a loop on a manual clock whose
// waits the test follows.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/services/background/background.h"
#include "app/logic/services/background/sync_loop.h"
#include "data/repo/settings.h"
#include "data/runtime.h"
#include "data/tests/store_fixture.h"
#include "data/yahoo/vocabulary.h"

namespace vek::app::background::testing {

using namespace std::chrono_literals;

// A wall time: 2026-03-16 (Monday) 15:00 UTC, 11:00 in New York, the market open.
inline std::chrono::system_clock::time_point monday_1500_utc() {
  return std::chrono::sys_days(std::chrono::year(2026) / 3 / 16) + 15h;
}

// Midnight UTC of the day, plus `at`.
inline core::Instant utc(int y, unsigned m, unsigned d, std::chrono::minutes at = 0min) {
  return core::Instant(std::chrono::sys_days(std::chrono::year(y) / m / d) + at);
}

// Whole seconds since the epoch, as the stores keep a timestamp.
inline int64_t secs(core::Instant t) {
  // Floor rounds towards the past, also before 1970: half a second before the epoch gives -1,
  // where a plain cast would give 0.
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

inline core::Quote quote(const std::string& ticker, const char* last, core::Instant ts = {}) {
  core::Quote q;
  q.security_id = core::SecurityId(ticker);
  q.last = core::dec(last);
  q.ts = ts;
  q.source = "yahoo";
  return q;
}

// All four prices are the same, so a test's expectation does not depend on which of them the code
// reads.
inline core::PriceBar price_bar(core::Instant ts, const char* close) {
  core::PriceBar b;
  b.ts = ts;
  b.open = b.high = b.low = b.close = core::dec(close);
  b.source = "yahoo";
  return b;
}

// Answers as scripted and records what was asked. Safe from several threads.
class FakeMarket final : public MarketData {
 public:
  // Owns copies of the tickers, because the span passed to fetch_quotes need not outlive the call.
  struct QuoteCall {
    std::vector<std::string> tickers;
    bool force = false;
  };
  // Shared by bar and split-event requests; for events the interval stays empty.
  struct BarCall {
    std::string symbol;
    int64_t start = 0;
    int64_t end = 0;
    std::string interval;  // bars only
  };
  using BarsAnswer = Result<std::vector<core::PriceBar>, core::CoreError>;

  // Every ticker ends up either in quotes or in failures. With one known and one unknown ticker
  // the batch says attempted 2, failed 1 and, by default, network_failures 1.
  QuoteBatch fetch_quotes(std::span<const std::string> tickers, bool force) override {
    std::lock_guard lock(mu_);
    quote_calls.push_back({{tickers.begin(), tickers.end()}, force});
    QuoteBatch out;
    for (const std::string& t : tickers) {
      ++out.attempted;
      if (auto it = quotes.find(t); it != quotes.end()) {
        out.quotes.push_back(it->second);
        continue;
      }
      // The flag decides whether an unknown ticker looks like a lost connection or like a symbol
      // without data; only the former adds to network_failures.
      const bool network = !unknown_is_not_network;
      out.failures.emplace_back(t, network ? "request timed out" : "no data");
      ++out.failed;
      if (network) ++out.network_failures;
    }
    // Zero attempts stands for a batch that needed no request; the quotes and failures gathered
    // above stay in it.
    if (quotes_from_cache) out.attempted = 0;
    return out;
  }
  BarsAnswer fetch_bars(std::string_view symbol, std::string_view interval, int64_t start,
                        int64_t end) override {
    std::lock_guard lock(mu_);
    bar_calls.push_back({std::string(symbol), start, end, std::string(interval)});
    // The scripted bars come back whole: neither the interval nor the start and end filter them,
    // so a test checks the requested window through bar_calls.
    if (auto it = bars.find(std::string(symbol)); it != bars.end()) return it->second;
    return Err(core::CoreError::network("no chart for " + std::string(symbol)));
  }
  Result<std::vector<SymbolHit>, data::DataError> search_symbols(std::string_view query,
                                                                 size_t limit) override {
    std::lock_guard lock(mu_);
    searches.push_back(std::string(query));
    search_limits.push_back(limit);
    // The query is already recorded here, so a failing search can still be counted. The flag wins
    // over scripted hits, and a query without hits is an empty success, not an error.
    if (search_fails) return Err(data::DataError::other("yahoo symbol search: offline"));
    if (auto it = hits.find(std::string(query)); it != hits.end()) return it->second;
    return std::vector<SymbolHit>{};
  }
  std::optional<core::SecurityType> classify_security(std::string_view ticker) override {
    std::vector<SymbolHit> found;
    {
      // The lock covers only the record and the copy of the hits; the comparison below works on
      // that copy.
      std::lock_guard lock(mu_);
      classified.push_back(std::string(ticker));
      if (auto it = hits.find(std::string(ticker)); it != hits.end()) found = it->second;
    }
    for (const SymbolHit& h : found) {
      // The map is looked up by the exact ticker, but a hit's symbol may differ in case. The first
      // match decides the type, and hits for other symbols are passed over.
      if (same_ignoring_case(h.symbol, ticker))
        return data::yahoo::security_type_from_quote_type(h.quote_type);
    }
    return std::nullopt;
  }

  Result<ChartEvents, data::yahoo::YahooError> fetch_split_events(std::string_view ticker, int64_t start,
                                                                  int64_t end) override {
    std::lock_guard lock(mu_);
    event_calls.push_back({std::string(ticker), start, end, {}});
    if (auto it = events.find(std::string(ticker)); it != events.end()) return it->second;
    return Err(data::yahoo::YahooError{data::yahoo::YahooError::Kind::EmptyDataSet,
                                       "yahoo events fetch for " + std::string(ticker) + ": no chart"});
  }

  // Replaces an earlier answer for the symbol. The setters take no lock, so call them only while
  // no cycle can be reading the maps.
  void set_bars(const std::string& symbol, BarsAnswer answer) {
    bars.insert_or_assign(symbol, std::move(answer));
  }
  void set_bars(const std::string& symbol, std::vector<core::PriceBar> answer) {
    set_bars(symbol, BarsAnswer(std::move(answer)));
  }
  void set_splits(const std::string& ticker, std::vector<data::yahoo::SplitEvent> splits) {
    events.insert_or_assign(ticker,
                            Result<ChartEvents, data::yahoo::YahooError>(ChartEvents{{}, std::move(splits)}));
  }

  // Returns a copy made under the lock, for tests whose loop is running on another thread.
  std::vector<QuoteCall> quote_log() {
    std::lock_guard lock(mu_);
    return quote_calls;
  }

  // Scripted answers; set them before the loop runs.
  std::map<std::string, core::Quote> quotes;  // a ticker without one fails
  bool unknown_is_not_network = false;
  bool quotes_from_cache = false;
  std::map<std::string, BarsAnswer> bars;
  std::map<std::string, std::vector<SymbolHit>> hits;
  bool search_fails = false;
  std::map<std::string, Result<ChartEvents, data::yahoo::YahooError>> events;  // a ticker without any fails

  // Records of the calls in the order they came. Reading them directly is for phases called on the
  // test's own thread, or for a loop known to be waiting.
  std::vector<QuoteCall> quote_calls;
  std::vector<BarCall> bar_calls;
  std::vector<BarCall> event_calls;
  std::vector<std::string> searches;
  std::vector<size_t> search_limits;
  std::vector<std::string> classified;

 private:
  static bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  std::mutex mu_;
};

// Records the flags of every cycle that reached the later phases.
class RecordingPhases final : public CyclePhases {
 public:
  struct Seen {
    uint64_t cycle = 0;
    bool first = false;
    bool prices_requested = false;
    bool offline = false;
    bool split_sync = false;
  };
  // Adds the cycle's entry before running the hook, so the hook already finds its own cycle in
  // cycles(). The split flag starts false and is set later.
  void refresh_price_bars(LoopState& loop, Cycle& cycle) override {
    std::lock_guard lock(mu);
    seen.push_back({loop.cycle_count, cycle.first_cycle, cycle.prices_requested, cycle.offline, false});
    if (during_cycle) during_cycle(loop.cycle_count);
  }
  void sync_splits(LoopState&, Cycle&) override {
    std::lock_guard lock(mu);
    // Marks the newest entry, so refresh_price_bars must have run before this in the same cycle.
    seen.back().split_sync = true;
  }
  std::vector<Seen> cycles() {
    std::lock_guard lock(mu);
    return seen;
  }
  // Runs on the loop's thread in the middle of a cycle and with mu held; set it before the loop
  // starts.
  std::function<void(uint64_t)> during_cycle;

 private:
  // Recursive so that during_cycle may call cycles() on the same thread without locking itself
  // out.
  std::recursive_mutex mu;
  std::vector<Seen> seen;
};

struct LoopFixture : data::store_testing::StoreFixture {
  void SetUp() override {
    StoreFixture::SetUp();
    auto rt = data::Runtime::create({.workers = 2, .clock = clock, .on_job_exception = nullptr});
    ASSERT_TRUE(rt.ok());
    runtime = std::move(*rt);
    // The deleter does nothing because the store fixture keeps ownership of the repository; this
    // pointer only lends it to the loop.
    inputs.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    inputs.market = market;
    inputs.phases = phases;
    inputs.benchmark_ticker->value = "SPY";
    // Called as the loop begins a wait. It captures the fixture, so the loop has to be stopped
    // before the fixture goes away, which TearDown does.
    inputs.on_wait = [this](std::chrono::nanoseconds length) {
      {
        std::lock_guard lock(mu);
        waits.push_back(length);
      }
      cv.notify_all();
    };
  }
  void TearDown() override {
    // The check covers a SetUp that stopped before the runtime was made.
    if (runtime) runtime->shutdown();
    runtime.reset();
  }

  // A pinned security, so it is active.
  void add_active(const std::string& id, const std::optional<std::string>& ticker,
                  const std::string& type = "stock", const std::string& currency = "USD",
                  const std::string& name = "Name") {
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, is_pinned) VALUES (?, ?, ?, ?, "
        "?, 1)",
        {id, ticker, name, type, currency});
  }

  // Set what the loop needs in inputs before this call. Values behind its shared pointers, such as
  // the sync interval, can still be changed afterwards.
  BackgroundHandle start_loop() { return start(runtime->handle(), inputs); }

  // Waits (in real time) until the loop has begun `n` waits; false after 30 s.
  bool wait_for_waits(size_t n) {
    std::unique_lock lock(mu);
    // Counts waits since the start of the test, so one that began before this call is not missed.
    // The timeout uses real time because the manual clock moves only when told to.
    return cv.wait_for(lock, 30s, [&] { return waits.size() >= n; });
  }
  std::vector<std::chrono::nanoseconds> wait_lengths() {
    std::lock_guard lock(mu);
    return waits;
  }
  std::vector<std::string> activity_lines(const BackgroundHandle& h) {
    std::vector<std::string> out;
    // An entry with an outcome gets the prefix "failed: ", so that tests can compare news and
    // failures as plain strings.
    for (const auto& e : h.activity->snapshot()) out.push_back((e.outcome ? "failed: " : "") + e.message);
    return out;
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(monday_1500_utc());
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<FakeMarket> market = std::make_shared<FakeMarket>();
  std::shared_ptr<RecordingPhases> phases = std::make_shared<RecordingPhases>();
  BackgroundInputs inputs;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::chrono::nanoseconds> waits;
};

// A loop state over the fixture's database for calling one phase directly.
struct PhaseFixture : LoopFixture {
  void SetUp() override {
    LoopFixture::SetUp();
    // Built after the base SetUp, which fills inputs. No loop is started, so nothing else touches
    // the state while a test calls a phase.
    bg = std::make_unique<Background>(make_background(inputs, clock));
  }
  LoopState& loop() { return *bg->state; }
  std::vector<std::string> activity() { return activity_lines(bg->handle); }
  std::unique_ptr<Background> bg;
};

}  // namespace vek::app::background::testing
