#pragma once
// The usage section's measurement: the data folder by kind of file, the database's storage
// figures and the process's memory, with when it was taken and how long it took. One shared
// record the window reads after the waker fires; a maintenance job's outcome is kept with
// it across measurements.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/support/data_dir/data_dir_scan.h"
#include "app/logic/window/state/maintenance.h"
#include "core/datetime.h"
#include "core/result.h"
#include "data/env.h"
#include "data/repo/repository.h"
#include "data/repo/storage_stats.h"

namespace vek::app::services {

struct ProcessMemory {
  uint64_t resident_bytes = 0;
  uint64_t peak_resident_bytes = 0;
};

// Why a part of the measurement has no value: "not measured", "no data directory" or the
// failure's text.
struct UsageError {
  std::string message;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

struct UsageSnapshot {
  Result<settings::DataDirScan, UsageError> data_dir = Err(UsageError{"not measured"});
  Result<data::repo::StorageStats, UsageError> storage = Err(UsageError{"not measured"});
  std::optional<ProcessMemory> memory;  // none when either system query failed
  core::Instant measured_at{};
  std::chrono::nanoseconds duration{};
  std::optional<state::MaintenanceResult> last_maintenance;
};

// Absent until the first measurement.
struct UsageShared {
  std::mutex mu;
  std::optional<UsageSnapshot> value;
};
using UsageHandle = std::shared_ptr<UsageShared>;

// Resident size from /proc/self/statm and the peak from getrusage; none when either fails.
std::optional<ProcessMemory> process_memory();

// A copy of the latest measurement for the window; null before the first.
std::shared_ptr<const UsageSnapshot> current_usage(const UsageHandle& usage);

// Measures and replaces the measured fields (the maintenance outcome stays), then wakes the
// window. Blocking (it walks the folder): run it as a job on the runtime. Never fails as
// a whole: each part that fails keeps its failure text.
void measure_usage(const UsageHandle& usage, const std::shared_ptr<platform::UiWaker>& waker,
                   const data::SqliteRepository& repo, const data::Env& env = data::Env::process());

// Keeps the outcome and wakes the window; measures again unless the job failed, so the
// sizes shown reflect the maintenance.
void record_maintenance_and_rescan(state::MaintenanceResult outcome, const UsageHandle& usage,
                                   const std::shared_ptr<platform::UiWaker>& waker,
                                   const data::SqliteRepository& repo,
                                   const data::Env& env = data::Env::process());

}  // namespace vek::app::services
