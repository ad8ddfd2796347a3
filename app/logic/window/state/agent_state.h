#pragma once
// The window state of the agent access switches.

#include <optional>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {

// Agent access ("agent.enabled") and the five capability switches the user sets.
struct AgentState {
  Signal<bool> enabled;
  Signal<bool> cap_read_portfolio;
  Signal<bool> cap_research;
  Signal<bool> cap_notes;
  Signal<bool> cap_tags;
  Signal<bool> cap_app;
  Signal<std::optional<SkillsExport>> skills_export;
};

}  // namespace vek::app::state
