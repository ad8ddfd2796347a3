#pragma once
// Whether the desktop asks for reduced motion, read once at start-up. On Linux the GNOME
// interface setting "enable-animations" answers; exactly "false" means reduce. A missing
// program, a failure or any other answer means no, without a log line.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::app::animation {

struct ProgramOutput {
  int exit_code = 0;
  std::string standard_output;
};

// Runs a program to its end and captures its standard output.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // None when it could not be started, crashed, or did not finish in time.
  virtual std::optional<ProgramOutput> run(const std::string& program,
                                           const std::vector<std::string>& args) const = 0;
};

// Start-up, tests and the gallery inject the probe they want.
class ReduceMotionProbe {
 public:
  virtual ~ReduceMotionProbe() = default;
  virtual bool reduce_motion() const = 0;
};

// Asks `gsettings get org.gnome.desktop.interface enable-animations`.
class GsettingsReduceMotionProbe final : public ReduceMotionProbe {
 public:
  explicit GsettingsReduceMotionProbe(std::shared_ptr<const ProgramRunner> runner);
  bool reduce_motion() const override;

 private:
  std::shared_ptr<const ProgramRunner> runner_;
};

// True only for a successful run whose output, trimmed of white space, is "false".
bool reduce_motion_from(const std::optional<ProgramOutput>& output);

}  // namespace vek::app::animation
