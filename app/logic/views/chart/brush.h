#pragma once
// The range brush strip under a chart: an overview of a whole series with the chosen
// window on top, dragged by its handles or as a whole to pick a custom range.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/views/chart/events_store.h"

namespace vek::app::brush {

// Unix seconds and the value; the same pair as a cached chart series' point.
using BrushPoint = std::pair<int64_t, double>;

// The strip's input, shared and replaced whole on every change.
struct BrushData {
  std::optional<std::pair<int64_t, int64_t>> domain;  // honoured only when end > start
  std::vector<BrushPoint> points;                     // ascending in time
  std::vector<events_store::EventMarker> events;      // drawn as ticks
  std::pair<int64_t, int64_t> selection{0, 0};        // 0 at either end: nothing chosen
  friend bool operator==(const BrushData&, const BrushData&) = default;
};
using SharedBrushData = std::shared_ptr<const BrushData>;

// At most 120 points: a copy when there are no more, else 120 buckets of consecutive points
// (each at least one), each the mean of its times (whole seconds, toward zero) and values.
std::vector<BrushPoint> downsample_120(const std::vector<BrushPoint>& points);

}  // namespace vek::app::brush
