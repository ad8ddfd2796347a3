#pragma once
// get_audit_log: the newest audit rows, optionally those of one actor, each detail
// redacted so that no stored account id and no long digit run reaches the agent.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/dto/audit.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// Blocks its thread on the read-only pool.
AgentResult<dto::AuditLogDto> get_audit_log_body(const readonly::ReadOnlyPool& pool,
                                                 const GetAuditLogParams& params);

// Every known account id (longest first) becomes its alias, every other run of five or
// more digits is masked; the ids are shielded while the mask runs, so an alias is never
// masked and a digit run next to an id is masked on its own.
std::string redact_detail(std::string_view detail, std::span<const std::string> account_ids_longest_first);

// The ids of every account, of every holding's account and of every transaction's
// account, each once, longest first.
readonly::ReadResult<std::vector<std::string>> known_account_ids(const readonly::ReadOnlyPool& pool);

}  // namespace vek::agent::tools
