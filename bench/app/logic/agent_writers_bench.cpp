// The agent's note and tag writes end to end as the tools make them, over the S portfolio:
// save_note creating a note and then updating it, and save_tag creating a tag with 20 new
// members, each through the application's writers with the window refresh (the notes
// list, the portfolio snapshot) included. p50 and p99 of each are reported in ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/tools/notes.h"
#include "agent/tools/tags.h"
#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/agent_bridge/writers.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "bench/app/logic/round_trip.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/runtime.h"

namespace {

namespace agent = vek::agent;
namespace app = vek::app;
using Clock = vek::app::bench::Clock;

struct Bed {
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::shared_ptr<vek::data::SqliteRepository> repo;
  std::unique_ptr<vek::data::Runtime> runtime;
  std::shared_ptr<agent::NoteWriter> notes;
  std::shared_ptr<agent::TagWriter> tags;
  agent::readonly::ReadOnlyPool read_only;
};

Bed& bed() {
  static Bed b = [] {
    Bed out;
    out.db = std::move(vek::bench::TempDatabase::seeded(vek::bench::Size::S)).value();
    const auto file = out.db->folder() / "vek.db";
    out.repo = std::make_shared<vek::data::SqliteRepository>(
        std::move(vek::data::db::open(file, vek::data::sql::OpenMode::ReadWrite)).value());
    vek::data::RuntimeOptions ro;
    ro.workers = 2;
    out.runtime = std::move(vek::data::Runtime::create(ro)).value();
    out.read_only = std::move(agent::bridge::open_read_only_pool(file)).value();
    app::agent_bridge::WriterHost host;
    host.runtime = out.runtime->handle();
    host.repo = out.repo;
    host.refresh_notes = app::window::refresh_notes;
    auto cache = std::make_shared<vek::data::history::SparklineCache>();
    host.rebuild_snapshot =
        [cache](const vek::data::SqliteRepository& repo, vek::core::Currency base,
                const app::window::MailboxHandle&) -> std::optional<app::state::PortfolioSnapshot> {
      auto built = app::services::snapshot::rebuild_portfolio_snapshot(repo, *cache, "SPY", base);
      if (!built) return std::nullopt;
      return std::move(built).value();
    };
    host.base_currency = [] { return vek::core::Currency::USD; };
    out.notes = app::agent_bridge::make_note_writer(host);
    out.tags = app::agent_bridge::make_tag_writer(host);
    return out;
  }();
  return b;
}

vek::core::Instant now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

using vek::app::bench::await;
using vek::app::bench::report;
using vek::app::bench::since;

void BM_SaveNoteCreateThenUpdate(benchmark::State& state) {
  Bed& b = bed();
  const agent::tools::NotesScope scope{b.read_only, b.notes, now};
  std::vector<double> create_ms, update_ms;
  for (auto _ : state) {
    agent::tools::SaveNoteParams create;
    create.title = "Bench note";
    create.body = std::string(2000, 'x');
    create.links.emplace();
    create.links->push_back({"portfolio", std::nullopt});
    auto start = Clock::now();
    auto made = await<agent::dto::NoteDto>(
        [&](auto reply) { agent::tools::save_note_body(scope, create, agent::CancelToken(), reply); });
    create_ms.push_back(since(start));
    if (!made) {
      state.SkipWithError(made.error().message.c_str());
      return;
    }
    agent::tools::SaveNoteParams update;
    update.note_id = made->id;
    update.title = "Bench note, updated";
    start = Clock::now();
    auto changed = await<agent::dto::NoteDto>(
        [&](auto reply) { agent::tools::save_note_body(scope, update, agent::CancelToken(), reply); });
    update_ms.push_back(since(start));
    if (!changed) {
      state.SkipWithError(changed.error().message.c_str());
      return;
    }
  }
  report(state, create_ms, "create");
  report(state, update_ms, "update");
}
BENCHMARK(BM_SaveNoteCreateThenUpdate)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_SaveTagWith20NewMembers(benchmark::State& state) {
  Bed& b = bed();
  const agent::tools::TagsScope scope{b.read_only, b.tags, now};
  std::vector<double> ms;
  // Across repetitions too: each round names a tag and members no earlier round made.
  static int round = 0;
  for (auto _ : state) {
    agent::tools::SaveTagParams p;
    p.name = "bench-" + std::to_string(round);
    p.add_members.emplace();
    for (int i = 0; i < 20; ++i)
      p.add_members->push_back("Q" + std::to_string(round) + "X" + std::to_string(i));
    ++round;
    const auto start = Clock::now();
    auto saved = await<agent::tools::SaveTagDto>(
        [&](auto reply) { agent::tools::save_tag_body(scope, p, agent::CancelToken(), reply); });
    ms.push_back(since(start));
    if (!saved) {
      state.SkipWithError(saved.error().message.c_str());
      return;
    }
  }
  report(state, ms, "save_tag");
}
// Each save takes seconds (every one of its writes rebuilds the snapshot before it answers),
// so a few saves give its figure.
BENCHMARK(BM_SaveTagWith20NewMembers)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
