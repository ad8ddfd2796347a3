#pragma once
// The GUI toolkit's one-shot timer as the frame clock sees it, so tests can fire ticks
// by hand; and the deferral through which a page's handlers act on the next turn.

#include <chrono>
#include <functional>
#include <memory>

namespace vek::app::animation {

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `fn` once on the UI thread after `delay`. A scheduler that goes away first drops
  // what it has not run.
  virtual void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

// Where a page's deferred actions run: on the scheduler at zero delay, after the handler
// that queued them has returned (a menu has closed by then), and only while the page that
// queued them lives.
struct Deferral {
  std::shared_ptr<Scheduler> scheduler;  // none: nothing deferred ever runs
  std::weak_ptr<const void> page;        // once gone, queued actions do nothing
};
void run_next_turn(const Deferral& later, std::function<void()> action);

}  // namespace vek::app::animation
