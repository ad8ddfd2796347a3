#pragma once
// The motion kinds with their durations and easings, the rules by which each kind of
// animation consults the motion preference, and the colour transition of hover and focus.

#include <chrono>
#include <cstdint>

#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::animation {

// Stored as one byte, 0 to 6 in this order.
enum class MotionKind : uint8_t { Quad180, Cubic250, Quint120, Quad600, Quad200, Quad400, Quad120 };

uint32_t base_ms(MotionKind kind);
Easing easing_of(MotionKind kind);

// round(base × scale clamped to 0..4) whole milliseconds, halves away from zero; a scale
// that is not a number counts as 0. Zero means the animation is over when first sampled.
std::chrono::milliseconds scaled_duration(uint32_t base_ms, double scale);
std::chrono::milliseconds scaled_duration(MotionKind kind, double scale);

// The preference of the installed context, read so the running effect follows it; the
// defaults when none is installed.
MotionPrefs motion_prefs();

// The monotonic clock animations start and sample with.
Instant now();

// Which switch a presence follows.
enum class Follow : uint8_t { Enabled, Transitions };

// Hover and focus colours: essential motion, stopped only by the system's flag.
bool hover_transitions_allowed(const MotionPrefs& p);
// Animated amounts, and the moves, lifts and reflow of sortable cards.
bool values_animate(const MotionPrefs& p);
bool flash_allowed(const MotionPrefs& p);
bool presence_allowed(const MotionPrefs& p, Follow follow);
// Line chart range, line and axis animations.
bool transitions_allowed(const MotionPrefs& p);

// The style with a round(120 × scale) ms ease-out transition (cubic Bézier 0, 0, 0.58, 1,
// which app/ui applies) on its background and text colours; unchanged under the system's
// reduce-motion flag. Reads the preference, so a style using it follows changes.
theme::StyleRecord transition_style(theme::StyleRecord style);

}  // namespace vek::app::animation
