/*
 * Keeps one PresenceState behind a mutex; each change is made under the lock and wakes the
 * waiters, while snapshot hands out a copy that later changes don't touch.
 */
#include "agent/socket/presence.h"

#include <algorithm>

namespace vek::agent::socket {

PresenceState AgentPresence::snapshot() const {
  std::lock_guard lock(mu_);
  return state_;
}

bool AgentPresence::wait_for(const std::function<bool(const PresenceState&)>& pred,
                             std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  // `pred` runs with the lock held, once before waiting and again after wake-ups, so it must not
  // call back into this object.
  return changed_.wait_for(lock, timeout, [&] { return pred(state_); });
}

void AgentPresence::set_listening(bool listening) {
  std::lock_guard lock(mu_);
  state_.listening = listening;
  changed_.notify_all();
}

void AgentPresence::start_listening() {
  std::lock_guard lock(mu_);
  state_ = PresenceState{};
  state_.listening = true;
  changed_.notify_all();
}

void AgentPresence::join(std::string label, const SessionCounter* counter) {
  std::lock_guard lock(mu_);
  state_.active = counter ? counter->load() : 0;
  state_.labels.push_back(std::move(label));
  changed_.notify_all();
}

void AgentPresence::leave(std::string_view label, const SessionCounter* counter) {
  std::lock_guard lock(mu_);
  state_.active = counter ? counter->load() : 0;
  // Labels may repeat: of two equal ones a single entry goes. After clear() there may be none left
  // to remove.
  if (auto it = std::find(state_.labels.begin(), state_.labels.end(), label); it != state_.labels.end())
    state_.labels.erase(it);
  changed_.notify_all();
}

void AgentPresence::clear() {
  std::lock_guard lock(mu_);
  state_ = PresenceState{};
  changed_.notify_all();
}

}  // namespace vek::agent::socket
