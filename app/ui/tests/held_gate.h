#pragma once
// A gate a start-up worker waits at until the test lets it go, so a test can look at the
// window while the start is held at a chosen step.

#include <condition_variable>
#include <mutex>

namespace vek::app::testing {

class HeldGate {
 public:
  void wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool released_ = false;
};

// Lets the gate go when the test body ends, so the shutdown never waits on a held worker.
struct GateOpenAtEnd {
  HeldGate& gate;
  ~GateOpenAtEnd() { gate.release(); }
};

}  // namespace vek::app::testing
