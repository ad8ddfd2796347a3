#pragma once
// The motion preference every animation reads: the user's motion settings together with the
// system's reduce-motion flag read at start-up.

#include "core/config/sections.h"

namespace vek::app::animation {

struct MotionPrefs {
  double scale = 1.0;  // duration factor, clamped to 0..4 where it is used
  bool enabled = true;
  bool flash_enabled = true;
  bool transitions_enabled = false;
  bool os_reduce_motion = false;
  friend bool operator==(const MotionPrefs&, const MotionPrefs&) = default;
};

MotionPrefs prefs_from_config(const core::config::MotionConfig& config, bool os_reduce_motion);

}  // namespace vek::app::animation
