#pragma once
// Runs the real `vek` binary the way a user would, but inside a private sandbox
// (sandbox.h), with its standard output and error captured. A test starts it, waits
// for what it prints, sends it signals and reads how it ended.
//
//   Sandbox box;
//   auto run = run_vek(box, {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "pw"}}});
//   EXPECT_EQ(run.exit.code, 0) << run.err;
//
//   VekProcess vek = VekProcess::start(box, {.quit_when_shown = false});
//   ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
//   vek.send(SIGTERM);
//   EXPECT_EQ(vek.wait().code, 0);

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/tests/sandbox.h"

namespace vek::app::testing {

// Generous: a sanitizer build on a loaded machine migrates a new database slowly.
inline constexpr std::chrono::seconds kDeadline{120};

// What the binary logs once its main window is on screen.
inline constexpr std::string_view kWindowShown = "main window shown";

// The passphrase variable the runs with encryption on hand the binary.
inline const std::pair<std::string, std::optional<std::string>> kPassphrase = {"VEK_ENCRYPTION_PASSPHRASE",
                                                                               "correct horse"};

// A private X server (Xvfb) for runs that need a real display rather than the offscreen one.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(int width = 1280, int height = 1024);
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  // ":N"; empty when the server did not start.
  const std::string& name() const { return name_; }
  // Ends the server, as when a session's display goes away.
  void stop();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct RunOptions {
  // Set (or, with no value, removed) on top of the sandbox's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> env{};
  // Quit as the menu's Quit does once the window is up.
  bool quit_when_shown = true;
  // Hold start-up just before the step of this name until a quit signal arrives; the
  // binary says "test hold: <step>" on standard error when it gets there.
  std::optional<std::string> hold_before{};
  std::vector<std::string> args{};
  // Show the window on this X server instead of the offscreen display.
  const VirtualDisplay* display = nullptr;
};

struct Exit {
  int code = -1;   // the exit status, when the process exited
  int signal = 0;  // the signal that ended it, 0 when it exited
  friend bool operator==(const Exit&, const Exit&) = default;
};
std::string describe(const Exit& e);

class VekProcess {
 public:
  static VekProcess start(const Sandbox& sandbox, RunOptions options = {});
  VekProcess(VekProcess&&) noexcept;
  VekProcess& operator=(VekProcess&&) = delete;
  // A process still running is killed and reaped.
  ~VekProcess();

  pid_t pid() const;
  void send(int signo) const;
  // True once standard error holds `text`; false when the deadline passes or the output
  // ends first.
  bool wait_for_stderr(std::string_view text, std::chrono::seconds deadline = kDeadline) const;
  // Waits for the end; a process still running at the deadline is killed (SIGKILL).
  Exit wait(std::chrono::seconds deadline = kDeadline);
  std::string out() const;
  std::string err() const;

 private:
  struct State;
  explicit VekProcess(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

struct Outcome {
  Exit exit;
  std::string out;
  std::string err;
};

// Starts the binary, waits for it to end and answers how it ended with its output.
Outcome run_vek(const Sandbox& sandbox, RunOptions options = {});

}  // namespace vek::app::testing
