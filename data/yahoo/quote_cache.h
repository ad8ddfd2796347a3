#pragma once
// The most recent plausible quote per ticker, kept for the client's quote lifetime. Keys
// are compared byte for byte. Sharded: each shard has its own lock, taken for one step
// only, so a prune never holds two shards at once.

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/records.h"

namespace vek::data::yahoo {

class QuoteCache {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr size_t kMaxEntries = 1024;

  // A copy of the quote while the entry's age is within its lifetime (an entry stored
  // after `now`, by a clock read earlier, counts as age 0). Removes nothing.
  std::optional<core::Quote> lookup(const std::string& ticker, TimePoint now) const;
  // Inserts, or replaces quote, fetch instant and lifetime of the existing entry.
  void store(const std::string& ticker, core::Quote quote, TimePoint fetched_at,
             std::chrono::nanoseconds lifetime);
  // Above 1024 entries: drops the expired ones, then the oldest until 1024 remain.
  void prune(TimePoint now);
  size_t size() const;

 private:
  struct Entry {
    core::Quote quote;
    TimePoint fetched_at;
    std::chrono::nanoseconds lifetime;
  };
  struct Shard {
    mutable std::mutex mu;
    std::unordered_map<std::string, Entry> map;
  };
  static constexpr size_t kShards = 16;
  Shard& shard(const std::string& key) const;
  mutable std::array<Shard, kShards> shards_;
};

}  // namespace vek::data::yahoo
