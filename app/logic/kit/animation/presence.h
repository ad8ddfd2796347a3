#pragma once
// Presences: a value from 0 to 1 that follows a boolean (a panel, popover, drawer, toast or
// modal backdrop being open) and eases toward it. The site makes a PresenceState, installs
// the effect, and calls presence_value from the style function that draws the presence.

#include <memory>
#include <optional>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::animation {

// Shared between the effect and the style function of one presence.
struct PresenceState {
  double shown = 0;
  std::optional<Tween> tween;  // none while the value rests
  bool target = false;         // what the running tween goes toward
  bool released = true;        // the running tween gave back its frame request
};

struct PresenceSample {
  double value = 0;
  bool present = false;  // worth drawing: open, or still fading out
};

// Runs at once and again when the boolean or the preference changes: starts a tween from
// the value shown toward the boolean (already finished while the master switch is off),
// or, when the presence may not animate, rests it on its target.
reactive::Effect presence_effect(reactive::Signal<bool> open, MotionKind kind, Follow follow,
                                 std::shared_ptr<PresenceState> state);

// The value to draw now. While a tween runs the caller follows frame ticks; a tween found
// over gives its frame request back.
PresenceSample presence_value(reactive::Signal<bool> open, Follow follow, PresenceState& state);

// The modal backdrop at the presence: covers its container, children centred, z-index 100,
// the theme's backdrop colour with its alpha scaled by the value; not displayed once absent.
theme::StyleRecord presence_style(PresenceSample sample);

}  // namespace vek::app::animation
