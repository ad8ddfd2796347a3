#pragma once
// Remote symbol-search answers remembered per query, so retyping a query does not ask the
// market-data service again. Keys are the query trimmed of white space with ASCII letters
// folded; the oldest key by first insertion goes first when the cache is full, and an entry
// older than the time to live is dropped when it is next looked up.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/config/config.h"
#include "data/clock.h"

namespace vek::app::state {

// One answer row of the remote symbol search, kept as the service gave it.
struct RemoteQuote {
  std::string symbol;
  std::string name;
  std::string exchange;
  std::string quote_type;
  friend bool operator==(const RemoteQuote&, const RemoteQuote&) = default;
};

// Not thread-safe: SharedPrefixCache is the form shared with workers.
class PrefixCache {
 public:
  // A capacity of 0 counts as 1.
  PrefixCache(uint64_t capacity, uint64_t ttl_seconds,
              std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

  // An empty or blank query stores nothing. A key already present takes the new results
  // and time but keeps its place in the eviction order.
  void insert(std::string_view query, std::vector<RemoteQuote> results);
  // A copy of the results, or none; an entry older than the time to live is removed.
  std::optional<std::vector<RemoteQuote>> get(std::string_view query);

  uint64_t capacity() const { return capacity_; }
  std::chrono::seconds ttl() const { return ttl_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::vector<RemoteQuote> results;
    std::chrono::steady_clock::time_point inserted_at;
  };
  std::deque<std::string> order_;  // oldest first
  std::chrono::seconds ttl_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t capacity_;
  std::shared_ptr<const data::Clock> clock_;
};

// The query as a key: Unicode white space trimmed, A to Z lower-cased, nothing else changed.
std::string prefix_cache_key(std::string_view query);

// The cache the window and the remote-search workers share; each call is one short critical
// section. Replacing it drops every entry.
class SharedPrefixCache {
 public:
  explicit SharedPrefixCache(PrefixCache cache) : cache_(std::move(cache)) {}
  void insert(std::string_view query, std::vector<RemoteQuote> results);
  std::optional<std::vector<RemoteQuote>> get(std::string_view query);
  void replace(PrefixCache cache);
  uint64_t capacity() const;
  std::chrono::seconds ttl() const;

 private:
  mutable std::mutex mu_;
  PrefixCache cache_;
};

// "search.prefix_cache_size" and "search.prefix_cache_ttl_sec", each read on its own: a
// missing, invalid or zero value gives 200 entries and 300 seconds.
PrefixCache prefix_cache_from_config(const core::config::LayeredConfig& layers,
                                     std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

}  // namespace vek::app::state
