#pragma once
// Settings that change a service outside the window's state: the agent's reading
// capabilities switched on the first time access is turned on, and the search prefix cache rebuilt
// when its size or lifetime changes.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "app/logic/window/state/agent_state.h"
#include "app/logic/window/state/job_slots.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::window {

struct AgentCapDefault {
  std::string_view key;
  bool on;
};
// What the first grant of access switches on, in the order written: what only reads (the
// portfolio, market research). What writes notes or tags or moves the window waits for its
// own switch: a person who grants access has not chosen those yet.
inline constexpr std::array<AgentCapDefault, 5> kAgentCapabilityDefaults = {
    {{"agent.cap.read_portfolio", true},
     {"agent.cap.research", true},
     {"agent.cap.notes", false},
     {"agent.cap.tags", false},
     {"agent.cap.app", false}}};

// Stores the defaults under the five keys, one after another; a failed write is dropped and
// the next key still written.
void persist_agent_cap_defaults(const data::SqliteRepository& repo);

// The five capability switches in the order of kAgentCapabilityDefaults.
std::array<state::Signal<bool>, 5> agent_capability_signals(const state::AgentState& agent);

struct AgentCapsDefaults {
  // The writer that stores a key's value in order with that key's later writes (the page's
  // switches), so a switch flipped at once after the grant keeps the flip. Asked for when the
  // grant comes: the window's launchers are installed after its effects.
  std::function<state::SettingSaver()> writer;
  bool access_at_startup = false;
  // No capability row existed at start-up and start-up did not switch them on itself.
  bool armed_at_startup = false;
};

// The first time access goes from off to on while armed, the capabilities the defaults turn
// on are switched on (none is switched off) and all five are stored; after that the effect
// never changes them again.
void install_agent_caps_default_effect(const state::AgentState& agent, AgentCapsDefaults defaults);

// Rebuilds the shared prefix cache on the first run and whenever the raw size or lifetime
// setting changes; any other reload keeps it and its entries.
void install_prefix_cache_effect(const state::AppState& s,
                                 std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

}  // namespace vek::app::window
