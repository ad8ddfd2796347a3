/*
 * Keeps a map from folded query to results and insertion time beside a deque of the same keys,
 * which alone decides what is evicted. Inserting and looking up fold the query the same way, and a
 * key is added to or removed from both containers together, so the two hold the same set. The
 * shared form runs these calls under one mutex.
 */
#include "app/logic/window/state/prefix_cache.h"

#include <algorithm>

#include "core/config/readers.h"
#include "core/unicode.h"

namespace vek::app::state {

namespace {
constexpr uint64_t kDefaultCapacity = 200;
constexpr uint64_t kDefaultTtlSeconds = 300;

// Zero takes the fallback too, so a configured size of 0 gives 200 entries and never meets the
// constructor's floor of 1.
uint64_t positive_or(const core::config::ConfigRead<uint64_t>& read, uint64_t fallback) {
  const uint64_t* v = read.get();
  return v && *v != 0 ? *v : fallback;
}

// Seconds beyond what the clock's duration holds saturate, so comparing an age with the
// lifetime cannot overflow; such a lifetime never ends anyway.
std::chrono::seconds ttl_from(uint64_t seconds) {
  using Rep = std::chrono::seconds::rep;
  // With a 64-bit nanosecond clock this cap is 9223372036 seconds, about 292 years.
  constexpr auto kMax = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::duration::max()).count());
  return std::chrono::seconds(static_cast<Rep>(std::min(seconds, kMax)));
}
}  // namespace

std::string prefix_cache_key(std::string_view query) {
  return core::unicode::ascii_lower(core::unicode::trim(query));
}

// The floor of 1 matters to the eviction loop in `insert`: with 0 its condition would hold for an
// empty deque too, and `front()` would have no element.
PrefixCache::PrefixCache(uint64_t capacity, uint64_t ttl_seconds, std::shared_ptr<const data::Clock> clock)
    : ttl_(ttl_from(ttl_seconds)), capacity_(std::max<uint64_t>(capacity, 1)), clock_(std::move(clock)) {
  // Room for the first entries only: a configured capacity can be far larger than use.
  entries_.reserve(static_cast<size_t>(std::min<uint64_t>(capacity_, 1024)));
}

void PrefixCache::insert(std::string_view query, std::vector<RemoteQuote> results) {
  std::string key = prefix_cache_key(query);
  if (key.empty()) return;
  auto now = clock_->now();
  // With capacity 2, inserting a, b, a again and then c still evicts a, however fresh its results.
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second = Entry{std::move(results), now};
    return;
  }
  while (order_.size() >= capacity_) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  // The deque copies the key first, because the next statement moves it into the map.
  order_.push_back(key);
  entries_.emplace(std::move(key), Entry{std::move(results), now});
}

std::optional<std::vector<RemoteQuote>> PrefixCache::get(std::string_view query) {
  std::string key = prefix_cache_key(query);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  auto now = clock_->now();
  // A clock read before the insertion counts as no time elapsed.
  auto age =
      now > it->second.inserted_at ? now - it->second.inserted_at : std::chrono::steady_clock::duration{};
  // An entry exactly as old as the lifetime is still served.
  if (age > ttl_) {
    entries_.erase(it);
    // A key left behind here would be queued twice after its next insertion, and the stale place
    // would evict the new entry early.
    order_.erase(std::find(order_.begin(), order_.end(), key));
    return std::nullopt;
  }
  return it->second.results;
}

void SharedPrefixCache::insert(std::string_view query, std::vector<RemoteQuote> results) {
  std::lock_guard lock(mu_);
  cache_.insert(query, std::move(results));
}

std::optional<std::vector<RemoteQuote>> SharedPrefixCache::get(std::string_view query) {
  std::lock_guard lock(mu_);
  return cache_.get(query);
}

void SharedPrefixCache::replace(PrefixCache cache) {
  std::lock_guard lock(mu_);
  cache_ = std::move(cache);
}

uint64_t SharedPrefixCache::capacity() const {
  std::lock_guard lock(mu_);
  return cache_.capacity();
}

std::chrono::seconds SharedPrefixCache::ttl() const {
  std::lock_guard lock(mu_);
  return cache_.ttl();
}

PrefixCache prefix_cache_from_config(const core::config::LayeredConfig& layers,
                                     std::shared_ptr<const data::Clock> clock) {
  uint64_t size = positive_or(core::config::get_search_prefix_cache_size(layers), kDefaultCapacity);
  uint64_t ttl =
      positive_or(core::config::get_u64(layers, "search.prefix_cache_ttl_sec"), kDefaultTtlSeconds);
  return PrefixCache(size, ttl, std::move(clock));
}

}  // namespace vek::app::state
