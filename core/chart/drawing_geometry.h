#pragma once
// Projection of dated values onto a chart pane.

#include <cstdint>
#include <optional>

#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core {

// The mapping of one pane from data to pixels.
struct PaneTransform {
  int64_t time_start = 0;  // seconds since 1970 (UTC) at the left edge
  int64_t time_end = 0;    // … at the right edge
  Decimal price_min;       // value at the bottom edge
  Decimal price_max;       // value at the top edge
  uint32_t width = 0;
  uint32_t height = 0;
  bool log_scale = false;
};

struct PanePoint {
  double x = 0;
  double y = 0;  // 0 at the top of the pane
  friend bool operator==(const PanePoint&, const PanePoint&) = default;
};

namespace drawing_geometry {

// None for a degenerate pane (no size, no time span, empty value range) and, on a log
// scale with positive bounds, for a value at or below zero, which has no place there.
// A log scale whose bounds are not both positive falls back to linear.
std::optional<PanePoint> project_point(const PaneTransform& pane, Instant at, const Decimal& value);

}  // namespace drawing_geometry
}  // namespace vek::core
