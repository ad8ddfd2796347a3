#pragma once
// The opening of a card that eases in from above (the search popover, the drawers): its
// progress, the rule that steps it on each run, and the card's style bound to the frame
// clock. The card's look at a given progress is the theme's `popover_card_look`.

#include <cstdint>
#include <optional>

#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::animation {

// The progress the owner keeps with its tween.
struct PopoverMotion {
  double progress = 0;
  std::optional<Tween> tween;
};

// What a run of the popover style does with the frame clock.
enum class PopoverStep : uint8_t {
  Settled,     // nothing to wait for
  AwaitTween,  // motion allowed and the progress is off target: the top bar starts a tween
  Running,     // the tween runs: read the next frame
  Finished,    // the tween ended in this run: give its frame request back
};

// One run's progress rule. With no tween, a distance of 0.001 or less changes nothing;
// otherwise, without motion, the progress jumps to the target. `follows_motion_switch`
// chooses the switch that allows animation (motion or transitions); reduce-motion stops both.
PopoverStep popover_progress_step(PopoverMotion& motion, bool open, const MotionPrefs& prefs,
                                  bool follows_motion_switch, Instant now);
// The style as a view binds it: steps the progress on the installed motion preference and
// clock, reads the frame counter while animating, and gives the frame back once ended.
theme::StyleRecord popover_card_style(PopoverMotion& motion, bool open, double window_height,
                                      bool follows_motion_switch);

}  // namespace vek::app::animation
