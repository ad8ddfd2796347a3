/*
 * Queues an action for the next turn, tied to the life of its page.
 */
#include "app/logic/kit/animation/scheduler.h"

#include <utility>

namespace vek::app::animation {

void run_next_turn(const Deferral& later, std::function<void()> action) {
  if (!later.scheduler || !action) return;
  // The capture holds the page weakly, so a queued action does not keep it alive.
  later.scheduler->schedule_once(std::chrono::milliseconds(0),
                                 [page = later.page, action = std::move(action)] {
                                   if (page.lock()) action();
                                 });
}

}  // namespace vek::app::animation
