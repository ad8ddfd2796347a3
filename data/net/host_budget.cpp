/*
 * Finds or creates a host's rate bucket under a lock.
 */
#include "data/net/host_budget.h"

namespace vek::data::net {

Gcra& HostBudgets::host(std::string_view name) {
  std::lock_guard lock(mu_);
  auto it = hosts_.find(std::string(name));
  if (it == hosts_.end()) {
    auto interval =
        std::chrono::nanoseconds(std::chrono::seconds(1)) / std::max<uint32_t>(budget_.per_second, 1);
    it = hosts_.emplace(std::string(name), std::make_unique<Gcra>(interval, budget_.burst)).first;
  }
  // The map holds pointers, so this reference survives later insertions and rehashing.
  return *it->second;
}

}  // namespace vek::data::net
