/*
 * Keeps computed indicator lines in memory so that an unchanged request gets the stored result
 * back. A caller hashes its parameters, bars and companion points, puts the three hashes in a key
 * with symbol and kind, and passes that key to get_or_compute with the calculation to run on a
 * miss. One mutex guards the map; the computation counter is atomic and needs no lock.
 */
#include "app/logic/pages/chart/indicator_cache.h"

#include <bit>

#include "core/siphash.h"

namespace vek::app::indicator_cache {

size_t KeyHash::operator()(const IndicatorCacheKey& k) const {
  core::SipHash13 h;
  h.feed(k.symbol);
  h.feed_byte(0xFF);
  h.feed_u64(k.params_hash);
  h.feed_u64(k.bars_fingerprint);
  h.feed_u64(k.companion_fingerprint);
  h.feed_byte(static_cast<uint8_t>(k.kind));
  return static_cast<size_t>(h.finish());
}

uint64_t params_hash(const std::map<std::string, std::string>& params) {
  core::SipHash13 h;
  for (const auto& [name, value] : params) {
    h.feed(name);
    // The separator keeps name and value apart: without it, "a" with "bc" and "ab" with "c" would
    // feed the same bytes.
    h.feed_byte(0xFF);
    h.feed(value);
    h.feed_byte(0xFF);
  }
  return h.finish();
}

uint64_t bars_fingerprint(std::span<const state::SeriesBar> bars) {
  core::SipHash13 h;
  h.feed_u64(bars.size());
  if (!bars.empty()) {
    h.feed_u64(static_cast<uint64_t>(bars.front().time));
    h.feed_u64(static_cast<uint64_t>(bars.back().time));
    h.feed_u64(std::bit_cast<uint64_t>(bars.front().close));
    h.feed_u64(std::bit_cast<uint64_t>(bars.back().close));
  }
  return h.finish();
}

uint64_t companion_fingerprint(std::span<const state::DatedPoint> points) {
  core::SipHash13 h;
  h.feed_u64(points.size());
  if (!points.empty()) {
    h.feed_u64(static_cast<uint64_t>(points.front().time));
    h.feed_u64(static_cast<uint64_t>(points.back().time));
  }
  return h.finish();
}

SharedLines IndicatorCache::get_or_compute(const IndicatorCacheKey& key,
                                           const std::function<chart_pane::IndicatorLines()>& compute) {
  {
    std::lock_guard lock(mu_);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  }
  auto lines = std::make_shared<const chart_pane::IndicatorLines>(compute());
  computations_.fetch_add(1);
  std::lock_guard lock(mu_);
  // With 256 entries stored, the next insertion empties the map and leaves one. Callers still
  // holding cleared lines keep them alive through their shared pointers.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_.insert_or_assign(key, lines);
  return lines;
}

size_t IndicatorCache::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

}  // namespace vek::app::indicator_cache
