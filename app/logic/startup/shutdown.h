#pragma once
// The two shutdown steps, each run at most once whether the quit arrives as the
// application's will-terminate notice or as the event loop returning: the agent server
// stops, then the data at rest is finished (re-encrypted, left plain, or left to another
// instance).

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "data/runtime.h"

namespace vek::app::startup {

// A callback that acts on its first call only.
class OnceCallback {
 public:
  OnceCallback() = default;
  explicit OnceCallback(std::function<void()> fn) : fn_(std::move(fn)) {}
  void operator()();
  void reset(std::function<void()> fn);

 private:
  std::mutex mu_;
  std::function<void()> fn_;
};

// Holds the pending exit job of the data at rest (present only when start-up prepared
// it). The job runs on a fresh single-worker runtime, never queued behind the application
// runtime's work: the quit begins there first, so the reads still queued are dropped and
// only the jobs already running (and the writes the job waits for) remain.
class ShutdownHolder {
 public:
  ShutdownHolder(std::function<void()> exit_job, data::RuntimeHandle runtime)
      : job_(std::move(exit_job)), runtime_(std::move(runtime)) {}

  // Takes the job out (so it runs at most once) and runs it to completion, blocking.
  friend void shutdown_at_rest(ShutdownHolder& holder);

  // Tests make the fresh runtime fail to build.
  void fail_fresh_runtime_for_tests(std::string error) { fresh_runtime_error_ = std::move(error); }

 private:
  std::mutex mu_;
  std::optional<std::function<void()>> job_;
  data::RuntimeHandle runtime_;
  std::string fresh_runtime_error_;
};

void shutdown_at_rest(ShutdownHolder& holder);

// The listener the application object calls when it will terminate, and the post-loop
// code: agent server first, then the notes whose save failed, then the data at rest.
void run_shutdown_steps(OnceCallback& agent_stop, OnceCallback& keep_unsaved_notes, ShutdownHolder* holder);

}  // namespace vek::app::startup
