#pragma once
// The agent state every session shares, and the per-session server object built around
// it.

#include <functional>
#include <memory>
#include <string>

#include "agent/activity.h"
#include "agent/router.h"
#include "data/clock.h"

namespace vek::agent {

// Records an agent change in the audit log, with the agent as actor: action and detail.
using AgentAuditHook = std::function<void(const std::string& action, const std::string& detail)>;

struct AgentContext {
  std::shared_ptr<ActivityLog> activity;
  std::shared_ptr<const vek::data::Clock> clock;  // stamps activity events
  AgentAuditHook audit;                           // empty: nothing is audited
};

// One session's server: the shared context and the session's own tools.
struct AgentServer {
  std::shared_ptr<const AgentContext> context;
  std::unique_ptr<ToolRouter> router;
};

}  // namespace vek::agent
