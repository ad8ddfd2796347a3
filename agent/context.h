#pragma once
// The agent state every session shares, and the per-session server object built around
// it. A fresh context is made at every server start; the activity log, the settings and
// the audit hook outlive it.

#include <functional>
#include <memory>
#include <string>

#include "agent/activity.h"
#include "agent/capabilities.h"
#include "agent/rate.h"
#include "agent/research.h"
#include "agent/router.h"
#include "agent/ui_bridge.h"
#include "agent/writers.h"
#include "data/clock.h"

namespace vek::data::sql {
class Pool;
}

namespace vek::agent {

// Records a change in the audit log (action, detail) under the hook's fixed actor; returns
// at once, the write happens on the runtime.
using AgentAuditHook = std::function<void(const std::string& action, const std::string& detail)>;

struct AgentContext {
  std::string benchmark_symbol;
  // Read-only connections to vek.db; agents never write through them.
  std::shared_ptr<vek::data::sql::Pool> read_only;
  std::shared_ptr<const AgentSettings> settings;
  // The host objects; null where the host offers none.
  std::shared_ptr<NoteWriter> notes;
  std::shared_ptr<TagWriter> tags;
  std::shared_ptr<ResearchSource> research;
  std::shared_ptr<UiBridge> ui;
  std::shared_ptr<ActivityLog> activity;
  std::shared_ptr<const vek::data::Clock> clock;  // stamps activity events
  AgentAuditHook audit;                           // actor agent; empty: nothing is audited
  KeepAnswerHook keep;                            // empty: nothing is kept across starts
  // Every live research fetch of every session of this start draws from it.
  std::shared_ptr<RateBucket> research_budget;
};

// One session's server: the shared context and the session's own tools.
struct AgentServer {
  std::shared_ptr<const AgentContext> context;
  std::unique_ptr<ToolRouter> router;
};

}  // namespace vek::agent
