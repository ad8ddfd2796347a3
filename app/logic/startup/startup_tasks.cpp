#include "app/logic/startup/startup_tasks.h"

#include <memory>
#include <utility>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/startup/tasks/overview_sweep.h"
#include "data/history/return_series.h"

namespace vek::app::startup {

startup::StartupInputs startup_task_inputs(const services::StartupTaskContext& task) {
  startup::StartupInputs in;
  in.start = task.start;
  in.runtime = task.runtime;
  in.repo = task.repo;
  in.mailbox = task.mailbox;
  in.rebuild_snapshot = startup::snapshot_rebuild(
      task.sparkline_cache ? task.sparkline_cache : std::make_shared<data::history::SparklineCache>(),
      task.benchmark, task.tag_writes);
  // Its failure is the start panel's to tell; its success ends what a rebuild told before.
  if (task.build_report)
    in.rebuild_snapshot = [build = std::move(in.rebuild_snapshot), report = task.build_report,
                           mailbox = task.mailbox](const data::SqliteRepository& repo, core::Currency base) {
      auto built = build(repo, base);
      if (built) report->succeeded(mailbox);
      return built;
    };
  in.load_connections = [mailbox = task.mailbox](const data::SqliteRepository& repo) {
    snaptrade_flow::post_connections_state(repo, mailbox);
  };
  in.history_queue = task.history_queue;
  in.history_generation = task.history_generation;
  // An index seeded while the database opened needs no second seed.
  if (task.index_seed_pending) in.search_index = task.symbol_index;
  if (task.start_gate)
    in.ready = std::make_shared<startup::ReadyNotifier>([gate = task.start_gate] { gate->signal(); });
  in.overview_clients = startup::yahoo_overview_clients(task.net);
  in.after_first_snapshot = task.after_first_snapshot;
  in.window_turn_wait = startup::kWindowTurnWait;
  in.kept_writes = task.kept_writes;
  return in;
}

void run_startup_tasks(const services::StartupTaskContext& task,
                       const std::function<void(startup::StartupInputs)>& run) {
  // A run that ends before it is ready (the portfolio could not be read) must still let
  // the loop begin; a second signal does nothing.
  struct OpenAtEnd {
    std::shared_ptr<background::StartGate> gate;
    ~OpenAtEnd() {
      if (gate) gate->signal();
    }
  } open_at_end{task.start_gate};
  run(startup_task_inputs(task));
}

}  // namespace vek::app::startup
