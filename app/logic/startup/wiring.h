#pragma once
// The parts of the window's wiring that start-up makes from its own context: the snapshot
// rebuild, the jobs' environment and the self-update's staging and start.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/startup.h"

namespace vek::app::startup {

// A portfolio snapshot rebuild over the run's repository and sparkline cache. It does not
// keep the database open: a thread that outlives the run rebuilds nothing.
services::SnapshotRebuild snapshot_rebuild(const StartupContext& ctx);

// What the window's jobs reach: the run's repository, the window's mailbox and writes, the
// platform's folders.
jobs::JobEnv job_env(const StartupContext& ctx, const Platform& p);
// The run's typed work kept under a hold, made once; null without the window or a data folder.
std::shared_ptr<jobs::KeptWrites> kept_writes(const StartupContext& ctx, const Platform& p);

// `updates` in the data folder.
std::filesystem::path update_staging_dir(const std::filesystem::path& data_dir);

// Removes what an earlier run left in the staging folder; a failure is a warning.
void clean_update_staging(const std::filesystem::path& staging);

// The window's start-update callback: starts an installation only while `started` is
// clear, handing the flag to the run that clears it (the window's install effect has
// already passed over an update in progress).
std::function<void()> update_start_callback(services::UpdateInstallInputs inputs,
                                            std::function<void(services::UpdateInstallInputs)> install,
                                            std::shared_ptr<std::atomic<bool>> started);

// The process's flag: one update installation at a time.
std::shared_ptr<std::atomic<bool>> update_started_flag();

}  // namespace vek::app::startup
