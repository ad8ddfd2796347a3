// The brokerage resync as the window's action runs it, end to end against a loopback
// service shaped like the M portfolio linked (10 accounts, 20 positions and 2,000
// activities each), in wall time with the rate limiter's waits skipped and counted apart
// (limiter_wait_s); and one scheduler tick's database work over the L portfolio taken as
// linked, synced 5 hours ago so the tick reads every account's transaction sync and
// checks every holding against its ledger.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/logic/flows/brokerage/resync.h"
#include "app/logic/flows/brokerage/scheduler.h"
#include "bench/support/brokerage_service.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "data/age/age.h"
#include "data/net/host_budget.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "log/log.h"

namespace {

namespace app = vek::app;
namespace data = vek::data;

// Times a whole resync and a single scheduler tick, each over a temporary SQLite store. The resync
// benchmark builds its service, clock and secrets store once, then swaps in a fresh database and
// mailbox while the timer is paused, so no run starts with rows left by the one before. The tick
// benchmark prepares one seeded database and reuses it with one fixed time. Both filter out all
// logging first, and a failed setup check aborts the process before a figure is reported.
void quiet() {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
}

std::unique_ptr<vek::bench::TempDatabase> database() {
  auto db = vek::bench::TempDatabase::open();
  if (!db) std::abort();
  return std::move(*db);
}

void BM_ResyncFlow(benchmark::State& state) {
  quiet();
  vek::bench::FakeBrokerage service(10, 2000);
  // Shared by every client that make_client builds, so the skipped waits of all runs add up in one
  // place and can be read after the loop.
  auto clock = std::make_shared<vek::bench::SkippedWaits>();
  // The process id in the name keeps two bench processes running at once from using the same file.
  const std::filesystem::path secrets_file =
      std::filesystem::temp_directory_path() / ("vek-bench-secrets-" + std::to_string(::getpid()) + ".age");
  auto store = data::SecretsStore::load(
      secrets_file,
      data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}}, nullptr);
  if (!store) std::abort();
  // The returned reference goes into the user row of each fresh database, under the same user id,
  // which ties the row to this stored secret.
  auto ref = (*store)->store_snaptrade_secret("user-1", data::Secret("secret-1"));
  if (!ref) std::abort();
  data::SecretsStore* secrets = store->get();

  app::snaptrade_flow::ResyncContext ctx;
  // The service is captured by reference and must outlive every call of this function; the clock
  // is shared by value.
  ctx.make_client = [&service,
                     clock]() -> app::snaptrade_flow::BrokerageResult<data::snaptrade::SnapTradeClient> {
    data::net::NetEnvironment env =
        data::net::NetEnvironment::loopback(static_cast<uint16_t>(service.port()));
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
    data::snaptrade::ClientOptions options;
    options.clock = clock;
    auto made = data::snaptrade::SnapTradeClient::create(
        env, data::snaptrade::Credentials{data::Secret("VEK"), data::Secret("consumer-key")}, options);
    if (!made)
      return vek::Err(app::snaptrade_flow::BrokerageError{app::snaptrade_flow::BrokerageErrorKind::NotSetUp,
                                                          made.error().fmt()});
    return std::move(made).value();
  };
  // Hands out a plain pointer: ownership stays with the store declared above, which lives until
  // the benchmark returns.
  ctx.secrets = [secrets] { return secrets; };
  uint64_t resyncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = database();
    if (!data::repo::upsert_snaptrade_user(db->repo(), {"user-1", *ref, vek::core::now_utc()})) std::abort();
    // Aliasing an empty shared_ptr gives a pointer that owns nothing, so db must stay alive for as
    // long as ctx.repo is used.
    ctx.repo = std::shared_ptr<data::SqliteRepository>(std::shared_ptr<void>(), &db->repo());
    // A new mailbox for each run means the result taken below can only come from this run.
    ctx.mailbox = app::window::MailboxHandle();
    state.ResumeTiming();
    app::snaptrade_flow::resync(ctx);
    state.PauseTiming();
    // An empty slot counts as a failure just like an error result, so a resync that returned
    // without posting its result is reported too.
    auto result = ctx.mailbox.sync->value.sync_result.take();
    if (!result || !*result) state.SkipWithError("resync failed");
    ++resyncs;
    // The non-owning pointer is cleared before the database it points into is destroyed.
    ctx.repo.reset();
    db.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(secrets_file);
  state.SetItemsProcessed(static_cast<int64_t>(resyncs));
  // The clock's total covers all runs, so dividing by the iteration count gives the mean wait of
  // one resync in seconds.
  state.counters["limiter_wait_s"] = benchmark::Counter(
      std::chrono::duration<double>(clock->skipped()).count() / static_cast<double>(state.iterations()));
}
// Three runs are fixed because each one needs a new database; real time also counts the time this
// thread spends waiting.
BENCHMARK(BM_ResyncFlow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SchedulerTick(benchmark::State& state) {
  quiet();
  auto db = std::move(vek::bench::TempDatabase::seeded(vek::bench::Size::L)).value();
  {
    // The inner block releases the connection before the repository is used again below.
    auto conn = db->repo().connection();
    if (!conn ||
        !(*conn)->execute_batch(
            "UPDATE holdings SET source = 'snaptrade'; "
            "INSERT INTO snaptrade_account_sync (account_id, transactions_last_successful_sync, updated_at) "
            "SELECT id, date('now'), '2026-01-01T00:00:00+00:00' FROM accounts;"))
      std::abort();
  }
  if (!data::repo::upsert_snaptrade_user(db->repo(), {"user-1", "ref", vek::core::now_utc()})) std::abort();
  // Read once and used both for the stored sync time and for every tick, so the age stays at five
  // hours however long the loop runs.
  const auto now = std::chrono::system_clock::now();
  const std::string five_hours_ago = vek::core::format_rfc3339_offset(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(now - std::chrono::hours(5)));
  if (!data::repo::set_setting(db->repo(), "sync.last_snaptrade_at", five_hours_ago)) std::abort();

  app::snaptrade_flow::SchedulerContext ctx;
  ctx.repo = std::shared_ptr<data::SqliteRepository>(std::shared_ptr<void>(), &db->repo());
  int triggered = 0;
  // Only counts the call, so a tick that decides to sync starts no resync inside the timing.
  ctx.trigger = [&triggered] { ++triggered; };
  for (auto _ : state) benchmark::DoNotOptimize(app::snaptrade_flow::scheduler_tick(ctx, now));
  // A total over all iterations, not a mean per tick.
  state.counters["triggered"] = triggered;
}
BENCHMARK(BM_SchedulerTick)->Unit(benchmark::kMillisecond);

}  // namespace
