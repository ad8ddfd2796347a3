#pragma once
// Projection of dated values onto a chart pane, and the geometry of drawings there: their
// outline, their edit handles and their visible box.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/chart/drawing.h"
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

// A drag handle at single-precision pixel coordinates.
struct DrawingHandle {
  HandleKind kind = HandleKind::Body;
  float x = 0;
  float y = 0;
  friend bool operator==(const DrawingHandle&, const DrawingHandle&) = default;
};

// The pixel box of a drawing's outline.
struct PaneBox {
  float min_x = 0;
  float min_y = 0;
  float max_x = 0;
  float max_y = 0;
  friend bool operator==(const PaneBox&, const PaneBox&) = default;
};

namespace drawing_geometry {

// None for a degenerate pane (no size, no time span, empty value range) and, on a log
// scale with positive bounds, for a value at or below zero, which has no place there.
// A log scale whose bounds are not both positive falls back to linear.
std::optional<PanePoint> project_point(const PaneTransform& pane, Instant at, const Decimal& value);

// The same projection narrowed to single precision, for drawings: a value at or below
// zero on a log scale gives a non-finite y rather than no point.
std::optional<PanePoint> anchor_point(const PaneTransform& pane, Instant at, const Decimal& price);

// The channel width that puts the parallel line through (ts, price), never closer to the
// base line than 0.01. None when the decimal arithmetic overflows.
std::optional<Decimal> channel_width_at(const BarAnchor& from, const BarAnchor& to, Instant ts,
                                        const Decimal& price);

// The points hit tests and selection boxes use, by variant.
std::vector<PanePoint> outline(const Drawing& d, const PaneTransform& pane);

// Handles in pick order: a caller takes the first one within its radius.
std::vector<DrawingHandle> handles(const Drawing& d, const PaneTransform& pane);

// The outline's box, when it meets the pane (touching an edge counts).
std::optional<PaneBox> visible_bounds(const Drawing& d, const PaneTransform& pane);

}  // namespace drawing_geometry
}  // namespace vek::core
