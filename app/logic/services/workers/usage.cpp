#include "app/logic/services/workers/usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "data/dirs.h"
#include "data/held_folder.h"

namespace vek::app::services {

std::optional<ProcessMemory> process_memory() {
  // statm's second field is the resident size in pages.
  std::ifstream statm("/proc/self/statm");
  uint64_t size_pages = 0;
  uint64_t resident_pages = 0;
  if (!(statm >> size_pages >> resident_pages)) return std::nullopt;
  const long page = ::sysconf(_SC_PAGESIZE);
  struct rusage usage {};
  if (page <= 0 || ::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
  // ru_maxrss is in KiB on Linux. The kernel's two figures come from counters it sums
  // loosely per processor, so the peak may read a little below what is resident now.
  const uint64_t resident = resident_pages * static_cast<uint64_t>(page);
  return ProcessMemory{resident, std::max(resident, static_cast<uint64_t>(usage.ru_maxrss) * 1024)};
}

std::shared_ptr<const UsageSnapshot> current_usage(const UsageHandle& usage) {
  if (!usage) return nullptr;
  std::lock_guard lock(usage->mu);
  if (!usage->value) return nullptr;
  return std::make_shared<const UsageSnapshot>(*usage->value);
}

void measure_usage(const UsageHandle& usage, const std::shared_ptr<platform::UiWaker>& waker,
                   const data::SqliteRepository& repo, const data::Env& env) {
  const auto started = std::chrono::steady_clock::now();
  UsageSnapshot measured;

  const std::optional<std::filesystem::path> dir = data::paths::data_dir(env);
  if (!dir) {
    measured.data_dir = Err(UsageError{"no data directory"});
  } else if (auto scan = settings::scan_data_dir(*dir)) {
    // Read through the folder the run holds; named where the person finds it.
    scan->root = data::held_folder::shown(scan->root);
    measured.data_dir = std::move(*scan);
  } else {
    measured.data_dir = Err(UsageError{std::move(scan).error().message});
  }

  auto conn = repo.connection();
  if (!conn) {
    measured.storage = Err(UsageError{conn.error().fmt()});
  } else if (auto stats = data::repo::storage_stats(**conn)) {
    measured.storage = std::move(*stats);
  } else {
    measured.storage = Err(UsageError{stats.error().fmt()});
  }

  measured.memory = process_memory();
  measured.measured_at = core::now_utc();
  measured.duration = std::chrono::steady_clock::now() - started;
  {
    std::lock_guard lock(usage->mu);
    if (usage->value) measured.last_maintenance = std::move(usage->value->last_maintenance);
    usage->value = std::move(measured);
  }
  if (waker) waker->wake();
}

void record_maintenance_and_rescan(state::MaintenanceResult outcome, const UsageHandle& usage,
                                   const std::shared_ptr<platform::UiWaker>& waker,
                                   const data::SqliteRepository& repo, const data::Env& env) {
  const bool failed = std::holds_alternative<state::MaintenanceFailed>(outcome);
  {
    std::lock_guard lock(usage->mu);
    // Before the first measurement there is no record to hold it yet: start one whose
    // measured parts say so.
    if (!usage->value) usage->value.emplace();
    usage->value->last_maintenance = std::move(outcome);
  }
  if (waker) waker->wake();
  if (!failed) measure_usage(usage, waker, repo, env);
}

}  // namespace vek::app::services
