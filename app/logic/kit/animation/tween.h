#pragma once
// Animated values computed from a start instant, a duration and an easing curve. Tweens are
// plain values owned by the view state that animates; they hold no clock and no callback.
// The caller reads the clock once per frame and passes that instant to every tween.

#include <chrono>
#include <cstdint>

#include "core/decimal.h"

namespace vek::app::animation {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

enum class Easing : uint8_t { Linear, EaseOutQuad, EaseInOutCubic, EaseOutQuint };

// The eased value of a progress from 0 to 1.
double ease(Easing easing, double p);

struct Tween {
  Instant start;
  Duration duration{0};  // zero (or less): the value is `to` at once
  double from = 0;
  double to = 0;
  bool finished = false;  // set by the owner once completed or cancelled
  Easing easing = Easing::Linear;
};

// Money amounts that count up or down on screen.
struct DecimalTween {
  Instant start;
  Duration duration{0};
  core::Decimal from;
  core::Decimal to;
  bool finished = false;
  Easing easing = Easing::Linear;
};

// Finished, of zero duration, or at least `duration` past its start. Owners stop asking for
// frames and set `finished` on this same test.
bool is_complete(const Tween& tween, Instant now);
bool is_complete(const DecimalTween& tween, Instant now);

// `from` before the start, `to` once complete, else the eased point between. Non-finite
// ends propagate into the result.
double value_at(const Tween& tween, Instant now);
// As above through doubles; `to` itself (with its own scale) once complete, and `from` when
// the interpolated double cannot be written back as a decimal.
core::Decimal value_at(const DecimalTween& tween, Instant now);

}  // namespace vek::app::animation
