#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/logic/services/workers/history_queue.h"
#include "app/logic/services/workers/history_sync.h"
#include "app/logic/services/workers/history_worker.h"
#include "app/logic/services/workers/price_refresh.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "data/net/host_budget.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/store_fixture.h"
#include "data/yahoo/client.h"
#include "data/yahoo/daily_bars.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using core::Instant;

// A clock whose sleeps return at once, moving it to the time slept for: the worker's
// waits show up as a timeline without a thread waiting.
class SteppingClock final : public data::Clock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  std::chrono::system_clock::time_point wall() const override {
    std::lock_guard lock(mu_);
    return wall_start_ + (now_ - TimePoint{});
  }
  data::Wake sleep_until(TimePoint until, const data::CancelToken* = nullptr) const override {
    std::lock_guard lock(mu_);
    if (until > now_) now_ = until;
    return data::Wake::Reached;
  }
  void advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mu_);
    now_ += d;
  }

 private:
  mutable std::mutex mu_;
  mutable TimePoint now_{};
  std::chrono::system_clock::time_point wall_start_ = std::chrono::system_clock::time_point{} + 490000h;
};

// Midnight UTC, `n` days after 2024-10-04.
Instant day_start(int n) { return Instant{} + std::chrono::hours(24 * (20000 + n)); }

core::PriceBar yahoo_bar(int n, int close) {
  core::PriceBar b;
  b.ts = day_start(n);
  b.open = b.high = b.low = b.close = core::Decimal(close);
  b.volume = 100;
  b.source = "yahoo";
  return b;
}

using Answer = vek::Result<std::vector<core::PriceBar>, core::CoreError>;

struct FakeSource final : data::yahoo::DailyBarSource {
  Answer fetch_daily_bars(std::string_view symbol, Instant, Instant) override {
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch());
    calls.push_back({std::string(symbol), at});
    return answer(static_cast<int>(calls.size()));
  }
  std::optional<core::Currency> quoted_currency(std::string_view symbol) const override {
    const auto found = currencies.find(std::string(symbol));
    return found == currencies.end() ? std::nullopt : std::optional(found->second);
  }
  std::shared_ptr<const data::Clock> clock;
  std::function<Answer(int)> answer = [](int) { return std::vector<core::PriceBar>{}; };
  std::vector<std::pair<std::string, std::chrono::milliseconds>> calls;
  std::map<std::string, core::Currency> currencies;  // what the answers named
};

// ------------------------------------------------------------------------ the queue

struct QueueFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    ctx.queue = std::make_shared<HistoryQueue>();
    ctx.generation = std::make_shared<std::atomic<uint64_t>>(1);
    ctx.unavailable_markers = std::make_shared<window::SharedIdSet>();
    ctx.clock = clock;
  }
  void TearDown() override { scope.dispose(); }
  std::vector<HistoryRequest> sent() { return ctx.queue->take_waiting_or_idle(); }

  testing::TempHome home;
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point{} + 490000h);
  reactive::Scope scope;
  state::AppState s;
  HistoryEnqueueContext ctx;
};

TEST_F(QueueFixture, OrdinaryRequestsWithinTwoHundredMillisecondsAreSentOnce) {
  const HistoryItems aapl = {{"AAPL", "AAPL"}};
  struct Case {
    std::chrono::milliseconds gap;
    size_t sent;
  };
  for (const Case c : {Case{100ms, 1}, Case{199ms, 1}, Case{200ms, 2}, Case{250ms, 2}}) {
    SCOPED_TRACE(c.gap.count());
    clock->advance(1s);  // past every earlier key
    enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
    clock->advance(c.gap);
    enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
    EXPECT_EQ(sent().size(), c.sent);
  }
  clock->advance(1s);
  enqueue_history_fetch(ctx, s, {{"AAPL", "AAPL"}, {"AAPL", "AAPL"}}, day_start(0), day_start(10));
  EXPECT_EQ(sent().size(), 1u) << "the same item twice in one call";
  enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10) + 1s);
  EXPECT_EQ(sent().size(), 1u) << "a window a second longer is another key";
}

// An ask whose answer the window voided (the stored data moved while it was read) is made
// again by its pane at once: it is no duplicate of that ask, though one of the new ask is.
TEST_F(QueueFixture, AnAskWhoseAnswerWasVoidedIsSentAgainAtOnce) {
  ctx.asks = std::make_shared<std::atomic<uint64_t>>(0);
  ctx.voided = std::make_shared<std::atomic<uint64_t>>(0);
  const HistoryItems aapl = {{"AAPL", "AAPL"}};
  const auto asks_sent = [&] {
    std::vector<uint64_t> out;
    for (const HistoryRequest& r : sent()) out.push_back(r.ask);
    return out;
  };
  enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
  clock->advance(50ms);
  enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
  EXPECT_EQ(asks_sent(), (std::vector<uint64_t>{1}));
  ctx.voided->store(1);
  clock->advance(50ms);
  enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
  clock->advance(50ms);
  enqueue_history_fetch(ctx, s, aapl, day_start(0), day_start(10));
  EXPECT_EQ(asks_sent(), (std::vector<uint64_t>{2})) << "the new ask's answer still stands";
}

// Each hand-over is one job reading the stored series and one write to the window: the
// requests of one enqueue, or those waiting as the hold begins, go in one hand-over.
TEST_F(QueueFixture, AWindowRequestWaitingWhenTheHoldBeginsIsShownItsStoredDataOnce) {
  std::vector<std::vector<std::string>> shown;
  ctx.queue->set_held_arrival([&](std::vector<HistoryRequest> rs) {
    shown.emplace_back();
    for (const auto& r : rs) shown.back().push_back(r.ticker);
  });
  HistoryRequest backfill;
  backfill.ticker = "BACK";
  backfill.generation = ctx.generation;
  backfill.background = true;
  ASSERT_TRUE(ctx.queue->send(backfill));
  enqueue_history_fetch(ctx, s, {{"AAPL", "AAPL"}, {"MSFT", "MSFT"}}, day_start(0), day_start(10));
  EXPECT_TRUE(shown.empty()) << "not held yet";
  ctx.queue->hold(true);
  using Shown = std::vector<std::vector<std::string>>;
  EXPECT_EQ(shown, (Shown{{"AAPL", "MSFT"}})) << "the window's requests, not the background's";
  ctx.queue->hold(true);
  EXPECT_EQ(shown.size(), 1u) << "a hold already on shows nothing again";

  HistoryItems sweep;
  for (int i = 0; i < 100; ++i) sweep.emplace_back("S" + std::to_string(i), "S" + std::to_string(i));
  enqueue_history_fetch(ctx, s, sweep, day_start(0), day_start(10));
  ASSERT_EQ(shown.size(), 2u) << "a sweep past the queue's bound is still one hand-over";
  EXPECT_EQ(shown[1].size(), 100u);
  EXPECT_EQ(shown[1].back(), "S99");
  size_t waiting = 0;
  for (auto batch = sent(); !batch.empty(); batch = sent()) waiting += batch.size();
  EXPECT_EQ(waiting, 103u) << "all still wait for their fetch";
}

TEST_F(QueueFixture, RequestsCarryTheGenerationAndTheKnownHistoryStart) {
  s.history.first_dates.set(std::make_shared<const std::map<std::string, Instant>>(
      std::map<std::string, Instant>{{"OLD", Instant{}}}));
  ctx.generation->store(7);
  enqueue_history_fetch(ctx, s, {{"OLD", "OLD"}, {"NEW", "NEW"}}, day_start(0), day_start(10));
  enqueue_stale_history_refresh(ctx, {{"OLD", "OLD"}}, day_start(0), day_start(10));
  auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].history_start_hint, Instant{}) << "a start of 0 is 1970-01-01";
  EXPECT_EQ(requests[1].history_start_hint, std::nullopt);
  EXPECT_EQ(requests[0].generation, ctx.generation);
  EXPECT_EQ(requests[0].generation_at_enqueue, 7u);
  EXPECT_FALSE(requests[0].is_refresh);
  EXPECT_EQ(requests[2].generation, nullptr);
  EXPECT_EQ(requests[2].history_start_hint, std::nullopt);
  EXPECT_TRUE(requests[2].is_refresh);
  EXPECT_EQ(requests[2].mode, kModeOrdinary);
}

// A sweep over more securities than the queue holds: the rest waits its turn, in order,
// without a warning per request; only a closed queue refuses, said once per call.
TEST_F(QueueFixture, ASweepPastTheBoundWaitsItsTurnAndOnlyAClosedQueueWarnsOncePerCall) {
  vek::log::Capture log;
  HistoryItems sweep;
  for (int i = 0; i < 200; ++i) sweep.emplace_back("S" + std::to_string(i), "S" + std::to_string(i));
  enqueue_history_fetch(ctx, s, sweep, day_start(0), day_start(1));
  enqueue_stale_history_refresh(ctx, {{"D", "D"}}, day_start(0), day_start(1));
  enqueue_forced_history_fetch(ctx, s, {{"E", "E"}});
  EXPECT_EQ(ctx.queue->waiting(), 202u);
  EXPECT_EQ(log.count("history fetch queue full or closed"), 0u);

  std::vector<std::string> order;
  for (auto batch = sent(); !batch.empty(); batch = sent()) {
    EXPECT_LE(batch.size(), kHistoryQueueCapacity) << "a pass takes what the queue holds";
    for (const auto& r : batch) order.push_back(r.security_id);
  }
  ASSERT_EQ(order.size(), 202u);
  EXPECT_EQ(order.front(), "S0");
  EXPECT_EQ(order[199], "S199");
  EXPECT_EQ(order[200], "D");
  EXPECT_EQ(order[201], "E");

  ctx.queue->close();
  clock->advance(1s);
  enqueue_history_fetch(ctx, s, {{"A", "A"}, {"B", "B"}}, day_start(0), day_start(1));
  enqueue_stale_history_refresh(ctx, {{"A", "A"}, {"B", "B"}}, day_start(0), day_start(1));
  enqueue_forced_history_fetch(ctx, s, {{"A", "A"}, {"B", "B"}});
  std::map<std::string, int> warned;
  for (const auto& r : log.records()) ++warned[r.message];
  EXPECT_EQ(warned, (std::map<std::string, int>{{"history fetch queue full or closed", 1},
                                                {"stale-history refresh queue full or closed", 1},
                                                {"forced history fetch queue full or closed", 1}}));
  for (const auto& r : log.records()) {
    if (r.message.find("queue full or closed") != std::string::npos) {
      EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{{"error", "closed"}}));
    }
  }
}

TEST_F(QueueFixture, AForcedFetchForgetsTheMarkersAndAsksForTheLastEighteenHundredFiftyFiveDays) {
  s.history.unavailable.set({"A", "B", "Z"});
  ctx.unavailable_markers->value = {"A", "Z"};
  enqueue_forced_history_fetch(ctx, s, {});
  EXPECT_EQ(ctx.queue->waiting(), 0u);
  EXPECT_EQ(s.history.unavailable.get_untracked().size(), 3u);

  for (int i = 0; i < 64; ++i) enqueue_stale_history_refresh(ctx, {{"S", "S"}}, day_start(0), day_start(1));
  enqueue_forced_history_fetch(ctx, s, {{"A", "A"}, {"B", "B"}});
  EXPECT_EQ(s.history.unavailable.get_untracked(), (std::set<std::string>{"Z"}))
      << "even when the queue is full";
  EXPECT_EQ(ctx.unavailable_markers->value, (std::set<std::string>{"Z"}));

  while (!sent().empty()) {}
  enqueue_forced_history_fetch(ctx, s, {{"A", "A"}});
  auto requests = sent();
  ASSERT_EQ(requests.size(), 1u);
  const Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock->wall());
  EXPECT_EQ(requests[0].to, now);
  EXPECT_EQ(requests[0].to - requests[0].from, std::chrono::seconds(160272000));
  EXPECT_TRUE(requests[0].forced());
  EXPECT_TRUE(requests[0].is_refresh);
  EXPECT_EQ(requests[0].generation, nullptr);
}

// ------------------------------------------------------------------------ the worker

struct WorkerFixture : data::store_testing::StoreFixture {
  void SetUp() override {
    StoreFixture::SetUp();
    shared_repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](auto*) {});
    source->clock = clock;
    ctx.queue = std::make_shared<HistoryQueue>();
    ctx.repo = shared_repo;
    ctx.clock = clock;
    ctx.sync = make_history_sync(source, shared_repo);
    ctx.notify_background = [this] { ++background_notices; };
    worker = std::make_unique<HistoryWorker>(ctx);
    testing::drain_toasts();
  }

  HistoryRequest request(std::string ticker, bool refresh = false) {
    return {ticker, ticker, nullptr, 0, day_start(0), day_start(30), std::nullopt, refresh, kModeOrdinary};
  }
  // Sends and serves until the queue is empty.
  void serve(std::vector<HistoryRequest> requests) {
    for (auto& r : requests) ASSERT_TRUE(ctx.queue->try_send(std::move(r)));
    worker->run_pending();
  }
  window::UiMailbox taken() {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    window::UiMailbox out = std::move(ctx.mailbox.ui->value);
    ctx.mailbox.ui->value = window::UiMailbox{};
    return out;
  }
  // Messages of the activity updates, in order.
  static std::vector<std::string> update_messages(const window::UiMailbox& m) {
    std::vector<std::string> out;
    for (const auto& p : m.activity_posts)
      if (const auto* u = std::get_if<window::ActivityUpdate>(&p)) out.push_back(u->message.value_or(""));
    return out;
  }
  void add_security(const std::string& id) {
    core::Security security;
    security.id = core::SecurityId(id);
    security.ticker = id;
    security.name = id;
    auto added = data::repo::upsert_security(*repo, security);
    ASSERT_TRUE(added.ok()) << added.error().fmt();
  }
  size_t stored_rows(const std::string& id) {
    return query("SELECT ts FROM prices WHERE security_id = ?", {data::sql::Value(id)}).size();
  }

  std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
  std::shared_ptr<data::SqliteRepository> shared_repo;
  HistoryWorkerContext ctx;
  std::unique_ptr<HistoryWorker> worker;
  int background_notices = 0;
};

// A ticker charted without being held is stored as chart-only in dollars until an answer
// names its currency; then it takes that one, so its prices are written in it, and the
// series handed to the window says so before any snapshot lists the security. A held
// security's currency is left to the quote sync.
TEST_F(WorkerFixture, AChartOnlySecurityTakesTheCurrencyItsAnswerNames) {
  source->answer = [](int) -> Answer { return std::vector<core::PriceBar>{yahoo_bar(1, 10)}; };
  source->currencies = {{"VOD.L", core::Currency::GBX}, {"HELD", core::Currency::EUR}};
  add_security("HELD");
  serve({request("VOD.L"), request("HELD"), request("SPY")});
  const window::UiMailbox m = taken();
  struct Case {
    const char* id;
    core::SecurityKind kind;
    core::Currency currency;
    std::optional<core::Currency> published;
  };
  const Case cases[] = {
      {"VOD.L", core::SecurityKind::ChartOnly, core::Currency::GBX, core::Currency::GBX},
      {"HELD", core::SecurityKind::Held, core::Currency::USD, std::nullopt},
      {"SPY", core::SecurityKind::ChartOnly, core::Currency::USD, std::nullopt},  // the answer named none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto security = data::repo::get_security(*repo, core::SecurityId(c.id));
    ASSERT_TRUE(security.ok() && security.value());
    EXPECT_EQ(security.value()->kind, c.kind);
    EXPECT_EQ(security.value()->currency, c.currency);
    const auto sent = std::find_if(
        m.series_points.begin(), m.series_points.end(),
        [&](const window::SeriesPoints& p) { return p.key == window::security_series_key(c.id); });
    ASSERT_NE(sent, m.series_points.end());
    EXPECT_EQ(sent->currency, c.published);
  }
}

TEST_F(WorkerFixture, TransientAnswersAreRetriedAfterThreeHundredAndEightHundredMilliseconds) {
  source->answer = [](int call) -> Answer {
    if (call == 1) return Err(core::CoreError::network("connection reset"));
    if (call == 2) return std::vector<core::PriceBar>{};
    return std::vector<core::PriceBar>{yahoo_bar(1, 10), yahoo_bar(2, 11)};
  };
  vek::log::Capture log;
  serve({request("AAPL")});
  ASSERT_EQ(source->calls.size(), 3u);
  EXPECT_EQ(source->calls[0].second, 0ms);
  EXPECT_EQ(source->calls[1].second, 300ms);
  EXPECT_EQ(source->calls[2].second, 1100ms);
  EXPECT_EQ(log.count("transient empty/error from price-history source, retrying"), 2u);
  EXPECT_EQ(stored_rows("AAPL"), 2u);
  EXPECT_EQ(background_notices, 1);
  auto m = taken();
  EXPECT_EQ(update_messages(m),
            std::vector<std::string>{"Fetched 2 price points for AAPL (2024-10-04 → 2024-11-03)"});

  // Another kind of error is not retried.
  source->calls.clear();
  source->answer = [](int) -> Answer {
    return Err(core::CoreError::invalid_input("symbol may be delisted"));
  };
  serve({request("MSFT")});
  EXPECT_EQ(source->calls.size(), 1u);
}

TEST_F(WorkerFixture, ThreeEmptyAnswersMarkTheSecurityUnavailable) {
  vek::log::Capture log;
  serve({request("GONE")});
  EXPECT_EQ(source->calls.size(), 3u);
  EXPECT_EQ(log.count("price-history source returned no rows after retries"), 1u);
  auto m = taken();
  EXPECT_EQ(update_messages(m), std::vector<std::string>{"Yahoo Finance reports no history for GONE"});
  EXPECT_EQ(m.history_unavailable_add, std::vector<std::string>{"GONE"});
  ASSERT_EQ(m.series_points.size(), 1u) << "empty series are published all the same";
  EXPECT_TRUE(m.series_points[0].points.empty());
  auto ids = data::repo::load_unavailable_ids(*repo);
  ASSERT_TRUE(ids.ok());
  EXPECT_TRUE(ids.value().contains("GONE"));
  EXPECT_EQ(ctx.history_state->value.at("GONE"), kHistoryGaveUp);
  EXPECT_TRUE(ctx.no_history->value.contains("GONE"));

  // Now quiet: no activity entry, no loading change, no count in flight.
  serve({request("GONE")});
  auto quiet = taken();
  EXPECT_TRUE(quiet.activity_posts.empty());
  EXPECT_TRUE(quiet.history_loading_add.empty());
  EXPECT_EQ(ctx.in_flight->load(), 0u);
}

// Quitting stops the runtime while a fetch waits: no retry, the rest of the batch unserved,
// and an empty answer cut short is no verdict on the security.
TEST_F(WorkerFixture, AStoppedRuntimeEndsTheBatchWithoutRetryingOrMarkingTheSecurity) {
  auto rt = data::Runtime::create({1, clock, nullptr});
  ASSERT_TRUE(rt.ok());
  HistoryWorker on_runtime(ctx, (*rt)->handle());
  source->answer = [&](int) -> Answer {
    (*rt)->shutdown();
    return std::vector<core::PriceBar>{};
  };
  ASSERT_TRUE(ctx.queue->try_send(request("SLOW")));
  ASSERT_TRUE(ctx.queue->try_send(request("NEXT")));
  on_runtime.run_pending();
  ASSERT_EQ(source->calls.size(), 1u);
  EXPECT_EQ(source->calls[0].first, "SLOW");
  auto ids = data::repo::load_unavailable_ids(*repo);
  ASSERT_TRUE(ids.ok());
  EXPECT_FALSE(ids.value().contains("SLOW"));
  EXPECT_FALSE(ctx.no_history->value.contains("SLOW"));
}

TEST_F(WorkerFixture, ARaisedGenerationDropsTheFetchedBars) {
  auto generation = std::make_shared<std::atomic<uint64_t>>(4);
  source->answer = [&](int) -> Answer {
    generation->fetch_add(1);  // the pane's range changed while the fetch ran
    return std::vector<core::PriceBar>{yahoo_bar(1, 10)};
  };
  HistoryRequest r = request("AAPL");
  r.generation = generation;
  r.generation_at_enqueue = 4;
  serve({r});
  EXPECT_EQ(stored_rows("AAPL"), 0u);
  auto m = taken();
  EXPECT_EQ(update_messages(m), std::vector<std::string>{"Skipped AAPL (range changed)"});
  EXPECT_TRUE(m.series_points.empty());
  EXPECT_EQ(background_notices, 0);
}

TEST_F(WorkerFixture, EmptyStoredHistoryGetsOneForcedRepairThenGivesUp) {
  // Fetched a moment ago, yet nothing stored: the chart load finds nothing to show.
  mark_fetched(*ctx.sync->recent, "EMPTY", day_start(0), *clock);
  serve({request("EMPTY")});
  auto m = taken();
  EXPECT_EQ(update_messages(m), (std::vector<std::string>{"Retrying EMPTY with a forced refresh…",
                                                          "Yahoo Finance reports no history for EMPTY"}));
  EXPECT_EQ(ctx.history_state->value.at("EMPTY"), kHistoryGaveUp);
  EXPECT_TRUE(ctx.no_history->value.contains("EMPTY"));
  ASSERT_EQ(m.series_points.size(), 1u) << "nothing published while the repair is queued";

  // A refresh request never schedules a repair.
  mark_fetched(*ctx.sync->recent, "STALE", day_start(0), *clock);
  serve({request("STALE", true)});
  EXPECT_EQ(update_messages(taken()), std::vector<std::string>{"No history available for STALE"});
  EXPECT_EQ(source->calls.size(), 3u) << "only the repair of EMPTY fetched";
}

TEST_F(WorkerFixture, CoveredHistoryIsReadFromTheStoreAndABatchSharesOneNotice) {
  std::vector<core::PriceBar> stored = {yahoo_bar(-5, 9), yahoo_bar(1, 10)};
  for (auto& b : stored) b.security_id = core::SecurityId("HELD");
  add_security("HELD");
  auto written = data::repo::store_bars(*repo, stored);
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  serve({request("HELD"), request("HELD"), request("HELD")});
  EXPECT_TRUE(source->calls.empty());
  auto m = taken();
  EXPECT_EQ(update_messages(m), std::vector<std::string>(3, "Loaded cached history for HELD"));
  auto notice = m.history_notice.take();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(*notice, std::nullopt) << "cleared after the batch";
  ASSERT_FALSE(m.series_points.empty());
  EXPECT_EQ(m.series_points[0].key, window::security_series_key("HELD"));
  EXPECT_EQ(m.series_points[0].points.size(), 2u);
  EXPECT_LT(m.series_points[0].points[0].time, m.series_points[0].points[1].time);
}

// The ledger records a 2:1 split of HELD on day 1 and the stored bars are as traded: the
// series handed to the window is in today's shares, as the security page reads them, and a
// security without a split is as stored.
TEST_F(WorkerFixture, StoredHistoryIsHandedOverAcrossTheLedgersSplits) {
  std::vector<core::PriceBar> stored = {yahoo_bar(-5, 100), yahoo_bar(0, 104), yahoo_bar(1, 53),
                                        yahoo_bar(2, 54)};
  for (auto& b : stored) b.security_id = core::SecurityId("HELD");
  std::vector<core::PriceBar> other = {yahoo_bar(-5, 100), yahoo_bar(1, 50)};
  for (auto& b : other) b.security_id = core::SecurityId("OTHER");
  add_security("HELD");
  add_security("OTHER");
  add_account("acc");
  ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
  ASSERT_TRUE(data::repo::store_bars(*repo, other).ok());
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('s', 'acc', 'HELD', 'split', '2', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
      "'{\"amount\":\"0\",\"currency\":\"USD\"}', ?, 'yahoo-splits')",
      {data::sql::Value(core::format_date(core::utc_date(day_start(1))))});

  serve({request("HELD"), request("OTHER")});
  const window::UiMailbox m = taken();
  std::map<std::string, std::vector<double>> closes, volumes;
  for (const auto& p : m.series_points)
    for (const state::DatedPoint& d : p.points) closes[p.key.name].push_back(d.value);
  for (const auto& b : m.series_bars)
    for (const state::SeriesBar& bar : b.bars) volumes[b.key.name].push_back(static_cast<double>(bar.volume));
  EXPECT_EQ(closes["HELD"], (std::vector<double>{50, 52, 53, 54}));
  EXPECT_EQ(volumes["HELD"], (std::vector<double>{200, 200, 100, 100}));
  EXPECT_EQ(closes["OTHER"], (std::vector<double>{100, 50}));

  // Offline a sweep's stored series are read together, and across the splits the same.
  worker->publish_stored_later({request("HELD")});
  const window::UiMailbox again = taken();
  ASSERT_EQ(again.series_points.size(), 1u);
  EXPECT_EQ(again.series_points[0].points.back().value, 54.0);
  EXPECT_EQ(again.series_points[0].points.front().value, 50.0);
}

// The window's cost of many histories arriving together (the Performance page's MAX asks
// for every held security) is one drain and one series update, not one per security; a
// fetch in the middle sends what was read before it first, so the wait for the service
// holds nothing back.
TEST_F(WorkerFixture, HistoriesServedTogetherReachTheWindowInOneWriteAndOneSeriesUpdate) {
  testing::TempHome home;
  home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
  auto scope = reactive::Scope::root().child();
  auto s = scope.run([] { return state::AppState::create_empty(); });
  for (int i = 0; i < 6; ++i) {
    const std::string id = "H" + std::to_string(i);
    std::vector<core::PriceBar> stored = {yahoo_bar(-5, 9 + i), yahoo_bar(1, 10 + i)};
    for (auto& b : stored) b.security_id = core::SecurityId(id);
    add_security(id);
    ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
  }

  struct Drains final : platform::UiWaker {
    std::function<void()> f;
    void wake() override { f(); }
  };
  auto waker = std::make_shared<Drains>();
  HistoryWorkerContext c = ctx;
  c.mailbox.waker = waker;
  window::DrainContext drain;
  drain.app = s;
  drain.mailbox = c.mailbox;
  std::vector<size_t> arrivals;  // series per write that carried any
  waker->f = [&] {
    {
      std::lock_guard lock(c.mailbox.ui->mu);
      if (const size_t n = c.mailbox.ui->value.series_points.size()) arrivals.push_back(n);
    }
    window::drain_ui_mailbox(drain);
  };
  int updates = -1;  // the first run reads what is there
  scope.run([&] {
    reactive::create_effect([&] {
      s.history.series.get();
      ++updates;
    });
  });
  HistoryWorker w(c);

  // Six securities, their bars stored: the Performance page's MAX over them.
  std::vector<HistoryRequest> all;
  for (int i = 0; i < 6; ++i) all.push_back(request("H" + std::to_string(i)));
  for (auto& r : all) ASSERT_TRUE(c.queue->try_send(std::move(r)));
  w.run_pending();
  EXPECT_TRUE(source->calls.empty());
  EXPECT_EQ(arrivals, std::vector<size_t>{6});
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(s.history.series.get_untracked()->size(), 6u);

  // The same held back offline: one read job, one write.
  arrivals.clear();
  std::vector<HistoryRequest> held;
  for (int i = 0; i < 6; ++i) held.push_back(request("H" + std::to_string(i)));
  held.push_back(request("NOTHING"));
  held.back().ask = 9;
  w.publish_stored_later(std::move(held));
  EXPECT_EQ(arrivals, std::vector<size_t>{6});
  EXPECT_EQ(updates, 1) << "the same series again change nothing";

  // A fetch in the middle: the two read before it go out before the service is asked.
  arrivals.clear();
  size_t before_fetch = 0;
  source->answer = [&](int) -> Answer {
    before_fetch = arrivals.empty() ? 0 : arrivals.back();
    return std::vector<core::PriceBar>{yahoo_bar(1, 20), yahoo_bar(2, 21)};
  };
  std::vector<HistoryRequest> mixed = {request("H0"), request("H1"), request("NEW"), request("H2")};
  for (auto& r : mixed) ASSERT_TRUE(c.queue->try_send(std::move(r)));
  w.run_pending();
  ASSERT_EQ(source->calls.size(), 1u);
  EXPECT_EQ(before_fetch, 2u);
  EXPECT_EQ(arrivals, (std::vector<size_t>{2, 2})) << "the fetched one with those after it";
  EXPECT_EQ(updates, 2) << "only the new security's series changed the cache";
  scope.dispose();
}

// Offline a sweep's stored series are read by a few jobs side by side and still reach the
// window in one write, the none-stored answers with them.
TEST_F(WorkerFixture, OfflineASweepsStoredSeriesReadSideBySideArriveInOneWrite) {
  std::vector<HistoryRequest> sweep;
  for (int i = 0; i < 100; ++i) {
    const std::string id = "P" + std::to_string(i);
    std::vector<core::PriceBar> stored = {yahoo_bar(-5, 9), yahoo_bar(1, 10)};
    for (auto& b : stored) b.security_id = core::SecurityId(id);
    add_security(id);
    ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
    sweep.push_back(request(id));
  }
  sweep.push_back(request("NOTHING"));
  sweep.back().ask = 3;

  struct Counting final : platform::UiWaker {
    void wake() override {
      {
        std::lock_guard lock(mu);
        std::lock_guard box(ui->mu);
        auto& m = ui->value;
        if (!m.series_points.empty() || !m.history_none_stored.empty()) {
          writes.push_back({m.series_points.size(), m.history_none_stored.size()});
          m = window::UiMailbox{};
        }
      }
      cv.notify_all();
    }
    std::shared_ptr<window::Locked<window::UiMailbox>> ui;  // not the handle, which holds the waker
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<size_t, size_t>> writes;  // (series, none stored) per write
  };
  auto waker = std::make_shared<Counting>();
  HistoryWorkerContext c = ctx;
  c.mailbox.waker = waker;
  waker->ui = c.mailbox.ui;
  auto rt = data::Runtime::create({4, clock, nullptr});
  ASSERT_TRUE(rt.ok());
  auto w = std::make_shared<HistoryWorker>(c, (*rt)->handle());
  w->publish_stored_later(sweep);
  {
    std::unique_lock lock(waker->mu);
    ASSERT_TRUE(waker->cv.wait_for(lock, 60s, [&] { return !waker->writes.empty(); }));
  }
  (*rt)->shutdown();
  using Writes = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(waker->writes, (Writes{{100, 1}}));
}

// Stored bars from day -5 to day 1 reach the start of every request below.
TEST_F(WorkerFixture, AStaleRefreshFetchesPastTheStoredBarsAndPublishesThemWithTheNewOnes) {
  std::vector<core::PriceBar> stored = {yahoo_bar(-5, 9), yahoo_bar(1, 10)};
  for (auto& b : stored) b.security_id = core::SecurityId("AGED");
  add_security("AGED");
  ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
  source->answer = [](int) -> Answer {
    return std::vector<core::PriceBar>{yahoo_bar(1, 12), yahoo_bar(2, 13)};
  };

  serve({request("AGED")});
  EXPECT_TRUE(source->calls.empty()) << "an ordinary request is covered";
  taken();

  serve({request("AGED", true)});
  ASSERT_EQ(source->calls.size(), 1u);
  EXPECT_EQ(stored_rows("AGED"), 3u);
  auto m = taken();
  ASSERT_EQ(m.series_points.size(), 1u);
  std::vector<double> values;
  for (const auto& p : m.series_points[0].points) values.push_back(p.value);
  EXPECT_EQ(values, (std::vector<double>{9, 12, 13})) << "the stored day -5, day 1 as fetched again, day 2";
  ASSERT_EQ(m.series_bars.size(), 1u);
  EXPECT_EQ(m.series_bars[0].bars.size(), 3u);
}

TEST_F(WorkerFixture, AWindowsFailedLoadStillPublishesTheStoredBars) {
  std::vector<core::PriceBar> stored = {yahoo_bar(5, 9), yahoo_bar(6, 10)};
  for (auto& b : stored) b.security_id = core::SecurityId("LATE");
  add_security("LATE");
  ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
  source->answer = [](int) -> Answer { return Err(core::CoreError::invalid_input("HTTP 503")); };
  // The window's loads carry its generation; the background's do not.
  auto generation = std::make_shared<std::atomic<uint64_t>>(1);
  auto window_load = [&](std::string ticker) {
    HistoryRequest r = request(std::move(ticker));
    r.generation = generation;
    r.generation_at_enqueue = 1;
    return r;
  };

  // Stored bars start after the window's start, so every request fetches and fails.
  serve({window_load("LATE"), window_load("NONE"), request("LATE")});
  auto m = taken();
  EXPECT_EQ(update_messages(m), (std::vector<std::string>{"History fetch failed for LATE: HTTP 503",
                                                          "History fetch failed for NONE: HTTP 503",
                                                          "History fetch failed for LATE: HTTP 503"}));
  ASSERT_EQ(m.series_points.size(), 1u) << "the window's load of LATE only: none stored for NONE, "
                                           "and the background's failure publishes nothing";
  EXPECT_EQ(m.series_points[0].key, window::security_series_key("LATE"));
  EXPECT_EQ(m.series_points[0].points.size(), 2u);
  testing::drain_toasts();
}

TEST_F(WorkerFixture, TheBatchNoticeNamesOneTickerOrCountsTheRequests) {
  std::vector<std::string> notices;
  ASSERT_TRUE(ctx.queue->try_send(request("AAPL")));
  struct Seen final : platform::UiWaker {
    std::function<void()> f;
    void wake() override { f(); }
  };
  auto waker = std::make_shared<Seen>();
  HistoryWorkerContext c = ctx;
  c.mailbox.waker = waker;
  waker->f = [&] {
    // Called after each write, outside the lock.
    std::lock_guard lock(c.mailbox.ui->mu);
    if (auto n = c.mailbox.ui->value.history_notice.take()) notices.push_back(n->value_or("(none)"));
  };
  HistoryWorker w(c);
  w.run_pending();
  for (const char* t : {"A", "B", "C"}) ASSERT_TRUE(c.queue->try_send(request(t)));
  w.run_pending();
  EXPECT_EQ(notices, (std::vector<std::string>{"Fetching AAPL history", "(none)",
                                               "Fetching history (3 securities)", "(none)"}));
}

TEST_F(WorkerFixture, AFailureToastsOncePerMinuteAndSaysWhenTheSymbolMayBeDelisted) {
  source->answer = [](int) -> Answer { return Err(core::CoreError::invalid_input("HTTP 404 Not Found")); };
  serve({request("DEAD")});
  serve({request("DEAD")});
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Couldn't load “DEAD”");
  EXPECT_EQ(toasts[0].body, "DEAD may be delisted or unavailable on Yahoo Finance.");
  auto m = taken();
  EXPECT_EQ(update_messages(m),
            std::vector<std::string>(2, "History fetch failed for DEAD: HTTP 404 Not Found"));
  EXPECT_EQ(ctx.history_state->value.at("DEAD"), 2);

  source->answer = [](int) -> Answer { return Err(core::CoreError::invalid_input("bad answer")); };
  serve({request("ODD")});
  toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].body, "Couldn't load history: bad answer");
}

TEST_F(WorkerFixture, AHistoryStartIsRecordedOnlyWhenTheFirstBarIsAWeekLate) {
  struct Case {
    const char* ticker;
    int first_day;
    bool marker;
  };
  for (const Case c : {Case{"LATE", 10, true}, Case{"SOON", 5, false}}) {
    SCOPED_TRACE(c.ticker);
    source->answer = [&](int) -> Answer { return std::vector<core::PriceBar>{yahoo_bar(c.first_day, 10)}; };
    serve({request(c.ticker)});
    auto m = taken();
    auto starts = data::repo::load_history_start_map(*repo);
    ASSERT_TRUE(starts.ok());
    EXPECT_EQ(starts.value().contains(c.ticker), c.marker);
    EXPECT_EQ(m.history_start_updates.size(), c.marker ? 1u : 0u);
    if (c.marker) {
      EXPECT_EQ(starts.value().at(c.ticker), unix_seconds(day_start(c.first_day)));
    }
  }
}

// ------------------------------------------------------------------------ end to end

// Lets a test wait for a condition that the mailbox's writers make true.
class NotifyingWaker final : public platform::UiWaker {
 public:
  void wake() override {
    {
      std::lock_guard lock(mu_);
      ++wakes_;
    }
    cv_.notify_all();
  }
  template <class P>
  bool wait_until(P done) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 30s, [&] { return done(); });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int wakes_ = 0;
};

// The notice slot holds "no text": the batch has ended.
bool notice_cleared(window::UiMailbox& m) {
  auto notice = m.history_notice.take();
  if (!notice) return false;
  const bool cleared = !notice->has_value();
  m.history_notice.put(std::move(*notice));
  return cleared;
}

TEST_F(WorkerFixture, AChartRequestFlowsFromTheEnqueueClosureIntoTheMailbox) {
  source->answer = [](int) -> Answer {
    return std::vector<core::PriceBar>{yahoo_bar(1, 10), yahoo_bar(2, 12), yahoo_bar(3, 11)};
  };
  testing::TempHome home;
  home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
  auto scope = reactive::Scope::root().child();
  auto s = scope.run([] { return state::AppState::create_empty(); });

  auto rt = data::Runtime::create({1, clock, nullptr});
  ASSERT_TRUE(rt.ok());
  auto waker = std::make_shared<NotifyingWaker>();
  ctx.mailbox.waker = waker;
  auto live = start_history_worker((*rt)->handle(), ctx);
  HistoryEnqueueContext q;
  q.queue = ctx.queue;
  q.generation = std::make_shared<std::atomic<uint64_t>>(1);
  q.clock = clock;
  auto enqueue = make_history_enqueue(q, s);
  const uint64_t generation_before = repo->price_generation();

  enqueue.fetch({{"AAPL", "AAPL"}}, day_start(0), day_start(30));
  // The batch's last write clears the notice, after the series went out.
  ASSERT_TRUE(waker->wait_until([&] {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    auto& m = ctx.mailbox.ui->value;
    return !m.series_points.empty() && !m.history_loading_remove.empty() && ctx.queue->waiting() == 0 &&
           ctx.in_flight->load() == 0 && notice_cleared(m);
  }));
  (*rt)->shutdown();
  auto m = taken();
  ASSERT_EQ(m.series_points.size(), 1u);
  EXPECT_EQ(m.series_points[0].points.size(), 3u);
  EXPECT_EQ(m.series_bars[0].bars.size(), 3u);
  EXPECT_EQ(m.history_loading_add, std::vector<std::string>{"AAPL"});
  EXPECT_EQ(stored_rows("AAPL"), 3u);
  EXPECT_EQ(source->calls.size(), 1u);
  EXPECT_EQ(repo->price_generation(), generation_before + 1);
  auto security = data::repo::get_security(*repo, core::SecurityId("AAPL"));
  ASSERT_TRUE(security.ok() && security.value());
  EXPECT_EQ(security.value()->kind, core::SecurityKind::ChartOnly);
  scope.dispose();
}

// ------------------------------------------------------------------------ memo, refresh, base currency

// The window keeps the series as they are handed over: a thousand bars take room for a
// thousand, not the next power of two (at L that spare room was about 20 MB), and the points
// and bars come packed.
TEST(HistorySeriesOfBars, SortsByTimeAndHoldsNoSpareRoom) {
  std::vector<core::PriceBar> rows;
  for (int i = 1000; i >= 1; --i) {
    core::PriceBar b;
    b.security_id = core::SecurityId("AAPL");
    b.ts = day_start(i);
    b.open = b.high = b.low = b.close = core::Decimal(i);
    rows.push_back(b);
  }
  const HistorySeries series = history_series(rows);
  ASSERT_EQ(series.points.size(), 1000u);
  ASSERT_EQ(series.bars.size(), 1000u);
  EXPECT_LT(series.points.front().time, series.points.back().time);
  EXPECT_EQ(series.points.back().value, 1000.0);
  EXPECT_TRUE(series.points.packed());
  EXPECT_EQ(series.points.heap_bytes(), 1000 * sizeof(state::PackedPoints::Row));
  EXPECT_TRUE(series.bars.packed());
  EXPECT_EQ(series.bars.heap_bytes(), 1000 * sizeof(state::PackedBars::Row));
}

TEST(HistoryFetchMemo, ASecondRecordReplacesTheFirstAndCaseMatters) {
  data::ManualClock clock(std::chrono::system_clock::time_point{} + 490000h);
  HistoryFetchMemo memo;
  mark_fetched(memo, "AAPL", day_start(10), clock);
  clock.advance(5s);
  mark_fetched(memo, "AAPL", day_start(20), clock);
  mark_fetched(memo, "aapl", day_start(1), clock);
  ASSERT_EQ(memo.value.size(), 2u);
  EXPECT_EQ(memo.value.at("AAPL").window_start, day_start(20));
  EXPECT_EQ(memo.value.at("AAPL").fetched_at,
            std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall()));
}

TEST_F(WorkerFixture, TheStoreCallbackWritesNothingUntilItsTaskRuns) {
  auto b = yahoo_bar(1, 10);
  b.security_id = core::SecurityId("AAPL");
  add_security("AAPL");
  auto task = store_bars_callback(shared_repo)({b});
  EXPECT_EQ(stored_rows("AAPL"), 0u);
  auto written = task();
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  EXPECT_EQ(written.value(), 1u);
  EXPECT_EQ(stored_rows("AAPL"), 1u);
}

// ------------------------------------------------------------------------ offline

// A loopback port that refuses every connection: bound, never listening.
class DeadPort {
 public:
  DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "no loopback port";
    port_ = ntohs(a.sin_port);
  }
  ~DeadPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

// The real market-data client, first against the dead port (the network is down), then
// against a fake that answers every chart with two bars (it is back).
struct NetworkComesBack final : data::yahoo::DailyBarSource {
  NetworkComesBack(uint16_t dead, uint16_t live, std::shared_ptr<const data::Clock> clock)
      : down(client(dead)), up(client(live)), clock(std::move(clock)) {}
  static std::shared_ptr<data::yahoo::DailyBarSource> client(uint16_t port) {
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(port);
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{100000, 100000});
    data::yahoo::YahooClientConfig config;
    config.requests_per_second = 100000;
    auto c = data::yahoo::YahooClient::create(config, env);
    EXPECT_TRUE(c.ok());
    return data::yahoo::daily_bar_source(*c);
  }
  Answer fetch_daily_bars(std::string_view symbol, Instant from, Instant to) override {
    if (online.load()) return up->fetch_daily_bars(symbol, from, to);
    {
      std::lock_guard lock(mu);
      refused_at.push_back(clock->now());
    }
    auto answer = down->fetch_daily_bars(symbol, from, to);
    if (answer) {
      ADD_FAILURE() << "the dead port answered";
    }
    return answer;
  }
  std::vector<data::Clock::TimePoint> refused() {
    std::lock_guard lock(mu);
    return refused_at;
  }
  std::shared_ptr<data::yahoo::DailyBarSource> down, up;
  std::shared_ptr<const data::Clock> clock;
  std::atomic<bool> online{false};
  std::mutex mu;
  std::vector<data::Clock::TimePoint> refused_at;
};

std::string two_bars_chart() {
  return R"({"chart":{"result":[{"meta":{"currency":"USD"},"timestamp":[1727740800,1727827200],)"
         R"("indicators":{"quote":[{"open":[10,11],"high":[10,11],"low":[10,11],"close":[10,11],)"
         R"("volume":[5,5]}]}}],"error":null}})";
}

TEST(HistoryOffline, TheWaitAfterEachUnreachableTryDoublesFromFiveSecondsUpToFiveMinutes) {
  using std::chrono::seconds;
  const std::vector<std::pair<uint32_t, seconds>> cases = {{0, seconds(0)},   {1, seconds(5)},
                                                           {2, seconds(10)},  {3, seconds(20)},
                                                           {7, seconds(300)}, {4000, seconds(300)}};
  for (const auto& [tries, wait] : cases) EXPECT_EQ(offline_wait(tries), wait) << tries;
}

// A sweep over 200 securities with the network down, then back: one notice for the whole
// episode and none per ticker, one refused request per try with growing waits between them,
// one line in the log, and once the service answers, one request per security.
TEST_F(WorkerFixture, OfflineASweepWaitsWithOneNoticeAndResumesOneRequestPerSecurity) {
  testing::fresh_toasts();
  auto manual = std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point{} + 490000h);
  DeadPort dead;
  data::testing::FakeHttpServer service;
  service.otherwise(
      [](const data::testing::SeenRequest&) { return data::testing::answer_text(two_bars_chart()); });
  auto source = std::make_shared<NetworkComesBack>(dead.port(), service.port(), manual);
  auto rt = data::Runtime::create({1, manual, nullptr});
  ASSERT_TRUE(rt.ok());
  HistoryWorkerContext c = ctx;
  c.clock = manual;
  c.sync = make_history_sync(source, shared_repo);
  vek::log::Capture log;
  auto worker = start_history_worker((*rt)->handle(), c);

  HistoryEnqueueContext enqueue;
  enqueue.queue = c.queue;
  enqueue.generation = std::make_shared<std::atomic<uint64_t>>(1);
  enqueue.clock = manual;
  HistoryItems sweep;
  for (int i = 0; i < 200; ++i) sweep.emplace_back("S" + std::to_string(i), "S" + std::to_string(i));
  enqueue_history_fetch(enqueue, HistoryStartHint(), sweep, day_start(0), day_start(30));

  // Three tries while down: each one request, then a wait of 5, 10, 20 s.
  std::vector<data::Clock::TimePoint> tries;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(manual->wait_for_sleepers(1));
    tries = source->refused();
    ASSERT_EQ(tries.size(), static_cast<size_t>(i + 1)) << "one request per try";
    EXPECT_TRUE(worker->waiting_offline());
    if (i < 2) {
      ASSERT_TRUE(manual->advance_to_next_sleeper());
    }
  }
  EXPECT_EQ(tries[1] - tries[0], 5s);
  EXPECT_EQ(tries[2] - tries[1], 10s);
  EXPECT_EQ(c.queue->waiting(), 200u) << "the sweep waits whole, none dropped";
  EXPECT_EQ(log.count("history fetch queue full or closed"), 0u);
  EXPECT_EQ(log.count("price-history source unreachable"), 1u);

  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u) << "one notice for the episode";
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Warning);
  EXPECT_TRUE(toasts[0].title.starts_with("Vek is offline")) << toasts[0].title;
  EXPECT_EQ(toasts[0].title.find("connection"), std::string::npos) << "plain words, not the transport's";

  // A chart opened while offline shows its stored bars at once; its fetch waits its turn.
  std::vector<core::PriceBar> stored = {yahoo_bar(-5, 9), yahoo_bar(1, 10)};
  for (auto& b : stored) b.security_id = core::SecurityId("CHART");
  add_security("CHART");
  ASSERT_TRUE(data::repo::store_bars(*repo, stored).ok());
  taken();
  enqueue_history_fetch(enqueue, HistoryStartHint(), {{"CHART", "CHART"}}, day_start(-30), day_start(30));
  bool shown = false;
  for (int i = 0; i < 500 && !shown; ++i) {
    std::this_thread::sleep_for(2ms);
    std::lock_guard lock(c.mailbox.ui->mu);
    for (const auto& p : c.mailbox.ui->value.series_points)
      shown = shown || (p.key == window::security_series_key("CHART") && p.points.size() == 2);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(source->refused().size(), 3u) << "no fetch for it meanwhile";

  source->online.store(true);
  ASSERT_TRUE(manual->advance_to_next_sleeper());
  ASSERT_TRUE(service.wait_for_requests(201));
  for (int i = 0; i < 3000 && c.queue->waiting() + c.in_flight->load() > 0; ++i)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  std::set<std::string> asked;
  for (const auto& r : service.requests()) asked.insert(r.path);
  EXPECT_EQ(service.request_count(), 201u) << "one request per security";
  EXPECT_EQ(asked.size(), 201u);
  EXPECT_FALSE(worker->waiting_offline());
  EXPECT_EQ(source->refused().size(), 3u);
  EXPECT_EQ(stored_rows("S199"), 2u);

  toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Back online");
  EXPECT_EQ(log.count("history fetches resume"), 1u);
  (*rt)->shutdown();
}

// The start-up backfill is the background's: offline it raises nothing at all, the status
// bar says it.
TEST_F(WorkerFixture, OfflineTheBackgroundsFetchesRaiseNoToast) {
  testing::fresh_toasts();
  source->answer = [](int) -> Answer {
    return Err(core::CoreError::network(
        "yahoo bars fetch for X: connection to yahoo! finance server failed: Could not resolve host"));
  };
  HistoryRequest backfill = request("X");
  backfill.background = true;
  serve({backfill});
  EXPECT_EQ(source->calls.size(), 1u) << "no retry inside a try that did not reach the service";
  EXPECT_TRUE(worker->waiting_offline());
  EXPECT_EQ(ctx.queue->waiting(), 1u) << "the request waits for the next try";
  EXPECT_TRUE(testing::drain_toasts().empty());
  EXPECT_FALSE(ctx.history_state->value.contains("X")) << "no failure counted against the security";
}

struct RefreshFixture : QueueFixture {
  void SetUp() override {
    QueueFixture::SetUp();
    links.request_refresh = [this] {
      sends.push_back("refresh");
      return refresh_room-- > 0;
    };
    links.wake = [this] {
      sends.push_back("wake");
      return true;
    };
    links.request_fx = [this](core::Currency c) {
      sends.push_back("fx " + std::string(core::code(c)));
      return true;
    };
    testing::drain_toasts();
  }
  BackgroundLinks links;
  std::vector<std::string> sends;
  int refresh_room = 1;
};

TEST_F(RefreshFixture, OfflineRefusesWithOneNoticeAndOtherwiseAsksBeforeWaking) {
  testing::fresh_toasts();
  s.status.network_state.set(window::kOffline);
  refresh_prices_now(s, links);
  refresh_prices_now(s, links);
  EXPECT_TRUE(sends.empty());
  EXPECT_FALSE(links.refresh_pending->load());
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u) << "said once while offline";
  EXPECT_EQ(toasts[0].title, "Vek is offline; showing stored prices");
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Warning);

  // With stored quotes the notice names their day.
  testing::fresh_toasts();
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& p) {
    p.quotes_as_of = core::Instant{} + std::chrono::hours(24 * (20634) + 20);  // 2026-06-30 20:00 UTC
  });
  refresh_prices_now(s, links);
  toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(toasts[0].title.starts_with("Vek is offline; showing prices stored up to Jun 30"))
      << toasts[0].title;

  for (uint8_t state : {window::kOnlineUnknown, window::kOnline}) {
    s.status.network_state.set(state);
    refresh_prices_now(s, links);
  }
  EXPECT_EQ(sends, (std::vector<std::string>{"refresh", "wake", "refresh", "wake"}))
      << "a full refresh queue still wakes the loop";
  EXPECT_TRUE(links.refresh_pending->load());
  EXPECT_TRUE(testing::drain_toasts().empty());
}

TEST_F(RefreshFixture, ABaseCurrencyChangeIsStoredThenAskedForThenWakes) {
  apply_base_currency(links, core::Currency::EUR);
  EXPECT_EQ(links.base_currency->value, core::Currency::EUR);
  EXPECT_EQ(sends, (std::vector<std::string>{"fx EUR", "wake"}));
}

TEST_F(RefreshFixture, AnExchangeRateRefreshAsksForTheBaseAndWakesWithoutStoringIt) {
  links.base_currency->value = core::Currency::USD;
  refresh_fx_now(links, core::Currency::GBP);
  EXPECT_EQ(links.base_currency->value, core::Currency::USD);
  EXPECT_EQ(sends, (std::vector<std::string>{"fx GBP", "wake"}));
}

TEST_F(RefreshFixture, TheBackgroundControlIsKeptForTheLoopThenAskedForThenWakes) {
  send_background_control(links, 2);
  EXPECT_EQ(links.control->value, 2);
  EXPECT_EQ(sends, (std::vector<std::string>{"refresh", "wake"}));
  // Unlike the user's refresh it is not marked as one.
  EXPECT_FALSE(links.refresh_pending->load());
}

}  // namespace
}  // namespace vek::app::services
