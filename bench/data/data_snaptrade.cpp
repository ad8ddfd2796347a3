// The brokerage client's own costs. One signature over a login body and an eight-pair
// query; one 1,000-activity page read into records, in MB/s of body text; and the
// pipeline against a loopback server: its overhead per request with the rate limiter
// out of the way (a clock whose waits return at once), and the ceiling the real limiter
// holds requests to (a burst of 4, one every 250 ms), in requests per second. And the
// activity mapping over 100,000 activities of mixed kinds, symbol shapes and dates, in
// activities per second.
// Then the sync's own steps: the snapshot of one account with 500 positions and 20 cash
// currencies on a temporary database; a first sync of 20 accounts with 2,000 activities
// each against a loopback service, in wall time with the rate limiter's waits skipped and
// counted apart (limiter_wait_s: what the real limiter would have added); and the cost
// basis recompute over every holding of the L portfolio taken as linked.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/brokerage_service.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/currency.h"
#include "core/json.h"
#include "data/net/host_budget.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/client.h"
#include "data/snaptrade/client_paths.h"
#include "data/snaptrade/sign.h"
#include "data/snaptrade/sync/mapping.h"
#include "data/snaptrade/sync/snapshot.h"
#include "data/snaptrade/sync/sync.h"
#include "data/snaptrade/wire.h"
#include "log/log.h"

namespace {

using namespace vek::data;  // NOLINT: benchmark file

// Builds one page as JSON text by hand, with a comma before each entry but the first, so n = 0
// gives an empty but well-formed data array. The total equals n while the limit stays at 1000: for
// n = 1000 the page describes a complete result with nothing after it.
std::string activity_page(size_t n) {
  std::string body = R"({"data":[)";
  for (size_t i = 0; i < n; ++i) {
    // The std::string around the raw literal is needed: the comma choice on its left is a plain
    // char pointer, and two char pointers cannot be added.
    body += (i ? "," : "") + std::string(R"({"id":"act-)") + std::to_string(i) +
            R"(","type":"BUY","description":"Bought 1.5 VAB.TO","trade_date":"2024-03-04T00:00:00Z",)"
            R"("settlement_date":"2024-03-06T00:00:00Z","units":1.5,"price":10.25,"amount":15.375,"fee":0,)"
            R"("currency":{"code":"CAD"},"symbol":{"id":"s-1","symbol":"VAB.TO","description":"VANGUARD",)"
            R"("currency":{"code":"CAD"},"type":{"code":"et"}},"option_symbol":null})";
  }
  return body + R"(],"pagination":{"offset":0,"limit":1000,"total":)" + std::to_string(n) + "}}";
}

// The body is parsed and the query encoded before the loop, so the timed part is the signature
// alone. DoNotOptimize keeps the unused result from being dropped along with the work that makes
// it.
void BM_SignRequest(benchmark::State& state) {
  auto body = vek::core::json::parse(
      R"({"connectionType":"read","reconnect":"87b24961-b51e-4db8-9226-f198f6518a89"})");
  const std::string query =
      snaptrade::client::encode_query({{"userId", "5f1c6b7e-0d1a-4a8e-9b7e-1d2c3b4a5f60"},
                                       {"userSecret", "a1b2c3-secret-d4e5"},
                                       {"startDate", "2023-01-01"},
                                       {"endDate", "2024-12-31"},
                                       {"offset", "2000"},
                                       {"limit", "1000"},
                                       {"clientId", "VEK"},
                                       {"timestamp", "1700000000"}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        snaptrade::sign::sign_request("consumer-key-value", &*body, "/api/v1/snapTrade/login", query));
  }
}
BENCHMARK(BM_SignRequest);

void BM_ReadActivityPage(benchmark::State& state) {
  const std::string body = activity_page(1000);
  for (auto _ : state) {
    auto page = snaptrade::read_activities(body);
    // SkipWithError marks the run as failed but does not leave a range-based loop, so whatever
    // follows it in an iteration must cope with a failed result.
    if (!page) state.SkipWithError("unreadable page");
    benchmark::DoNotOptimize(page);
  }
  // Iterations times the length of the text, so the rate is in bytes of JSON read, not in
  // activities.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadActivityPage);

// Picks every field from the index, so the input is the same in each run. Index 5 gives type REI,
// the AAPL object, currency USD, a date with an offset and id act-5. As 8 is a multiple of 4 and
// 2, the type also fixes the symbol, currency and date form: BUY always comes with "VTI", CAD and
// the bare date. Apart from the ids, the mix repeats every 120 entries.
std::vector<snaptrade::Activity> mixed_activities(size_t n) {
  static constexpr const char* kTypes[] = {"BUY",      "SELL", "DIVIDEND", "ACH DEPOSIT",
                                           "TRANSFER", "REI",  "FEE",      "WIRE FX CONVERSION"};
  static constexpr const char* kSymbols[] = {R"("VTI")", R"({"symbol":"AAPL"})",
                                             R"({"symbol":{"symbol":"vab.to "}})", "null"};
  std::vector<snaptrade::Activity> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    snaptrade::Activity a;
    // Indexes 0, 10, 20 and so on keep the default id, so a tenth of the input takes the mapping's
    // path for an activity without one.
    if (i % 10 != 0) a.id = "act-" + std::to_string(i);
    a.type = kTypes[i % 8];
    a.description = i % 3 ? "Bought  1.5 VANGUARD\tTOTAL" : "FOREIGN EXCHANGE CONVERSION";
    a.trade_date = i % 2 ? "2024-03-04T00:00:00-05:00" : "2024-03-04";
    a.settlement_date = "2024-03-06T00:00:00Z";
    a.units = vek::core::Decimal::parse("1.5").value();
    a.price = vek::core::Decimal::parse("10.25").value();
    a.amount = vek::core::Decimal::parse("15.375").value();
    a.currency = snaptrade::StCurrency{i % 4 ? "USD" : "CAD"};
    // The symbol field holds a JSON value, so each shape is parsed from text: a bare string, an
    // object, a nested object with lower case and a trailing space, and a JSON null.
    a.symbol = vek::core::json::parse(kSymbols[i % 4]).value();
    out.push_back(std::move(a));
  }
  return out;
}

void BM_MapActivity(benchmark::State& state) {
  const std::vector<snaptrade::Activity> activities = mixed_activities(100'000);
  // A fixed day instead of the clock's, so the mapping gets the same input whenever the benchmark
  // runs.
  const vek::core::Date today{std::chrono::year{2026}, std::chrono::month{1}, std::chrono::day{2}};
  for (auto _ : state) {
    for (const snaptrade::Activity& a : activities) {
      auto mapped = snaptrade::sync::map_activity(a, "acc-1", today);
      benchmark::DoNotOptimize(mapped);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * activities.size()));
}
BENCHMARK(BM_MapActivity)->Unit(benchmark::kMillisecond);

// The thread captures this, so the object has to stay where it was built until the destructor has
// joined the thread.
struct LoopbackService {
  LoopbackService() {
    server.Get("/api/v1/snapTrade/listUsers", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(["5f1c6b7e-0d1a-4a8e-9b7e-1d2c3b4a5f60"])", "application/octet-stream");
    });
    // Binding comes before the thread starts, so the port is known when the constructor returns
    // and a client can be built from it at once.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  // Waits for the listening loop before stopping it: a stop that comes before the loop runs has no
  // effect, and the join after it would then never return.
  ~LoopbackService() {
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    thread.join();
  }
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

snaptrade::SnapTradeClient loopback_client(const LoopbackService& service,
                                           std::shared_ptr<const Clock> clock) {
  net::NetEnvironment env = net::NetEnvironment::loopback(static_cast<uint16_t>(service.port));
  // Host budgets this large do not hold back the benchmarks' requests, which leaves the client's
  // own limiter, driven by the clock passed in, as the thing that differs between the two callers.
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1'000'000, 1'000'000});
  snaptrade::ClientOptions options;
  options.clock = std::move(clock);
  return std::move(*snaptrade::SnapTradeClient::create(
      env, snaptrade::Credentials{Secret("VEK"), Secret("consumer-key")}, options));
}

void BM_PipelineOverhead(benchmark::State& state) {
  LoopbackService service;
  auto client = loopback_client(service, std::make_shared<vek::bench::SkippedWaits>());
  for (auto _ : state) {
    auto users = snaptrade::list_users(client);
    if (!users) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
// Without UseRealTime the rate rests on the benchmark thread's CPU time, so the work of the
// server's thread is not in it.
BENCHMARK(BM_PipelineOverhead)->Unit(benchmark::kMicrosecond);

void BM_LimitedCeiling(benchmark::State& state) {
  LoopbackService service;
  auto client = loopback_client(service, SystemClock::shared());
  for (auto _ : state) {
    auto users = snaptrade::list_users(client);
    if (!users) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
// If the burst of 4 goes out at once, the other 20 requests follow at 250 ms each, about 5 seconds
// in all. That gives some 4.8 requests per second, a little above the steady 4, and more
// iterations would bring it closer. Wall time is required because a waiting thread uses almost no
// CPU time.
BENCHMARK(BM_LimitedCeiling)->Iterations(24)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter refuses every level, which keeps log output out of the timings. Nothing here puts an
// earlier filter back.
void quiet() {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
}

std::unique_ptr<vek::bench::TempDatabase> empty_database() {
  auto db = vek::bench::TempDatabase::open();
  // A helper without a benchmark state has nowhere to report a failure, so it ends the process
  // rather than hand back a null pointer.
  if (!db) std::abort();
  return std::move(*db);
}

// Answers from memory and ignores the account id, so a snapshot's time holds no network cost. Each
// call returns a copy of its list, and that copy is part of what the caller's loop measures.
struct FixedFeed final : snaptrade::sync::AccountFeed {
  std::vector<snaptrade::Balance> balance_list;
  std::vector<snaptrade::Position> position_list;
  vek::Result<std::vector<snaptrade::Balance>, DataError> balances(std::string_view) const override {
    return balance_list;
  }
  vek::Result<std::vector<snaptrade::Position>, DataError> positions(std::string_view) const override {
    return position_list;
  }
  vek::Result<std::vector<snaptrade::OptionsPosition>, DataError> options(std::string_view) const override {
    return std::vector<snaptrade::OptionsPosition>{};
  }
};

void BM_SnapshotAccount(benchmark::State& state) {
  quiet();
  auto db = empty_database();
  FixedFeed feed;
  const auto currencies = vek::core::all_currencies();
  // Indexes 0 to 20 make 21 balances with cash from 100 to 120, each in its own entry of the
  // currency table, which must therefore hold at least 21.
  for (size_t i = 0; i <= 20; ++i) {
    snaptrade::Balance b;
    b.currency = snaptrade::StCurrency{std::string(vek::core::code(currencies[i]))};
    b.cash = vek::core::Decimal(static_cast<int64_t>(100 + i));
    feed.balance_list.push_back(b);
  }
  for (int i = 0; i < 500; ++i) {
    snaptrade::UniversalSymbol s;
    // Symbols run from P1000 to P1499, so no two positions share one, and the units run from 10 to
    // 509.
    s.symbol = "P" + std::to_string(1000 + i);
    s.description = "Position " + std::to_string(i) + " Fund";
    s.currency = snaptrade::StCurrency{"USD"};
    s.type = snaptrade::StSecurityType{"et"};
    snaptrade::Position p;
    p.symbol = snaptrade::PositionSymbol{s, std::nullopt};
    p.units = vek::core::Decimal(10 + i);
    p.average_purchase_price = vek::core::Decimal::parse("101.25").value();
    feed.position_list.push_back(p);
  }
  snaptrade::Account account;
  account.id = "bench-acc";
  account.name = "Individual";
  account.number = "Q123456789";
  account.balance = snaptrade::AccountBalance{snaptrade::AccountBalanceTotal{vek::core::Decimal(1), "USD"}};
  // The first snapshot creates the rows; the timed ones rewrite them, as every resync does.
  if (!snaptrade::sync::snapshot_account(feed, db->repo(), account, std::nullopt, vek::core::now_utc()))
    std::abort();
  uint64_t written = 0;
  for (auto _ : state) {
    auto n = snaptrade::sync::snapshot_account(feed, db->repo(), account, std::nullopt, vek::core::now_utc());
    if (!n) state.SkipWithError("snapshot failed");
    // The loop goes on after a failed snapshot, so the count is read only when there is one. The
    // sum makes the reported rate one of written items, not of snapshots.
    written += n ? *n : 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(written));
}
BENCHMARK(BM_SnapshotAccount)->Unit(benchmark::kMillisecond);

void BM_SyncAccounts(benchmark::State& state) {
  quiet();
  vek::bench::FakeBrokerage service(20, 2000);
  // The client and this function share the clock: the client's waits add to it, and the counter at
  // the end reads the sum.
  auto clock = std::make_shared<vek::bench::SkippedWaits>();
  net::NetEnvironment env = net::NetEnvironment::loopback(static_cast<uint16_t>(service.port()));
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1'000'000, 1'000'000});
  snaptrade::ClientOptions options;
  options.clock = clock;
  auto client = snaptrade::SnapTradeClient::create(
      env, snaptrade::Credentials{Secret("VEK"), Secret("consumer-key")}, options);
  if (!client) std::abort();
  // Taken once, so every iteration asks for the same window of 730 days.
  const auto until = vek::core::now_utc();
  const snaptrade::sync::SyncInputs in{"user-1", "secret-1", until - std::chrono::hours(24 * 730), until,
                                       true};
  uint64_t transactions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new database for each iteration keeps every pass a first sync; on a reused one, later
    // passes would find the rows already there. Opening it is left out of the timing.
    auto db = empty_database();
    state.ResumeTiming();
    auto report = snaptrade::sync::sync_connections(*client, db->repo(), in, nullptr);
    // A partial report counts as a failure too, since a sync that skipped some of the work would
    // show up as a faster one.
    if (!report || report->partial) state.SkipWithError("sync failed");
    transactions += report ? report->transactions_written : 0;
    state.PauseTiming();
    // Closed by hand while the timer is paused; left to the end of the scope, the removal would
    // fall into the timed part.
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(transactions));
  // The clock adds up the waits of all iterations, so the division gives the seconds for one sync:
  // 90 seconds skipped over 3 iterations would show as 30.
  state.counters["limiter_wait_s"] = benchmark::Counter(
      std::chrono::duration<double>(clock->skipped()).count() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SyncAccounts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecomputeCostBasis(benchmark::State& state) {
  quiet();
  auto db = std::move(vek::bench::TempDatabase::seeded(vek::bench::Size::L)).value();
  {
    // The inner scope ends the hold on this connection before the loop, so the timed recompute
    // does not run beside it.
    auto conn = db->repo().connection();
    // Every holding linked, half of them with a reported basis.
    if (!conn ||
        !(*conn)->execute_batch("UPDATE holdings SET basis_reported = cost_basis WHERE rowid % 2 = 0; "
                                "UPDATE holdings SET source = 'snaptrade'"))
      std::abort();
  }
  uint64_t holdings = 0;
  // Both iterations work on the same database, so the second one starts from the values the first
  // one left.
  for (auto _ : state) holdings += snaptrade::sync::recompute_cost_basis(db->repo());
  state.SetItemsProcessed(static_cast<int64_t>(holdings));
}
BENCHMARK(BM_RecomputeCostBasis)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
