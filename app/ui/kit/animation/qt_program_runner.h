#pragma once
// Runs a short program with QProcess and captures its output, for the start-up probes.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/reduce_motion.h"

namespace vek::app::ui::animation {

class QtProgramRunner final : public app::animation::ProgramRunner {
 public:
  explicit QtProgramRunner(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
  // None when the program cannot be started, crashes, or outlives the limit (it is then
  // killed). Standard error is discarded.
  std::optional<app::animation::ProgramOutput> run(const std::string& program,
                                                   const std::vector<std::string>& args) const override;

 private:
  std::chrono::milliseconds limit_;
};

}  // namespace vek::app::ui::animation
