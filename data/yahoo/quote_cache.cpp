/*
 * Keeps quotes in shards picked by the ticker's hash, so threads working on different shards do
 * not wait for each other. Lookup and prune share one freshness rule. Counting and pruning walk
 * the shards one lock at a time, so a total is only approximate while other threads store.
 */
#include "data/yahoo/quote_cache.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vek::data::yahoo {

namespace {

bool quote_entry_fresh(QuoteCache::TimePoint fetched_at, std::chrono::nanoseconds lifetime,
                       QuoteCache::TimePoint now) {
  // An age equal to the lifetime still counts as fresh.
  return now <= fetched_at || now - fetched_at <= lifetime;
}

}  // namespace

QuoteCache::Shard& QuoteCache::shard(const std::string& key) const {
  return shards_[std::hash<std::string>{}(key) % kShards];
}

std::optional<core::Quote> QuoteCache::lookup(const std::string& ticker, TimePoint now) const {
  Shard& s = shard(ticker);
  std::lock_guard lock(s.mu);
  auto it = s.map.find(ticker);
  if (it == s.map.end() || !quote_entry_fresh(it->second.fetched_at, it->second.lifetime, now))
    return std::nullopt;
  return it->second.quote;
}

void QuoteCache::store(const std::string& ticker, core::Quote quote, TimePoint fetched_at,
                       std::chrono::nanoseconds lifetime) {
  Shard& s = shard(ticker);
  std::lock_guard lock(s.mu);
  s.map.insert_or_assign(ticker, Entry{std::move(quote), fetched_at, lifetime});
}

size_t QuoteCache::size() const {
  size_t n = 0;
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    n += s.map.size();
  }
  return n;
}

void QuoteCache::prune(TimePoint now) {
  if (size() <= kMaxEntries) return;
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    std::erase_if(s.map, [now](const auto& kv) {
      return !quote_entry_fresh(kv.second.fetched_at, kv.second.lifetime, now);
    });
  }
  if (size() <= kMaxEntries) return;
  // A snapshot of times and keys, since no lock is held between collecting, sorting and erasing.
  std::vector<std::pair<TimePoint, std::string>> all;
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    for (const auto& [key, entry] : s.map) all.emplace_back(entry.fetched_at, key);
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // With 1030 entries left, i runs from 0 to 5 and the six oldest go. Adding to i rather than
  // subtracting from n keeps the unsigned arithmetic from wrapping if n has dropped below 1024.
  const size_t n = size();
  // A key that vanished meanwhile still counts toward the n - 1024 removals.
  for (size_t i = 0; i + kMaxEntries < n && i < all.size(); ++i) {
    Shard& s = shard(all[i].second);
    std::lock_guard lock(s.mu);
    s.map.erase(all[i].second);
  }
}

}  // namespace vek::data::yahoo
