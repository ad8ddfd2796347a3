/*
 * Carries window state out of the signal graph: an offline flag, the agent's access and
 * capabilities, and a permit that asks for an update check. Effects push the values when their
 * signals change, and each target is optional. The permit holds one slot, so several notifies
 * before it is taken count as one.
 */
#include "app/logic/window/frame/window_publish.h"

#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void SinglePermit::notify() {
  std::function<void()> ready;
  {
    std::lock_guard lock(mu_);
    permit_ = true;
    // Taking the callback out under the lock makes it run once. It is called after the lock is
    // released, so it can call try_take or when_ready without blocking on the same mutex.
    ready = std::exchange(ready_, nullptr);
  }
  cv_.notify_one();
  if (ready) ready();
}

// Testing the permit and storing the callback under one lock leaves no gap for a notify to be
// missed. A later callback replaces a waiting one, and calling it does not use up the permit.
void SinglePermit::when_ready(std::function<void()> ready) {
  {
    std::lock_guard lock(mu_);
    if (!permit_) {
      ready_ = std::move(ready);
      return;
    }
  }
  ready();
}

bool SinglePermit::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // The predicate ignores spurious wakeups and returns at once when the permit was set before the
  // wait.
  if (!cv_.wait_for(lock, timeout, [&] { return permit_; })) return false;
  permit_ = false;
  return true;
}

bool SinglePermit::try_take() {
  std::lock_guard lock(mu_);
  return std::exchange(permit_, false);
}

agent::CapabilitySet published_capabilities(const state::AgentState& a) {
  agent::CapabilitySet caps;
  caps.set(agent::Capability::ReadPortfolio, a.cap_read_portfolio.get());
  caps.set(agent::Capability::Research, a.cap_research.get());
  caps.set(agent::Capability::Charts, false);
  caps.set(agent::Capability::Notes, a.cap_notes.get());
  caps.set(agent::Capability::Tags, a.cap_tags.get());
  caps.set(agent::Capability::App, a.cap_app.get());
  return caps;
}

void install_window_publishing(const state::AppState& s, PublishedWindowState p) {
  if (p.offline) {
    reactive::create_effect([network = s.status.network_state, flag = p.offline] {
      flag->store(network.get() == kNetworkOffline);
    });
  }
  if (p.agent_access || p.agent_capabilities) {
    auto access = std::make_shared<std::optional<agent::AgentAccess::Sender>>(std::move(p.agent_access));
    auto caps =
        std::make_shared<std::optional<agent::AgentCapabilities::Sender>>(std::move(p.agent_capabilities));
    reactive::create_effect([agent = s.agent, access, caps] {
      // Both values are read before the senders are tested, so the effect follows all their
      // signals even with one sender absent.
      bool enabled = agent.enabled.get();
      agent::CapabilitySet set = published_capabilities(agent);
      // A channel without receivers drops the value, as the server has gone.
      if (*access) (*access)->send(enabled);
      if (*caps) (*caps)->send(set);
    });
  }
  if (p.update_check) {
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([request = s.update_check_request, permit = p.update_check, first] {
      // Tracking comes before the early return. The effect's first run, at installation, only
      // subscribes and asks for no check; returning earlier would leave it without a dependency.
      request.track();
      if (std::exchange(*first, false)) return;
      permit->notify();
    });
  }
}

}  // namespace vek::app::window
