#pragma once
// The window state of the price history the charts draw.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {

// The price history the charts draw and its loading state.
struct HistoryState {
  Signal<uint32_t> tick;                      // moves while history requests run
  Signal<std::set<std::string>> loading;      // security ids
  Signal<std::set<std::string>> no_history;   // the fetch worker's copy
  Signal<std::set<std::string>> unavailable;  // security ids without history
  // Security ids a window request read no stored bars for while offline, kept only for
  // requests sent since the stored data last changed (see the mailbox drain).
  Signal<std::set<std::string>> none_stored;
  Signal<std::optional<std::string>> notice;
  Signal<SeriesCache> series;
  // Security ids whose bars a chart has asked for: the cache keeps only these ids' bars (a
  // line needs only the points, and every held security's bars would be most of the cache).
  Signal<std::set<std::string>> bars_wanted;
  Signal<uint64_t> series_version;  // the snapshot's at the last series rebuild
  Signal<FirstHistoryDates> first_dates;
};

}  // namespace vek::app::state
