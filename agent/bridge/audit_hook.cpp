/*
 * Builds a callable that turns an action and a detail into an audit entry and hands the write to
 * the runtime. The caller gets no result back, so a failed write shows only in the log.
 */
#include "agent/bridge/audit_hook.h"

#include <chrono>
#include <string>
#include <utility>

#include "data/repo/repository.h"
#include "log/log.h"

namespace vek::agent::bridge {

namespace {
namespace audit_hook_detail {
constexpr std::string_view kLogTarget = "vek::agent_bridge";
}  // namespace audit_hook_detail
}  // namespace

AgentAuditHook make_audit_hook(vek::data::RuntimeHandle runtime,
                               std::shared_ptr<vek::data::SqliteRepository> repo,
                               vek::data::stored::AuditActor actor) {
  return [runtime, repo = std::move(repo), actor](const std::string& action, const std::string& detail) {
    vek::data::stored::AuditEntry entry;
    entry.action = vek::data::stored::AuditAction::custom(action);
    entry.detail = detail;
    // Read before the spawn, so a write that runs late still carries the time of the call.
    entry.created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(runtime.clock().wall());
    entry.actor = actor;
    // The job owns its entry and a share of the repository, so it can outlive the hook.
    runtime.spawn([repo, entry = std::move(entry)] {
      if (auto written = vek::data::repo::append_audit_entry(*repo, entry); !written)
        log::warn(audit_hook_detail::kLogTarget,
                  "failed to write agent audit entry: " + written.error().fmt());
    });
  };
}

}  // namespace vek::agent::bridge
