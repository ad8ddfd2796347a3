#pragma once
// The start-up run: everything the window needs once the database is open, loaded on a
// worker and handed over through the mailbox, each post followed by a wake. A run ends
// after recording how long start-up took, or at once when the portfolio cannot be read.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/logic/services/jobs/kept_writes.h"
#include "app/logic/services/workers/history_queue.h"
#include "app/logic/startup/tasks/overview_sweep.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/tag_writes.h"
#include "core/currency.h"
#include "data/clock.h"
#include "data/history/return_series.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/search/index.h"

namespace vek::app::startup {

// One permit: a signal given before anyone waits is kept for the first waiter.
class ReadyNotifier {
 public:
  ReadyNotifier() = default;
  // `on_notify` runs on the notifying thread after the permit is stored.
  explicit ReadyNotifier(std::function<void()> on_notify) : on_notify_(std::move(on_notify)) {}

  void notify();
  void wait();
  // False when the time ran out first.
  bool wait_for(std::chrono::milliseconds limit);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool permit_ = false;
  std::function<void()> on_notify_;
};

using SnapshotBuilt = Result<state::PortfolioSnapshot, data::history::SnapshotBuildError>;
using SnapshotRebuild = std::function<SnapshotBuilt(const data::SqliteRepository&, core::Currency)>;

// The snapshot rebuild every run of a process shares: the sparkline cache, the benchmark
// symbol and the window's tag writes (null: not counted). A failed rebuild is logged and
// gives its error, which the window shows where the portfolio would be.
SnapshotRebuild snapshot_rebuild(std::shared_ptr<data::history::SparklineCache> cache, std::string benchmark,
                                 std::shared_ptr<const state::TagWrites> tag_writes = nullptr);

struct StartupInputs {
  // On the runtime's monotonic clock: the process's start, or the moment a re-run was asked for.
  data::Clock::TimePoint start{};
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  SnapshotRebuild rebuild_snapshot;
  // The base currency of the snapshot; the configured one when unset.
  std::function<core::Currency()> base_currency;
  // Loads the brokerage connections into the window's cell; none: skipped.
  std::function<void(const data::SqliteRepository&)> load_connections;
  std::shared_ptr<services::HistoryQueue> history_queue;  // none: no first fetches are queued
  std::shared_ptr<std::atomic<uint64_t>> history_generation;
  // Present when the index opened and its seed waits for this run.
  std::shared_ptr<data::search::Index> search_index;
  std::shared_ptr<ReadyNotifier> ready;
  // The overview sweep's clients and its once-per-process flag (the process's own when unset).
  OverviewClients overview_clients;
  std::shared_ptr<std::atomic<bool>> sweep_started;
  // Runs once the window has taken the first snapshot (at once when there is none), before
  // the work after it begins: what needs memory of its own for a moment (the next seal's
  // key) then delays no data and meets neither the snapshot's build nor the history reads.
  // It must return at once.
  std::function<void()> after_first_snapshot;
  // The longest the work after the first snapshot (the history reads, the notes reload, the
  // overview sweep, the background loop's first cycle, the index seed) waits for the window
  // to have taken the snapshot and ended the turn that showed it, so none of it competes
  // with that turn for the cores; zero: nothing waits.
  std::chrono::milliseconds window_turn_wait{0};
  // Typed work an earlier run kept under another program's hold; null: none looked for.
  std::shared_ptr<jobs::KeptWrites> kept_writes;
};

// The wait above in production: far past the turn that shows the data at L.
inline constexpr std::chrono::milliseconds kWindowTurnWait{3000};

// The flag that makes the overview sweep start once per process.
std::shared_ptr<std::atomic<bool>> process_sweep_flag();

// Runs the whole sequence on the calling thread (a worker, or main's thread while it
// waits); never fails, every error is handled inside.
void run(StartupInputs inputs);

}  // namespace vek::app::startup
