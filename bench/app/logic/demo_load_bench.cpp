// The whole demo load as the window's action runs it, into an empty, freshly migrated
// database with a notes vault open: the accounts check, the seeding, the vault pass that
// gives the notes their files, the portfolio snapshot rebuild, the notes reload and the
// report. Timed from the action's call on this thread to the result in the mailbox.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/logic/flows/demo/demo_launcher.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/notes_vault/disk_vault.h"
#include "data/runtime.h"

namespace {

namespace app = vek::app;

// Wakes the bench thread when the result is in.
class ResultWaker final : public app::platform::UiWaker {
 public:
  void wake() override {
    std::lock_guard lock(mu);
    ++wakes;
    cv.notify_all();
  }
  std::mutex mu;
  std::condition_variable cv;
  int wakes = 0;
};

void BM_DemoLoadFlow(benchmark::State& state) {
  vek::data::RuntimeOptions ro;
  ro.workers = 2;
  auto runtime = std::move(vek::data::Runtime::create(ro)).value();
  auto cache = std::make_shared<vek::data::history::SparklineCache>();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::move(vek::bench::TempDatabase::open()).value();
    auto repo = std::make_shared<vek::data::SqliteRepository>(
        std::move(vek::data::db::open(db->folder() / "vek.db", vek::data::sql::OpenMode::ReadWrite)).value());
    repo->set_vault(std::move(vek::data::notes_vault::DiskVault::open(db->folder() / "notes")).value());
    auto waker = std::make_shared<ResultWaker>();
    app::demo_flow::DemoLaunchInputs in;
    in.runtime = runtime->handle();
    in.write_gate = std::make_shared<app::services::WriteGate>();
    in.env.repo = repo;
    in.env.mailbox.waker = waker;
    in.env.reconcile = [repo](std::function<void(std::optional<std::string>)> done) {
      return app::startup::reconcile_open_vault(*repo, std::move(done));
    };
    in.env.rebuild = [repo, cache](const std::string& benchmark, vek::core::Currency base) {
      auto built = app::services::snapshot::rebuild_portfolio_snapshot(*repo, *cache, benchmark, base);
      return built ? std::optional(std::move(built).value()) : std::nullopt;
    };
    in.env.benchmark_symbol = [] { return std::string("SPY"); };
    in.env.base_currency = [] { return vek::core::Currency::USD; };
    state.ResumeTiming();

    app::demo_flow::start_demo_load(in);
    bool loaded = false;
    while (!loaded) {
      std::unique_lock lock(waker->mu);
      const int seen = waker->wakes;
      lock.unlock();
      {
        std::lock_guard box(in.env.mailbox.ui->mu);
        if (auto r = in.env.mailbox.ui->value.demo_result.take()) {
          if (!r->ok()) {
            state.SkipWithError(r->error().message.c_str());
            return;
          }
          loaded = true;
        }
      }
      if (loaded) break;
      lock.lock();
      waker->cv.wait(lock, [&] { return waker->wakes != seen; });
    }

    state.PauseTiming();
    repo.reset();
    db.reset();
    state.ResumeTiming();
  }
  runtime->shutdown();
}
BENCHMARK(BM_DemoLoadFlow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
