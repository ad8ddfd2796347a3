/*
 * Plain value records that carry database upkeep's figures and outcomes; a maintenance run answers
 * with one variant, so its reader learns what happened from the alternative held.
 */
#pragma once
// The database's storage figures, what a compaction or a prune did, and a data reset's report.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/datetime.h"

namespace vek::app::state {

struct StorageStats {
  uint64_t data_dir_bytes = 0;
  uint64_t page_size = 0;
  uint64_t page_count = 0;
  uint64_t freelist_count = 0;
  core::Instant measured_at{};
  // The instant counts too: equal sizes measured at different times compare unequal.
  friend bool operator==(const StorageStats&, const StorageStats&) = default;
};

// First in MaintenanceResult, so a default-constructed result holds this, all zeros.
struct Compacted {
  uint64_t size_before = 0;
  uint64_t size_after = 0;
  double seconds = 0;
};
struct Pruned {
  uint64_t prices = 0;
  uint64_t quotes = 0;
  uint64_t intraday_bars = 0;
  uint64_t audit_rows = 0;
};
struct MaintenanceFailed {
  std::string message;
};
using MaintenanceResult = std::variant<Compacted, Pruned, MaintenanceFailed>;

// Failed is the zero value, so DataResetReport names NoUser as its starting value.
enum class BrokerageDelete : uint8_t { Failed, Deleted, NoUser };

struct DataResetReport {
  std::vector<std::string> failed_keychain_entries;
  std::optional<double> elapsed_seconds;
  uint64_t rows_deleted = 0;
  uint64_t keychain_removed = 0;
  BrokerageDelete brokerage = BrokerageDelete::NoUser;
};

}  // namespace vek::app::state
