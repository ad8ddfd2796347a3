#include "data/repo/audit.h"

#include <array>

namespace vek::data {

std::string AuditAction::as_str() const {
  static constexpr std::array<std::string_view, 10> kTexts = {
      "sync",          "import", "delete", "export", "account_display_updated", "account_created",
      "account_tracking_changed", "import_decision", "snapshot_written", "snapshot_deleted"};
  if (kind == Kind::Custom) return "custom:" + name;
  return std::string(kTexts[static_cast<size_t>(kind)]);
}

std::string_view as_str(AuditActor actor) {
  switch (actor) {
    case AuditActor::User: return "user";
    case AuditActor::Sync: return "sync";
    case AuditActor::Import: return "import";
    case AuditActor::Agent: return "agent";
  }
  return "user";
}

}  // namespace vek::data

namespace vek::data::repo {

namespace audit_detail {
RepoResult<vek::Unit> insert(sql::Connection& conn, const AuditAction& action, std::string_view detail,
                             const std::string& created_at, AuditActor actor) {
  auto r = conn.execute("INSERT INTO audit_log (action, detail, created_at, actor) VALUES (?, ?, ?, ?)",
                        {action.as_str(), detail, created_at, as_str(actor)});
  if (!r) return Err(db_error(r.error()));
  return vek::Unit{};
}
}  // namespace audit_detail

RepoResult<vek::Unit> insert_audit_on(sql::Connection& conn, const AuditAction& action, std::string_view detail,
                                      AuditActor actor) {
  return audit_detail::insert(conn, action, detail, now_rfc3339(), actor);
}

RepoResult<vek::Unit> insert_audit_entry_on(sql::Connection& conn, const AuditEntry& entry) {
  return audit_detail::insert(conn, entry.action, entry.detail, timestamp_text(entry.created_at), entry.actor);
}

RepoResult<vek::Unit> record_audit(const SqliteRepository& repo, const AuditAction& action, std::string_view detail,
                                   AuditActor actor) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return insert_audit_on(**conn, action, detail, actor);
}

RepoResult<vek::Unit> append_audit_entry(const SqliteRepository& repo, const AuditEntry& entry) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return insert_audit_entry_on(**conn, entry);
}

vek::Result<vek::Unit, DataError> insert_audit_text_on(sql::Connection& conn, std::string_view action,
                                                       std::string_view detail) {
  auto r = conn.execute("INSERT INTO audit_log (action, detail, created_at) VALUES (?, ?, ?)",
                        {action, detail, now_rfc3339()});
  if (!r) return Err(DataError::db(r.error().message));
  return vek::Unit{};
}

std::optional<std::string> note_id_from_audit_detail(std::string_view detail) {
  constexpr std::string_view prefix = "created user event ";
  if (!detail.starts_with(prefix)) return std::nullopt;
  std::string_view rest = detail.substr(prefix.size());
  const std::string_view id = rest.substr(0, rest.find(' '));
  if (id.empty()) return std::nullopt;
  return std::string(id);
}

}  // namespace vek::data::repo

namespace vek::data::views {

vek::Result<vek::Unit, DataError> insert_audit(const SqliteRepository& repo, std::string_view action,
                                               std::string_view detail) {
  auto conn = repo.pool().acquire();
  if (!conn) return Err(DataError::db(conn.error().message));
  return repo::insert_audit_text_on(**conn, action, detail);
}

}  // namespace vek::data::views
