#pragma once
// The launchers of the window's background writes: preference rows, the settings window's
// switches, the agent and onboarding settings, saved holdings views and notes. Each copies
// its arguments into one job on the runtime and returns at once, so a view never waits on
// the database; jobs of quick successive calls run side by side in no fixed order.

#include <chrono>
#include <functional>
#include <optional>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/jobs/preference_jobs.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/services/workers/usage.h"
#include "app/logic/window/state/callback_slots.h"
#include "core/currency.h"
#include "data/runtime.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

struct JobLauncherInputs {
  data::RuntimeHandle runtime;
  jobs::JobEnv env;
  UsageHandle usage;  // null: no usage measurement
  // Runs the start-up tasks from the given start instant; empty: their provider is absent.
  std::function<void(std::chrono::steady_clock::time_point)> startup_tasks;
  // Told of each agent setting the window writes (null: nobody).
  std::shared_ptr<OwnSettingWrites> own_agent_writes{};
};

// Installs the list savers, the preference, settings, saved-view and note launchers, and the
// start-up tasks' rerun; the list savers keep one write order per key with the setting savers.
void install_job_launchers(const state::AppState& s, const JobLauncherInputs& in);

// What the base-currency follower calls with a new base currency: starts the rebuild job.
// `recomputing`: the window's wait for figures in the new base, ended by a failed rebuild.
std::function<void(core::Currency)> base_currency_snapshot_launcher(
    data::RuntimeHandle runtime, jobs::JobEnv env, SnapshotRebuild rebuild,
    std::optional<jobs::RecomputingSignal> recomputing = std::nullopt);

}  // namespace vek::app::services
