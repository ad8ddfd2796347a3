/*
 * Reads the desktop's animation setting through an injected runner and turns the answer into a
 * boolean. Without a runner, or after a failed run, the answer is false and animations stay
 * allowed.
 */
#include "app/logic/kit/animation/reduce_motion.h"

#include <string_view>
#include <utility>

#include "core/unicode.h"

namespace vek::app::animation {

GsettingsReduceMotionProbe::GsettingsReduceMotionProbe(std::shared_ptr<const ProgramRunner> runner)
    : runner_(std::move(runner)) {}

bool GsettingsReduceMotionProbe::reduce_motion() const {
  if (!runner_) return false;
  return reduce_motion_from(
      runner_->run("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"}));
}

bool reduce_motion_from(const std::optional<ProgramOutput>& output) {
  if (!output || output->exit_code != 0) return false;
  // The program ends its answer with a newline, which would defeat the exact comparison if it were
  // not trimmed.
  return core::unicode::trim(output->standard_output) == "false";
}

}  // namespace vek::app::animation
