/*
 * Eases a value between 0 and 1 after a boolean, split between an effect that starts tweens and a
 * sampler that advances and ends them. Both work on one PresenceState: the sampler keeps `shown`
 * current, so a reversal midway starts from the value on screen. Each tween holds one frame
 * request, and `released` makes sure it is given back once, whether the tween ends, is replaced or
 * loses its scope.
 */
#include "app/logic/kit/animation/presence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/theme/colors.h"

namespace vek::app::animation {

namespace {
// Within this of its target a value counts as arrived.
constexpr double kArrived = 0.001;

void release_tween(PresenceState& state) {
  if (state.tween && !state.released) {
    release_frame();
    state.released = true;
  }
}
}  // namespace

reactive::Effect presence_effect(reactive::Signal<bool> open, MotionKind kind, Follow follow,
                                 std::shared_ptr<PresenceState> state) {
  // A site taken down mid-tween gives its frame request back with its scope.
  reactive::on_cleanup([state] { release_tween(*state); });
  return reactive::create_effect([open, kind, follow, state = std::move(state)] {
    const bool is_open = open.get();
    const double target = is_open ? 1.0 : 0.0;
    const MotionPrefs p = motion_prefs();
    PresenceState& s = *state;
    if (presence_allowed(p, follow) &&
        std::fabs(s.shown - target) >= std::numeric_limits<double>::epsilon()) {
      const Instant start = now();
      // The new request is taken before the old one is released, so a replacement moves the count
      // from 1 to 2 and back to 1, never through 0, where a tick would stop the clock.
      request_frame();
      release_tween(s);
      // Under the master switch a presence that follows the transitions switch ends at once.
      s.tween = Tween{start, scaled_duration(kind, p.scale), s.shown, target, !p.enabled, easing_of(kind)};
      s.target = is_open;
      s.released = false;
      return;
    }
    // Already on target or not allowed to animate: the release must precede the reset, since
    // release_tween does nothing without a tween.
    release_tween(s);
    s.tween.reset();
    s.shown = target;
  });
}

PresenceSample presence_value(reactive::Signal<bool> open, Follow follow, PresenceState& state) {
  const bool is_open = open.get();
  if (state.tween) {
    const Instant t = now();
    const double v = value_at(*state.tween, t);
    state.shown = v;
    if (!is_complete(*state.tween, t)) {
      read_frame();
      return {v, true};
    }
    release_tween(state);
    state.tween.reset();
    // An opening presence is present even at value 0; a closing one stays present until it is
    // within 0.001 of 0.
    return {v, is_open || v > kArrived};
  }
  const double target = is_open ? 1.0 : 0.0;
  double value = state.shown;
  if (std::fabs(value - target) > kArrived) {
    if (presence_allowed(motion_prefs(), follow)) {
      // The effect is about to start a tween; the next tick evaluates again.
      read_frame();
    } else {
      // Without permission no tween will come, so the sampler settles the value itself and need
      // not wait for the effect to run.
      state.shown = target;
      value = target;
    }
  }
  return {value, is_open || value > kArrived};
}

theme::StyleRecord presence_style(PresenceSample sample) {
  theme::StyleRecord style;
  style.position = theme::Position::Absolute;
  style.inset = theme::Edges{0, 0, 0, 0};
  style.align_items = theme::AlignItems::Center;
  style.z_index = 100;
  if (!sample.present) {
    style.display = theme::Display::None;
    return style;
  }
  core::theme::Color backdrop = theme::color(core::theme::ThemeToken::BgBackdrop);
  // The value scales the theme's own alpha: 0.5 on an alpha of 128 gives 64.
  const double alpha = std::round(std::clamp(sample.value, 0.0, 1.0) * backdrop.a);
  backdrop.a = static_cast<uint8_t>(std::min(alpha, 255.0));
  style.background = backdrop;
  return style;
}

}  // namespace vek::app::animation
