/*
 * Keeps bars in a sharded, mutex-guarded cache, wires a client together from its environment, and
 * widens request windows to whole buckets. A key's hash picks its shard, and no method holds two
 * shard locks at once, so totals and evictions across shards work on a view that other threads may
 * change meanwhile. The limiter shares its clock with the client, and the chart source shares its
 * connector.
 */
#include "data/yahoo/client.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "data/net/environment.h"
#include "data/yahoo/connector.h"
#include "data/yahoo/rate_limiter.h"

namespace vek::data::yahoo {

BarCache::Shard& BarCache::shard(const std::string& key) const {
  return shards_[std::hash<std::string>{}(key) % kShards];
}

std::optional<std::vector<core::PriceBar>> BarCache::fresh(const std::string& key, TimePoint now) const {
  Shard& s = shard(key);
  std::lock_guard lock(s.mu);
  auto it = s.map.find(key);
  if (it == s.map.end()) return std::nullopt;
  // A negative age is raised to zero. An age equal to the lifetime is still fresh, and
  // remove_expired keeps the same boundary.
  const auto age = now < it->second.stored ? std::chrono::nanoseconds(0) : now - it->second.stored;
  if (age > it->second.lifetime) return std::nullopt;
  return it->second.bars;
}

void BarCache::insert(const std::string& key, Entry entry) {
  Shard& s = shard(key);
  std::lock_guard lock(s.mu);
  s.map.insert_or_assign(key, std::move(entry));
}

bool BarCache::contains(const std::string& key) const {
  Shard& s = shard(key);
  std::lock_guard lock(s.mu);
  return s.map.contains(key);
}

size_t BarCache::size() const {
  size_t n = 0;
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    n += s.map.size();
  }
  return n;
}

void BarCache::remove_expired(TimePoint now) {
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    std::erase_if(s.map, [now](const auto& kv) {
      return now > kv.second.stored && now - kv.second.stored > kv.second.lifetime;
    });
  }
}

void BarCache::remove_oldest(size_t max) {
  std::vector<std::pair<TimePoint, std::string>> all;
  for (auto& s : shards_) {
    std::lock_guard lock(s.mu);
    for (const auto& [key, entry] : s.map) all.emplace_back(entry.stored, key);
  }
  std::sort(all.begin(), all.end());
  // size() locks each shard itself and the mutexes are not recursive, so no shard lock may be held
  // here.
  size_t count = size();
  for (const auto& [stored, key] : all) {
    if (count <= max) break;
    Shard& s = shard(key);
    std::lock_guard lock(s.mu);
    // erase returns 0 if another thread has already removed the key, so count drops only for
    // entries removed here.
    count -= s.map.erase(key);
  }
}

vek::Result<std::shared_ptr<YahooClient>, YahooError> YahooClient::create(YahooClientConfig config,
                                                                          const net::NetEnvironment& env) {
  VEK_TRY(Connector made, make_connector(env));
  auto connector = std::make_shared<const Connector>(std::move(made));
  auto clock = env.clock ? env.clock : SystemClock::shared();
  // A rate set in the environment takes precedence over the one in the config.
  auto limiter = std::make_shared<TokenBucketLimiter>(
      env.yahoo_requests_per_second.value_or(config.effective_requests_per_second()), clock);
  return std::make_shared<YahooClient>(config, std::make_shared<HttpChartSource>(connector),
                                       std::move(limiter), std::move(clock), connector);
}

void wait_rate_limit(const YahooClient& client) { client.rate_limiter().acquire(); }

std::pair<int64_t, int64_t> align_period_bounds(std::string_view interval, int64_t start, int64_t end) {
  const bool daily =
      interval == "1d" || interval == "5d" || interval == "1wk" || interval == "1mo" || interval == "3mo";
  const __int128 bucket = daily ? 86400 : 300;
  auto floor_to = [bucket](int64_t v) {
    __int128 q = v / bucket;
    // Division truncates toward zero, so negative values need one step down: -1 with bucket 300
    // gives quotient 0, then -1, hence -300.
    if (v % bucket != 0 && v < 0) --q;
    return q * bucket;
  };
  // Saturated at the ends of the 64-bit range, where no real window lies.
  auto clamp = [](__int128 v) {
    return static_cast<int64_t>(
        std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
  };
  // The end moves on even when it is already aligned: 600 becomes 900 with bucket 300. The 128-bit
  // sums cannot overflow before they are clamped.
  return {clamp(floor_to(start)), clamp(floor_to(end) + bucket)};
}

}  // namespace vek::data::yahoo
