#pragma once
// One request budget per host name, shared by every client that holds the same budgets.
// The transport takes a permit for each request and each redirect hop.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/net/environment.h"
#include "data/net/gcra.h"

namespace vek::data::net {

class HostBudgets {
 public:
  explicit HostBudgets(HostBudget budget) : budget_(budget) {}
  // The host's bucket, made on first use. Buckets live as long as this object (hosts are
  // allowlisted, so they are few).
  Gcra& host(std::string_view name);

 private:
  HostBudget budget_;
  std::mutex mu_;
  std::unordered_map<std::string, std::unique_ptr<Gcra>> hosts_;
};

}  // namespace vek::data::net
