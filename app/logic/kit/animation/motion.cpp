/*
 * Turns a motion kind and the user's scale into a duration and an easing, and decides which
 * animations a preference lets run. The preference and the time come from the installed UI
 * context, with plain defaults and the steady clock standing in when it has none. The permission
 * rules work only on the MotionPrefs passed in, and each refuses under the reduce-motion flag.
 */
#include "app/logic/kit/animation/motion.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/ui_context/ui_context.h"

namespace vek::app::animation {

namespace {
struct KindRow {
  uint32_t base_ms;
  Easing easing;
};

// Indexed by the enum's byte, so the rows must keep MotionKind's order, one per kind: Cubic250 is
// 1 and finds 250 ms with EaseInOutCubic.
constexpr KindRow kKinds[] = {
    {180, Easing::EaseOutQuad}, {250, Easing::EaseInOutCubic}, {120, Easing::EaseOutQuint},
    {600, Easing::EaseOutQuad}, {200, Easing::EaseOutQuad},    {400, Easing::EaseOutQuad},
    {120, Easing::EaseOutQuad},
};
}  // namespace

uint32_t base_ms(MotionKind kind) { return kKinds[static_cast<size_t>(kind)].base_ms; }

Easing easing_of(MotionKind kind) { return kKinds[static_cast<size_t>(kind)].easing; }

std::chrono::milliseconds scaled_duration(uint32_t base_ms, double scale) {
  // NaN fails the comparison and counts as 0 with the negative scales.
  const double factor = scale > 0 ? std::min(scale, 4.0) : 0.0;
  // A base of 120 at scale 1.5 gives 180 ms; at scale 10 the factor is held to 4 and gives 480 ms.
  return std::chrono::milliseconds(static_cast<int64_t>(std::round(base_ms * factor)));
}

std::chrono::milliseconds scaled_duration(MotionKind kind, double scale) {
  return scaled_duration(base_ms(kind), scale);
}

MotionPrefs motion_prefs() {
  const auto* ctx = ui_context::current();
  // A signal that is no longer alive is not read; the defaults answer instead.
  if (!ctx || !ctx->motion || !ctx->motion->is_alive()) return MotionPrefs{};
  return ctx->motion->get();
}

Instant now() {
  const auto* ctx = ui_context::current();
  if (ctx && ctx->clock) return ctx->clock->now();
  return std::chrono::steady_clock::now();
}

bool hover_transitions_allowed(const MotionPrefs& p) { return !p.os_reduce_motion; }

bool values_animate(const MotionPrefs& p) { return p.enabled && !p.os_reduce_motion; }

bool flash_allowed(const MotionPrefs& p) { return p.flash_enabled && !p.os_reduce_motion; }

bool presence_allowed(const MotionPrefs& p, Follow follow) {
  if (p.os_reduce_motion) return false;
  // Under Follow::Transitions `enabled` is not consulted here; presence_effect handles it by
  // starting the tween already finished.
  return follow == Follow::Enabled ? p.enabled : p.transitions_enabled;
}

bool transitions_allowed(const MotionPrefs& p) { return p.transitions_enabled && !p.os_reduce_motion; }

theme::StyleRecord transition_style(theme::StyleRecord style) {
  const MotionPrefs p = motion_prefs();
  if (!hover_transitions_allowed(p)) return style;
  style.color_transition_ms = static_cast<double>(scaled_duration(120, p.scale).count());
  return style;
}

}  // namespace vek::app::animation
