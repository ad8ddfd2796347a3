#pragma once
// The agent's answer for a failure of the window's repository, as the bridge's settings
// reader and its note and tag writers give it.

#include <utility>

#include "agent/error.h"
#include "data/stored/error.h"

namespace vek::app::agent_bridge {

inline agent::AgentError repo_error(data::stored::Error error) {
  return agent::AgentError::from_core(core::CoreError(std::move(error)));
}

}  // namespace vek::app::agent_bridge
