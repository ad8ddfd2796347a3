/*
 * Looks up and builds the immutable map of shared chart series.
 */
#include "app/logic/window/state/flow_records.h"

#include <utility>

namespace vek::app::state {

// The pointer is borrowed, valid while some owner keeps the entry; a null entry reads as missing.
const CachedSeries* find_series(const SeriesCache& cache, const SeriesKey& key) {
  if (!cache) return nullptr;
  const auto it = cache->find(key);
  return it == cache->end() || !it->second ? nullptr : it->second.get();
}

SeriesCache series_cache_of(std::map<SeriesKey, CachedSeries> entries) {
  SeriesMap map;
  for (auto& [key, series] : entries)
    map.emplace(key, std::make_shared<const CachedSeries>(std::move(series)));
  return std::make_shared<const SeriesMap>(std::move(map));
}

}  // namespace vek::app::state
