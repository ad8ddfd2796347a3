#pragma once
// The audit inserts in their pooled form: one statement on a connection of their own.
// The records and the connection forms are in data/stored/audit.h.

#include <string_view>

#include "data/repo/repository.h"
#include "data/stored/audit.h"

namespace vek::data::repo {

RepoResult<vek::Unit> record_audit(const SqliteRepository& repo, const stored::AuditAction& action,
                                   std::string_view detail, stored::AuditActor actor);
RepoResult<vek::Unit> append_audit_entry(const SqliteRepository& repo, const stored::AuditEntry& entry);

}  // namespace vek::data::repo
