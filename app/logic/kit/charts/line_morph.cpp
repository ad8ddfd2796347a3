/*
 * Advances the chart's animation state by one paint. update_motion is the entry point: a new
 * content hash restarts the range tween and the line morph together, each from what they show at
 * that instant. While a window is active, exponential smoothing takes over the value range and
 * parks the tween at the smoothed result, so value_at gives the current range in both modes.
 * progress and source_for supply what is needed to blend each line towards its new points.
 */
#include "app/logic/kit/charts/line_morph.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vek::app::charts {

namespace {
// A missing start counts as finished. The early returns leave a positive duration to divide by and
// keep q below 1: 75 ms into 150 ms gives 0.5.
double eased(Instant now, const std::optional<Instant>& start, Duration duration, bool finished,
             Easing easing) {
  if (finished || duration <= Duration::zero() || !start) return 1.0;
  const Duration elapsed = std::max(now - *start, Duration::zero());
  if (elapsed >= duration) return 1.0;
  const double q =
      std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(duration).count();
  return animation::ease(easing, q);
}

// Must agree with the cases in which eased returns 1.0 early, or the last frame would be skipped
// or frames requested for nothing.
bool done(Instant now, const std::optional<Instant>& start, Duration duration, bool finished) {
  return finished || duration <= Duration::zero() || !start || now - *start >= duration;
}

// Reads the old morph while building the new one, so the maps are filled as locals and moved in at
// the end. A series with fewer than two points gets no entry and starts afresh once it has enough.
void rebuild_morph(LineMorph& morph, Instant now, const ChartSpec& spec, bool snap) {
  std::map<std::string, PointList> sources;
  std::map<std::string, PointList> targets;
  const double p = progress(morph, now);
  for (const ChartSeries& s : spec.series) {
    if (!s.points || s.points->size() < 2) continue;
    const PointList& current = *s.points;
    std::optional<PointList> shape;  // what is on screen for this key
    auto a = morph.sources.find(s.key);
    auto b = morph.targets.find(s.key);
    if (morph.start && a != morph.sources.end() && b != morph.targets.end()) {
      const PointList& from = a->second;
      const PointList& to = b->second;
      if (!from.empty() && from.size() == to.size()) {
        if (p >= 1) {
          shape = to;
        } else {
          // Interrupted midway: freeze the blended shape so the next morph continues without a
          // jump. A point going from 10 to 20 at p = 0.5 is kept at 15.
          PointList mid(to.size());
          for (size_t i = 0; i < to.size(); ++i) mid[i] = from[i] + (to[i] - from[i]) * p;
          shape = std::move(mid);
        }
      } else if (!to.empty()) {
        shape = to;
      }
    }
    // A series seen for the first time starts from its own points, so its next change
    // morphs from what is on screen now.
    sources[s.key] = shape && shape->size() >= 2 ? resample(*shape, current.size()) : current;
    // Has the same count as the source above, so the two can be blended index by index.
    targets[s.key] = current;
  }
  morph.start = now;
  morph.duration = kChartTransition;
  morph.sources = std::move(sources);
  morph.targets = std::move(targets);
  // Even a snapped morph keeps its maps, so the next change has a shape to start from.
  morph.finished = snap;
  morph.easing = Easing::EaseOutQuad;
}
}  // namespace

Range value_at(const RangeTween& t, Instant now) {
  // Returning the end itself avoids rounding and keeps a non-finite start out of the result.
  if (done(now, t.start, t.duration, t.finished)) return t.to;
  const double e = eased(now, t.start, t.duration, t.finished, t.easing);
  return {t.from.first + (t.to.first - t.from.first) * e, t.from.second + (t.to.second - t.from.second) * e};
}

bool is_done(const RangeTween& t, Instant now) { return done(now, t.start, t.duration, t.finished); }

double progress(const LineMorph& m, Instant now) {
  return eased(now, m.start, m.duration, m.finished, m.easing);
}

bool is_done(const LineMorph& m, Instant now) { return done(now, m.start, m.duration, m.finished); }

const PointList* source_for(const LineMorph& m, const std::string& key) {
  auto it = m.sources.find(key);
  return it == m.sources.end() ? nullptr : &it->second;
}

// Spreads by index, not by time, and keeps both ends. Three points resampled to five are read at
// positions 0, 0.5, 1, 1.5 and 2; n = 1 gives the first point.
PointList resample(std::span<const Point> shape, size_t n) {
  PointList out;
  if (shape.empty() || n == 0) return out;
  const size_t m = shape.size();
  out.reserve(n);
  for (size_t j = 0; j < n; ++j) {
    const double f =
        n == 1 ? 0.0 : static_cast<double>(m - 1) * static_cast<double>(j) / static_cast<double>(n - 1);
    const auto k = static_cast<size_t>(std::floor(f));
    // The last position has no right neighbour to blend with; this also covers a shape of one
    // point.
    if (k + 1 >= m) {
      out.push_back(shape[m - 1]);
    } else {
      out.push_back(shape[k] + (shape[k + 1] - shape[k]) * (f - static_cast<double>(k)));
    }
  }
  return out;
}

bool update_motion(ChartMotion& motion, Instant now, const ChartSpec& spec, Range target, bool window_active,
                   bool no_motion) {
  RangeTween& tween = motion.range_tween;
  bool repaint = false;
  // Without a window, a target that changes under the same hash does not restart the tween.
  if (!tween.start || tween.last_hash != spec.content_hash) {
    const bool snap = no_motion || window_active || motion.instant_first_data;
    // Cleared only after snap has read it, and kept through specs without series, so the first
    // real data still appears at once.
    if (motion.instant_first_data && !spec.series.empty()) motion.instant_first_data = false;
    const Range from = tween.start ? value_at(tween, now) : target;
    tween = RangeTween{now, kChartTransition, from, target, snap, Easing::EaseOutQuad, spec.content_hash};
    rebuild_morph(motion.morph, now, spec, snap);
  }
  WindowSmoothing& smooth = motion.window_range;
  if (window_active) {
    Range current = target;
    if (smooth.last_step) {
      current = {smooth.min, smooth.max};
    } else if (tween.start) {
      current = value_at(tween, now);
    }
    double f = 0;
    // The first paint of a window has no previous step, so f stays 0 and the range holds. Later
    // steps depend on elapsed time, not on frame count: 16 ms closes about 20 % of the gap.
    if (smooth.last_step) {
      const double dt = std::chrono::duration<double>(now - *smooth.last_step).count();
      if (dt > 0) f = 1 - std::exp(-dt / 0.07);
    }
    smooth.min = current.first + f * (target.first - current.first);
    smooth.max = current.second + f * (target.second - current.second);
    smooth.last_step = now;
    // Stored as finished and with the current hash, so the next paint does not restart it and a
    // later content change glides from this range.
    tween = RangeTween{now,  kChartTransition,    {smooth.min, smooth.max}, {smooth.min, smooth.max},
                       true, Easing::EaseOutQuad, spec.content_hash};
    // The approach only nears its target, so it counts as arrived within 0.1 % of the target's
    // span: 0.05 for a span of 50. The floor keeps the tolerance above zero for a flat target.
    const double tolerance = 0.001 * std::max(std::abs(target.second - target.first), 1e-9);
    if (std::abs(smooth.min - target.first) > tolerance || std::abs(smooth.max - target.second) > tolerance) {
      repaint = true;
    }
  } else {
    // Makes the next window start from the tween's value, not from an old smoothed range.
    smooth.last_step.reset();
  }
  if ((tween.start && !is_done(tween, now)) || (motion.morph.start && !is_done(motion.morph, now)))
    repaint = true;
  return repaint;
}

}  // namespace vek::app::charts
