#pragma once
// Snapping a time to the nearest bar of a chart.

#include <optional>
#include <span>

#include "core/datetime.h"

namespace vek::core::drawing_snap {

// The bar time nearest to the target in an ascending list; of two equally near, the
// earlier. None only for an empty list.
std::optional<Instant> nearest_bar(std::span<const Instant> bars, Instant target);

}  // namespace vek::core::drawing_snap
