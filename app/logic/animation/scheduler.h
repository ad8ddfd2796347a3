#pragma once
// The GUI toolkit's one-shot timer as the frame clock sees it, so tests can fire ticks
// by hand.

#include <chrono>
#include <functional>

namespace vek::app::animation {

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `fn` once on the UI thread after `delay`. A scheduler that goes away first drops
  // what it has not run.
  virtual void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

}  // namespace vek::app::animation
