#pragma once
// Which agent sessions are live, for the window and the settings: one label per session in
// the order they connected, their number, and whether the server listens. Shared by the
// accept loop and every session.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vek::agent::socket {

// Live sessions of one server start; the accept loop adds, a session subtracts.
using SessionCounter = std::atomic<size_t>;

struct PresenceState {
  std::vector<std::string> labels;
  size_t active = 0;
  bool listening = false;
  friend bool operator==(const PresenceState&, const PresenceState&) = default;
};

class AgentPresence {
 public:
  PresenceState snapshot() const;
  // Waits until `pred` holds for the state; false when `timeout` passed first.
  bool wait_for(const std::function<bool(const PresenceState&)>& pred,
                std::chrono::milliseconds timeout) const;
  void set_listening(bool listening);
  // A server started: it listens, nothing is live yet.
  void start_listening();
  // A session opened: its label appended, `active` read from the counter (none: 0).
  // The counter is read under the lock, so sessions ending at once on different threads
  // can never leave an older count behind a newer one.
  void join(std::string label, const SessionCounter* counter);
  // A session ended: the first equal label removed, `active` read as for join.
  void leave(std::string_view label, const SessionCounter* counter);
  // The accept loop ended: nothing listens and nothing is live.
  void clear();

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  PresenceState state_;
};

}  // namespace vek::agent::socket
