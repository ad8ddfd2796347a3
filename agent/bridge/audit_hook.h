#pragma once
// The audit hooks the server and the host objects record through: each carries one fixed
// actor, stamps the time of the call and writes on the runtime without the caller waiting.

#include <memory>

#include "agent/context.h"
#include "data/repo/audit.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::agent::bridge {

// Appends {custom:<action>, detail, the current UTC time, actor}; a failed write is logged
// as a warning and lost.
AgentAuditHook make_audit_hook(vek::data::RuntimeHandle runtime,
                               std::shared_ptr<vek::data::SqliteRepository> repo,
                               vek::data::stored::AuditActor actor);

}  // namespace vek::agent::bridge
