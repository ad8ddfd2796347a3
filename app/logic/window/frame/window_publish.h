#pragma once
// Window state that background work must see, copied out of the signals into shared
// objects other threads read without the toolkit: the offline flag of the research tools,
// agent access and capabilities for the agent server, and requests for an update check.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "agent/capabilities.h"
#include "app/logic/window/state/agent_state.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

inline constexpr uint8_t kNetworkOffline = 2;

// One stored permit: a notification with nobody waiting is kept for the next wait, and
// further ones before that wait merge into it.
class SinglePermit {
 public:
  void notify();
  // Takes the permit, waiting up to `timeout` for one; false when none came.
  bool wait_for(std::chrono::milliseconds timeout);
  // Takes the permit when one is stored.
  bool try_take();
  // Runs `ready` once a permit is stored (at once when one is), leaving it to be taken;
  // a later call replaces one that has not run.
  void when_ready(std::function<void()> ready);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool permit_ = false;
  std::function<void()> ready_;
};

struct PublishedWindowState {
  std::shared_ptr<std::atomic<bool>> offline;  // null: no research tools this run
  std::optional<agent::AgentAccess::Sender> agent_access;
  std::optional<agent::AgentCapabilities::Sender> agent_capabilities;
  std::shared_ptr<SinglePermit> update_check;  // null: the release client could not be built
};

// The capability set the switches give; charts has no switch and is always off.
agent::CapabilitySet published_capabilities(const state::AgentState& agent);

// The offline, agent-settings and update-check effects for what `published` holds; each
// publishes at once, except that installing asks for no update check.
void install_window_publishing(const state::AppState& s, PublishedWindowState published);

}  // namespace vek::app::window
