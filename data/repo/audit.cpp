/*
 * Takes a connection from the repository for one audit insert and returns that insert's result, so
 * the row is not part of a transaction the caller holds on another connection.
 */
#include "data/repo/audit.h"

namespace vek::data::repo {

RepoResult<vek::Unit> record_audit(const SqliteRepository& repo, const stored::AuditAction& action,
                                   std::string_view detail, stored::AuditActor actor) {
  VEK_TRY(auto conn, repo.connection());
  return stored::insert_audit_on(*conn, action, detail, actor);
}

RepoResult<vek::Unit> append_audit_entry(const SqliteRepository& repo, const stored::AuditEntry& entry) {
  VEK_TRY(auto conn, repo.connection());
  return stored::insert_audit_entry_on(*conn, entry);
}

}  // namespace vek::data::repo
