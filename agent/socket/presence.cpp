#include "agent/socket/presence.h"

#include <algorithm>

namespace vek::agent::socket {

PresenceState AgentPresence::snapshot() const {
  std::lock_guard lock(mu_);
  return state_;
}

void AgentPresence::set_listening(bool listening) {
  std::lock_guard lock(mu_);
  state_.listening = listening;
}

void AgentPresence::join(std::string label, size_t active) {
  std::lock_guard lock(mu_);
  state_.active = active;
  state_.labels.push_back(std::move(label));
}

void AgentPresence::leave(std::string_view label, size_t active) {
  std::lock_guard lock(mu_);
  state_.active = active;
  if (auto it = std::find(state_.labels.begin(), state_.labels.end(), label); it != state_.labels.end())
    state_.labels.erase(it);
}

void AgentPresence::clear() {
  std::lock_guard lock(mu_);
  state_ = PresenceState{};
}

}  // namespace vek::agent::socket
