/*
 * Packs the configured motion settings and the system flag into one value.
 */
#include "app/logic/kit/animation/motion_prefs.h"

namespace vek::app::animation {

MotionPrefs prefs_from_config(const core::config::MotionConfig& config, bool os_reduce_motion) {
  // Filled by position: the order must match MotionPrefs' fields, as swapped booleans would still
  // compile.
  return MotionPrefs{config.scale, config.enabled, config.flash.enabled, config.transitions_enabled,
                     os_reduce_motion};
}

}  // namespace vek::app::animation
