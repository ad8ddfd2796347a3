#pragma once
// What start-up builds for the window before the window exists: the window state in a
// reactive scope of its own (disposed with the wiring), the background loop's handle and
// the window's ends of it, the mailbox the workers post to, and the self-update's pieces.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/background/background.h"
#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/workers/history_queue.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/services/workers/price_refresh.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/frame/window_publish.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/app_state.h"
#include "data/config/watcher.h"
#include "data/net/environment.h"
#include "data/net/release_client.h"
#include "data/runtime.h"
#include "reactive/reactive.h"

namespace vek::data::sql {
class Pool;
}
namespace vek::data::search {
class Index;
}
namespace vek::app::snaptrade_flow {
class PortalLauncher;
}
namespace vek::data::history {
class SparklineCache;
}

namespace vek::app::services {

class HistoryWorker;
class UiBridgeThread;

inline constexpr std::string_view kAppVersion = "0.3.0";

struct WindowWiring {
  WindowWiring() : scope(reactive::Scope::root().child()) { mailbox.waker = window_waker; }
  WindowWiring(const WindowWiring&) = delete;
  WindowWiring& operator=(const WindowWiring&) = delete;
  ~WindowWiring() {
    // The bridge posts into what the scope owns; it ends first.
    bridge.reset();
    scope.dispose();
  }

  // Runs `f` in the window's scope, so what it creates lives as long as the window.
  template <class F>
  decltype(auto) in_scope(F&& f) {
    return scope.run(std::forward<F>(f));
  }

  reactive::Scope scope;
  std::optional<state::AppState> state;
  // The full start's background loop and the window's ends of its inputs.
  std::optional<background::BackgroundHandle> background;
  BackgroundLinks links;
  // The chart history queue the loop republishes into and the window's fetches share.
  std::shared_ptr<HistoryQueue> history_queue;
  // The window's history request generation (starts at 1): a raise makes the bars of
  // earlier requests worthless.
  std::shared_ptr<std::atomic<uint64_t>> history_generation = std::make_shared<std::atomic<uint64_t>>(1);
  // Holds the loop's first cycle until the start-up tasks signal it; null: no wait.
  std::shared_ptr<background::StartGate> start_gate;
  // Where workers post for the window (the agent's writers among them); its waker wakes
  // the window once the window attaches its own.
  std::shared_ptr<agent_bridge::LateWaker> window_waker = std::make_shared<agent_bridge::LateWaker>();
  window::MailboxHandle mailbox;
  // No capability row existed and start-up did not switch them on: the first enabling
  // stores the defaults.
  bool agent_caps_armed = false;
  // The agent settings the window writes, which the follower of other programs' commits leaves
  // to those writes.
  std::shared_ptr<OwnSettingWrites> own_agent_writes = std::make_shared<OwnSettingWrites>();
  // The loop's interval and market-hours cells, which the network settings follow.
  std::shared_ptr<window::SyncLoopCells> sync_cells;
  // Notified on the main thread each time a producer wakes the window; the mailbox effect
  // drains on it. The toolkit's waker, attached to `window_waker`, notifies it.
  std::optional<reactive::Trigger> mailbox_wake;
  // The window's three ways to ask for price history; empty on the degraded start.
  HistoryEnqueue history;
  // What they share, for callers off the main thread; null on the degraded start.
  std::shared_ptr<const HistoryEnqueueContext> history_context;
  // Watches the configuration folder for the classifications reload; none: no live reload.
  std::optional<data::config::ConfigWatcher> config_watcher;
  // The release feed's client; null when it could not be built.
  std::shared_ptr<data::net::ReleaseClient> release_client;
  // Wakes the release check when the user asks for one; null without a release client.
  std::shared_ptr<window::SinglePermit> update_check;
  // Keeps the release check's loop running; null when none started.
  std::shared_ptr<void> release_check;
  // "sync.snaptrade_auto_daily", kept in step with the configuration signal; null on the
  // degraded start.
  std::shared_ptr<std::atomic<bool>> daily_sync;
  // Keeps the run's portfolio writers apart.
  WriteGateHandle write_gate = std::make_shared<WriteGate>();
  // The window's writes still running; the quit closes the database after them.
  PendingWritesHandle writes = std::make_shared<PendingWrites>();
  // The note saves that failed, tried again until stored.
  std::shared_ptr<jobs::FailedNoteSaves> failed_notes = std::make_shared<jobs::FailedNoteSaves>();
  // Typed work a hold kept from the database, in the data folder; made with the first job env.
  std::shared_ptr<jobs::KeptWrites> kept_writes;
  // Serves the history queue; null when the run has no market-data client.
  std::shared_ptr<HistoryWorker> history_worker;
  // The brokerage sync's flag as the bridge watches it; nothing sends on it until the
  // brokerage sync does.
  std::optional<data::LatestValue<uint8_t>::Sender> sync_flag;
  // Rebuilds the portfolio and posts the sync status after each change the loop reports.
  std::shared_ptr<UiBridgeThread> bridge;
  // What every rebuild for the window tells of its failures, the agent's writes' among them.
  std::shared_ptr<snapshot::BuildReport> build_report = std::make_shared<snapshot::BuildReport>();
};

// What each run of the start-up tasks is given.
struct StartupTaskContext {
  std::string benchmark;
  std::chrono::steady_clock::time_point start;
  data::RuntimeHandle runtime;
  std::shared_ptr<data::sql::Pool> db_pool;
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  std::shared_ptr<HistoryQueue> history_queue;
  std::shared_ptr<std::atomic<uint64_t>> history_generation;
  std::shared_ptr<data::search::Index> symbol_index;  // null: no index this run
  bool index_seed_pending = false;
  std::shared_ptr<background::StartGate> start_gate;  // null: the loop does not wait
  // Shared by every snapshot rebuild of the process.
  std::shared_ptr<data::history::SparklineCache> sparkline_cache;
  std::shared_ptr<const state::TagWrites> tag_writes;  // the window's; null: not counted
  // Where the overview sweep's clients go.
  data::net::NetEnvironment net = data::net::NetEnvironment::production();
  // Once the window has taken the first snapshot; it must not wait. None: nothing.
  std::function<void()> after_first_snapshot;
  // The window's: a start that builds (a retried one) ends a failure its rebuilds told.
  std::shared_ptr<snapshot::BuildReport> build_report;
  // What an earlier run kept of typed work, stored before the first snapshot; null: none.
  std::shared_ptr<jobs::KeptWrites> kept_writes;
};

// What the release check and the update installation are started with.
struct ReleaseCheckInputs {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::net::ReleaseClient> client;
  std::shared_ptr<window::SinglePermit> wake;
  window::MailboxHandle mailbox;
  std::shared_ptr<data::SqliteRepository> repo;      // null on the degraded start
  std::shared_ptr<const std::atomic<bool>> offline;  // null: never counted offline
};
struct UpdateInstallInputs {
  data::RuntimeHandle runtime;
  std::filesystem::path staging;
  window::MailboxHandle mailbox;
  std::shared_ptr<data::SqliteRepository> repo;
  std::string version;
  // Set while a run is under way; the run clears it, so a failed one may be tried again.
  std::shared_ptr<std::atomic<bool>> in_progress;
};

// The self-update's two tasks, each started on the runtime and never awaited; empty ones
// are not started.
struct UpdateTasks {
  std::function<void(ReleaseCheckInputs)> release_check;
  std::function<void(UpdateInstallInputs)> install;
};

// What the brokerage's actions and tasks start from on the full start: they fill the
// window's connect, reconnect and resync slots, and run the resync scheduler (only with
// the brokerage credentials) and the registration check.
struct BrokerageInputs {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  state::AppState state;
  std::shared_ptr<std::atomic<bool>> daily_sync;
  std::shared_ptr<window::Locked<std::string>> benchmark;
  WriteGateHandle write_gate;
  bool credentials = false;
  // Where the brokerage sync says it runs (see kSyncFlagTrue); none without the bridge.
  std::optional<data::LatestValue<uint8_t>::Sender> sync_flag;
  // The snapshot a resync posts after new data, and where its client connects.
  SnapshotRebuild rebuild;
  std::function<data::net::NetEnvironment()> net_environment;
  // What the resync scheduler waits on; null: the runtime's clock.
  std::shared_ptr<const data::Clock> scheduler_clock;
  // What opens the connect flow's portal page; null: xdg-open.
  std::shared_ptr<snaptrade_flow::PortalLauncher> portal_launcher;
};

}  // namespace vek::app::services
