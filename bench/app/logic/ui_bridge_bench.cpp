// The app tools' round trips through the application's UI bridge over a window that
// drains at once: get_app_state (the surfaces read from the settings table, the state
// asked of the window) and set_ui_preferences of one surface (validated, stored, audited
// and posted). p50 and p99 of each are reported in ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "agent/tools/app.h"
#include "app/logic/services/agent_bridge/ui_bridge.h"
#include "app/logic/services/agent_bridge/writers.h"
#include "app/logic/tests/fake_window.h"
#include "bench/app/logic/round_trip.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/runtime.h"

namespace {

namespace agent = vek::agent;
namespace app = vek::app;
using Clock = vek::app::bench::Clock;

// Times two app tools from the call to the reply, through a real bridge, runtime and database but
// with a fake window. Both benchmarks share one set of these objects, so preferences stored by one
// pass are still in the database for later ones. Each pass hands the tool a reply callback through
// await, notes the elapsed milliseconds, and the collected times go to report after the last pass.
struct Bed {
  // Members are destroyed in reverse order, so the database declared first goes last, after the
  // bed has let go of the bridge, window, runtime and repository that use it.
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::shared_ptr<vek::data::SqliteRepository> repo;
  std::unique_ptr<vek::data::Runtime> runtime;
  std::shared_ptr<app::testing::FakeWindow> window;
  std::shared_ptr<agent::UiBridge> ui;
};

// The static is built on the first call and then reused, which keeps the setup out of the timed
// part.
Bed& bed() {
  static Bed b = [] {
    Bed out;
    out.db = std::move(vek::bench::TempDatabase::open()).value();
    const auto file = out.db->folder() / "vek.db";
    // A second repository on the same file, held by shared_ptr because the bridge host and the
    // audit hook both take it.
    out.repo = std::make_shared<vek::data::SqliteRepository>(
        std::move(vek::data::db::open(file, vek::data::sql::OpenMode::ReadWrite)).value());
    vek::data::RuntimeOptions ro;
    ro.workers = 2;
    out.runtime = std::move(vek::data::Runtime::create(ro)).value();
    out.window = std::make_shared<app::testing::FakeWindow>(
        std::make_shared<app::window::Locked<app::window::UiMailbox>>());
    app::agent_bridge::UiBridgeHost host;
    host.runtime = out.runtime->handle();
    host.repo = out.repo;
    host.mailbox = app::testing::FakeWindow::wire(out.window);
    host.audit = app::agent_bridge::make_audit_hook(out.runtime->handle(), out.repo,
                                                    vek::data::stored::AuditActor::Agent);
    // The host is moved from here, so its fields must be filled in before this call.
    out.ui = app::agent_bridge::make_ui_bridge(std::move(host));
    return out;
  }();
  return b;
}

using vek::app::bench::await;
using vek::app::bench::report;
using vek::app::bench::since;

void BM_GetAppStateRoundTrip(benchmark::State& state) {
  Bed& b = bed();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto got = await<agent::dto::AppStateDto>([&](auto reply) {
      agent::tools::get_app_state_body(b.ui, agent::tools::GetAppStateParams{}, agent::CancelToken(), reply);
    });
    // The time is taken before the reply is checked; a failed reply then leaves the function
    // without reaching report.
    ms.push_back(since(start));
    if (!got) {
      state.SkipWithError(got.error().message.c_str());
      return;
    }
  }
  report(state, ms, "get_app_state");
}
// A fixed count gives the percentiles 200 samples per run instead of a number chosen by the
// library.
BENCHMARK(BM_GetAppStateRoundTrip)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SetUiPreferencesOneSurface(benchmark::State& state) {
  Bed& b = bed();
  std::vector<double> ms;
  bool flip = false;
  for (auto _ : state) {
    agent::tools::SetUiPreferencesParams p;
    p.surface = "overview.metrics";
    p.items.emplace();
    // The first pass sends cash on, then sharpe off; the second sends sharpe on, then cash on.
    // Alternating makes each request differ from the one before it. The parameters are built
    // before the clock starts.
    p.items->push_back({flip ? "sharpe" : "cash", true});
    p.items->push_back({flip ? "cash" : "sharpe", flip});
    flip = !flip;
    const auto start = Clock::now();
    auto got = await<agent::dto::UiSurfaceDto>(
        [&](auto reply) { agent::tools::set_ui_preferences_body(b.ui, p, agent::CancelToken(), reply); });
    ms.push_back(since(start));
    if (!got) {
      state.SkipWithError(got.error().message.c_str());
      return;
    }
  }
  report(state, ms, "set_ui_preferences");
}
BENCHMARK(BM_SetUiPreferencesOneSurface)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
