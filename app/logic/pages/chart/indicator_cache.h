#pragma once
// The chart page's indicator results, shared by every pane: keyed by everything a result
// depends on, so a rerun over unchanged bars computes nothing. The fingerprints read a
// history's count and end points only, in constant time: any append or replacement of
// history changes one of them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/state/series_cache.h"
#include "core/chart/indicator.h"

namespace vek::app::indicator_cache {

struct IndicatorCacheKey {
  std::string symbol;
  uint64_t params_hash = 0;
  uint64_t bars_fingerprint = 0;
  uint64_t companion_fingerprint = 0;
  core::IndicatorKind kind = core::IndicatorKind::Sma;
  friend bool operator==(const IndicatorCacheKey&, const IndicatorCacheKey&) = default;
};

struct KeyHash {
  size_t operator()(const IndicatorCacheKey& k) const;
};

// Each name, 0xFF, its value, 0xFF, in name order.
uint64_t params_hash(const std::map<std::string, std::string>& params);
// The count, then the first and last time and close.
uint64_t bars_fingerprint(std::span<const state::SeriesBar> bars);
// The count, then the first and last time.
uint64_t companion_fingerprint(std::span<const state::DatedPoint> points);

using SharedLines = std::shared_ptr<const chart_pane::IndicatorLines>;

// Cleared whole once it holds 256 entries: cheaper than tracking recency, and the current
// panes recompute one result each. The lock is held for a lookup or an insertion only,
// never while a result is computed.
class IndicatorCache {
 public:
  static constexpr size_t kMaxEntries = 256;

  // The cached result, else `compute`'s, stored. Two callers missing the same key both
  // compute; the later insertion stays.
  SharedLines get_or_compute(const IndicatorCacheKey& key,
                             const std::function<chart_pane::IndicatorLines()>& compute);
  uint64_t computations() const { return computations_.load(); }
  size_t size() const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<IndicatorCacheKey, SharedLines, KeyHash> entries_;
  std::atomic<uint64_t> computations_{0};
};

}  // namespace vek::app::indicator_cache
