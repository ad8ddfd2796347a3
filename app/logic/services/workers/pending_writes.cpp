#include "app/logic/services/workers/pending_writes.h"

namespace vek::app::services {

PendingWrites::Ticket PendingWrites::enter() {
  {
    std::lock_guard lock(state_->mu);
    ++state_->count;
  }
  return Ticket(nullptr, [state = state_](void*) {
    std::lock_guard lock(state->mu);
    if (--state->count == 0) state->idle.notify_all();
  });
}

bool PendingWrites::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mu);
  return state_->idle.wait_for(lock, limit, [&] { return state_->count == 0; });
}

}  // namespace vek::app::services
