#pragma once
// The agent's answer for a failure of the window's repository, as the bridge's settings
// reader and its note and tag writers give it.

#include <string>
#include <utility>

#include "agent/error.h"
#include "data/stored/error.h"

namespace vek::app::agent_bridge {

inline agent::AgentError repo_error(data::stored::Error error) {
  // Another program's lock is no fault of the call: the same call goes through once it ends.
  if (error.held_elsewhere())
    return {data::stored::held_elsewhere_text(error), true, agent::ErrorCode::DbBusy};
  // A full disk or a read-only database: a storage failure in the window's own words, which
  // the same call does not get past until the person frees space or lets Vek write.
  if (auto refused = data::stored::refused_write_text(error))
    return {std::move(*refused), false, agent::ErrorCode::UpstreamError};
  return agent::AgentError::from_core(core::CoreError(std::move(error)));
}

}  // namespace vek::app::agent_bridge
