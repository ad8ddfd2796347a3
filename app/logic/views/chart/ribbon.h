#pragma once
// The event ribbon under a chart: the events of the shown window as small ticks, or as
// round markers grouped when close, with the upcoming ones apart at the right end.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/logic/views/chart/events_store.h"

namespace vek::app::ribbon {

// The ribbon's input, shared and replaced whole by its creator.
struct RibbonData {
  std::vector<events_store::EventMarker> events;
  double start = 0;  // Unix seconds; the window is usable only when end - start is positive
  double end = 0;
  uint64_t events_hash = 0;  // the creator's own change check; the ribbon never reads it
  bool detailed = false;     // round grouped markers instead of ticks
  friend bool operator==(const RibbonData&, const RibbonData&) = default;
};
using SharedRibbonData = std::shared_ptr<const RibbonData>;

}  // namespace vek::app::ribbon
