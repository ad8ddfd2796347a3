/*
 * Steps a card's progress each time its style runs and ties that run to the frame clock. While a
 * tween exists it alone drives the progress; without one the progress rests, jumps to its target
 * or waits for a tween. Whoever starts the tween must hold one frame request for it, because the
 * run that finds it complete gives one back.
 */
#include "app/logic/kit/animation/popover_motion.h"

#include <cmath>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/surface_styles.h"

namespace vek::app::animation {

PopoverStep popover_progress_step(PopoverMotion& motion, bool open, const MotionPrefs& prefs,
                                  bool follows_motion_switch, Instant now) {
  const double target = open ? 1.0 : 0.0;
  // An existing tween is followed to its end before `open` or the preference counts again.
  if (motion.tween) {
    // A tween the owner marked finished counts as complete too.
    const Tween& tween = *motion.tween;
    motion.progress = value_at(tween, now);
    if (is_complete(tween, now)) {
      // Dropping the tween makes Finished come once per tween, so its request is not released
      // twice.
      motion.tween.reset();
      return PopoverStep::Finished;
    }
    return PopoverStep::Running;
  }
  if (std::abs(motion.progress - target) <= 0.001) return PopoverStep::Settled;
  if (presence_allowed(prefs, follows_motion_switch ? Follow::Enabled : Follow::Transitions)) {
    return PopoverStep::AwaitTween;
  }
  motion.progress = target;
  return PopoverStep::Settled;
}

theme::StyleRecord popover_card_style(PopoverMotion& motion, bool open, double window_height,
                                      bool follows_motion_switch) {
  switch (popover_progress_step(motion, open, motion_prefs(), follows_motion_switch, now())) {
    case PopoverStep::Settled: break;
    case PopoverStep::AwaitTween:
    // Awaiting reads the counter too, so that a later tick runs the style again once the tween is
    // in place.
    case PopoverStep::Running: read_frame(); break;
    case PopoverStep::Finished: release_frame(); break;
  }
  return theme::popover_card_look(motion.progress, window_height);
}

}  // namespace vek::app::animation
