/*
 * Samples a tween at a given instant: elapsed time becomes a progress, the easing bends it, and
 * the result is placed between the two ends. One helper decides completion for both tween types,
 * so is_complete and value_at agree whenever they are given the same instant.
 */
#include "app/logic/kit/animation/tween.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vek::app::animation {

namespace {
// The progress from 0 to 1, or none when the tween is complete.
std::optional<double> progress(Instant start, Duration duration, bool finished, Instant now) {
  // Ruling out a zero duration here also protects the division below.
  if (finished || duration <= Duration::zero()) return std::nullopt;
  // An instant before the start counts as no time elapsed; a negative progress would carry the
  // curves outside 0 to 1.
  const Duration elapsed = now < start ? Duration::zero() : now - start;
  if (elapsed >= duration) return std::nullopt;
  const double p = static_cast<double>(elapsed.count()) / static_cast<double>(duration.count());
  return std::min(p, 1.0);
}
}  // namespace

double ease(Easing easing, double p) {
  switch (easing) {
    case Easing::Linear: return p;
    case Easing::EaseOutQuad: return 1 - (1 - p) * (1 - p);
    // Two halves that meet at 0.5: a progress of 0.25 gives 0.0625 and 0.75 gives 0.9375.
    case Easing::EaseInOutCubic: return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    case Easing::EaseOutQuint: return 1 - std::pow(1 - p, 5);
  }
  // Reached only by a value outside the enum, which is then treated as linear.
  return p;
}

bool is_complete(const Tween& tween, Instant now) {
  return !progress(tween.start, tween.duration, tween.finished, now);
}

bool is_complete(const DecimalTween& tween, Instant now) {
  return !progress(tween.start, tween.duration, tween.finished, now);
}

double value_at(const Tween& tween, Instant now) {
  const auto p = progress(tween.start, tween.duration, tween.finished, now);
  if (!p) return tween.to;
  // From 0 to 10 with EaseOutQuad, half the time gives an eased 0.75 and so 7.5.
  return tween.from + ease(tween.easing, *p) * (tween.to - tween.from);
}

core::Decimal value_at(const DecimalTween& tween, Instant now) {
  const auto p = progress(tween.start, tween.duration, tween.finished, now);
  if (!p) return tween.to;
  const double from = tween.from.to_double();
  const double v = from + ease(tween.easing, *p) * (tween.to.to_double() - from);
  if (!std::isfinite(v)) return tween.from;
  const auto back = core::Decimal::from_double_shortest(v);
  return back ? *back : tween.from;
}

}  // namespace vek::app::animation
