#pragma once
// The line chart's motion between data changes: the value range glides to its new span,
// each line morphs from the shape on screen into its new points, and while a time window
// is dragged the range follows the visible data smoothly. Plain state advanced once per
// paint with the paint's instant; with transitions off everything jumps to its end.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/charts/line_chart.h"

namespace vek::app::charts {

using animation::Duration;
using animation::Easing;
using animation::Instant;

inline constexpr Duration kChartTransition = std::chrono::milliseconds(150);

struct RangeTween {
  std::optional<Instant> start;  // none until the first spec is painted
  Duration duration{0};
  Range from{0, 0};
  Range to{0, 0};
  bool finished = false;
  Easing easing = Easing::EaseOutQuad;
  uint64_t last_hash = 0;  // content hash that last restarted it
};

// The smoothed value range while a window is active.
struct WindowSmoothing {
  double min = 0;
  double max = 0;
  std::optional<Instant> last_step;  // none while no window is active
};

struct LineMorph {
  std::optional<Instant> start;
  Duration duration{0};
  std::map<std::string, PointList> sources;  // by series key, resampled to the new count
  std::map<std::string, PointList> targets;
  bool finished = false;
  Easing easing = Easing::EaseOutQuad;
};

struct ChartMotion {
  RangeTween range_tween;
  WindowSmoothing window_range;
  LineMorph morph;
  bool instant_first_data = false;  // the first spec with series shows without animation
};

// `to` once finished, of zero duration or past it; else eased from `from`. A clock that went
// backwards counts as no time elapsed.
Range value_at(const RangeTween& tween, Instant now);
bool is_done(const RangeTween& tween, Instant now);
// Eased progress 0..1; 1 once finished, of zero duration or past it.
double progress(const LineMorph& morph, Instant now);
bool is_done(const LineMorph& morph, Instant now);
// The shape the series of `key` morphs from; none when it has none.
const PointList* source_for(const LineMorph& morph, const std::string& key);

// `n` points spread evenly along the shape's point order, interpolating between neighbours.
PointList resample(std::span<const Point> shape, size_t n);

// Advances the motion for one paint: restarts on a new content hash, smooths toward the
// target while a window is active. `target` may hold non-finite numbers (no usable domain).
// Returns whether another frame is needed.
bool update_motion(ChartMotion& motion, Instant now, const ChartSpec& spec, Range target, bool window_active,
                   bool no_motion);

}  // namespace vek::app::charts
