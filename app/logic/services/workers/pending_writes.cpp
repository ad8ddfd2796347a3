/*
 * Counts writes in flight through tickets whose deleters undo the count, and reruns a write that
 * another program's hold turns away. Each deleter copies the shared pointer to the state, so a
 * ticket released late still finds its mutex.
 */
#include "app/logic/services/workers/pending_writes.h"

#include <thread>

namespace vek::app::services {

PendingWrites::Ticket PendingWrites::enter() {
  {
    std::lock_guard lock(state_->mu);
    ++state_->count;
  }
  // The ticket points at nothing: a shared_ptr made from null with a deleter still runs it when
  // the last copy goes.
  return Ticket(nullptr, [state = state_](void*) {
    std::lock_guard lock(state->mu);
    if (--state->count == 0) state->idle.notify_all();
  });
}

PendingWrites::Ticket OwnSettingWrites::enter(const std::string& key) {
  {
    std::lock_guard lock(state_->mu);
    ++state_->pending[key];
    state_->touched.insert(key);
  }
  return PendingWrites::Ticket(nullptr, [state = state_, key](void*) {
    std::lock_guard lock(state->mu);
    if (auto it = state->pending.find(key); it != state->pending.end() && --it->second == 0)
      state->pending.erase(it);
  });
}

std::set<std::string> OwnSettingWrites::take_touched() {
  std::lock_guard lock(state_->mu);
  std::set<std::string> out = std::exchange(state_->touched, {});
  // A key still pending is reported again at each call, until its last ticket goes.
  for (const auto& [key, count] : state_->pending) out.insert(key);
  return out;
}

bool PendingWrites::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mu);
  return state_->idle.wait_for(lock, limit, [&] { return state_->count == 0; });
}

data::stored::Result<vek::Unit> write_through_holds(
    std::chrono::milliseconds retry_for, const std::function<data::stored::Result<vek::Unit>()>& write,
    const std::function<void()>& first_hold) {
  constexpr std::chrono::milliseconds kPause{500};
  const auto until = std::chrono::steady_clock::now() + retry_for;
  for (bool held = false;; held = true) {
    auto done = write();
    // The time is checked only after a try, so `write` runs once even with a `retry_for` of zero.
    if (done || !done.error().held_elsewhere() || std::chrono::steady_clock::now() >= until) return done;
    if (!held && first_hold) first_hold();
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace vek::app::services
