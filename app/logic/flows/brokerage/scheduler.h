#pragma once
// The background task that resyncs the linked brokerage without being asked: 30 s after
// start-up and then 900 s after each tick's work, it retries an owed deletion of a former
// service user, then asks for a scheduled resync when one is due (never synced, the
// interval elapsed, a retry after a failure once its back-off passed, or the service's
// transaction data lagging). It never runs the resync itself: the trigger does, on a
// thread of its own.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/services/workers/write_gate.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::snaptrade_flow {

inline constexpr std::chrono::seconds kSchedulerFirstDelay{30};
inline constexpr std::chrono::seconds kSchedulerInterval{900};

struct SchedulerContext {
  std::shared_ptr<data::SqliteRepository> repo;
  std::shared_ptr<const std::atomic<bool>> enabled;  // the automatic sync switch; null counts as on
  services::WriteGateHandle busy;                    // taken while any portfolio writer runs
  std::function<bool()> offline;                     // unset: never offline
  std::function<void()> trigger;                     // asks for a scheduled resync
  ClientFactory make_client;                         // for the owed deletion
  // What the waits read; null: the runtime's. The caller keeps it alive.
  std::shared_ptr<const data::Clock> clock;
};

// What one tick did.
enum class TickOutcome : uint8_t { Skipped, NoUser, NotDue, Triggered };

// The due test's inputs read from the settings and the attempt record (the lag left false).
ResyncState read_resync_state(const data::SqliteRepository& repo);
// Some linked account's transaction sync is missing, unreadable or over 2 days before
// `today`, or a linked holding disagrees with its ledger.
bool transactions_behind(const data::SqliteRepository& repo, core::Date today);

// One tick at the given wall time.
TickOutcome scheduler_tick(const SchedulerContext& ctx, WallTime now);

// Starts the ticks on the context's clock; they go on until the runtime stops.
void start_resync_scheduler(const data::RuntimeHandle& runtime, SchedulerContext ctx);

}  // namespace vek::app::snaptrade_flow
