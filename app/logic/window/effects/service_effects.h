#pragma once
// Settings that change a service outside the window's state: the agent's capabilities
// switched on the first time access is turned on, and the search prefix cache rebuilt
// when its size or lifetime changes.

#include <array>
#include <memory>
#include <string_view>

#include "app/logic/window/state/agent_state.h"
#include "data/clock.h"
#include "data/runtime.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::window {

// In the order they are written.
inline constexpr std::array<std::string_view, 5> kAgentCapabilityKeys = {
    "agent.cap.read_portfolio", "agent.cap.research", "agent.cap.notes", "agent.cap.tags", "agent.cap.app"};

// Stores "true" under the five keys, one after another; a failed write is dropped and the
// next key still written.
void persist_agent_caps(const data::SqliteRepository& repo);

struct AgentCapsDefaults {
  data::RuntimeHandle runtime;
  std::shared_ptr<const data::SqliteRepository> repo;
  bool access_at_startup = false;
  // No capability row existed at start-up and start-up did not switch them on itself.
  bool armed_at_startup = false;
};

// The first time access goes from off to on while armed, every capability is switched on
// and persisted; after that the effect never changes them again.
void install_agent_caps_default_effect(const state::AgentState& agent, AgentCapsDefaults defaults);

// Rebuilds the shared prefix cache on the first run and whenever the raw size or lifetime
// setting changes; any other reload keeps it and its entries.
void install_prefix_cache_effect(const state::AppState& s,
                                 std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

}  // namespace vek::app::window
