/*
 * Appends rows to audit_log and reads a note id back out of a detail text. Two of the three
 * inserts share one helper, which turns the action and actor into their stored texts; they differ
 * only in where created_at comes from. The third sends its own statement and takes the action as
 * ready-made text.
 */
#include "data/stored/audit.h"

#include <array>

#include "data/stored/values.h"

namespace vek::data::stored {

namespace {

constexpr std::string_view kInsertSql =
    "INSERT INTO audit_log (action, detail, created_at, actor) VALUES (?, ?, ?, ?)";

Result<vek::Unit> insert(sql::Connection& conn, const AuditAction& action, std::string_view detail,
                         const std::string& created_at, AuditActor actor) {
  // Every write appends one: kept prepared.
  VEK_TRY(sql::Statement * st, conn.cached(kInsertSql));
  VEK_TRY(st->execute({action.as_str(), detail, created_at, as_str(actor)}));
  return vek::Unit{};
}

}  // namespace

std::string AuditAction::as_str() const {
  // Indexed by the numeric value of Kind, so the order must follow the enum: Kind::Import is 1 and
  // gives "import". Custom is 10, one past the last entry, and has to return before the lookup. A
  // new plain kind needs its text at the same position.
  static constexpr std::array<std::string_view, 10> kTexts = {"sync",
                                                              "import",
                                                              "delete",
                                                              "export",
                                                              "account_display_updated",
                                                              "account_created",
                                                              "account_tracking_changed",
                                                              "import_decision",
                                                              "snapshot_written",
                                                              "snapshot_deleted"};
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
  // Reached only by a value outside the enumerators. With no default label above, a compiler that
  // checks switches can point out an enumerator that has no case.
  return "user";
}

Result<vek::Unit> insert_audit_on(sql::Connection& conn, const AuditAction& action, std::string_view detail,
                                  AuditActor actor) {
  return insert(conn, action, detail, now_rfc3339(), actor);
}

Result<vek::Unit> insert_audit_entry_on(sql::Connection& conn, const AuditEntry& entry) {
  return insert(conn, entry.action, entry.detail, timestamp_text(entry.created_at), entry.actor);
}

vek::Result<vek::Unit, DataError> insert_audit_text_on(sql::Connection& conn, std::string_view action,
                                                       std::string_view detail) {
  VEK_TRY(conn.execute("INSERT INTO audit_log (action, detail, created_at) VALUES (?, ?, ?)",
                       {action, detail, now_rfc3339()}));
  return vek::Unit{};
}

std::optional<std::string> note_id_from_audit_detail(std::string_view detail) {
  constexpr std::string_view prefix = "created user event ";
  if (!detail.starts_with(prefix)) return std::nullopt;
  std::string_view rest = detail.substr(prefix.size());
  // For "created user event 42 on Monday" the rest is "42 on Monday" and the id "42". Without a
  // space find gives npos, and substr then takes the whole rest. A detail that ends at the prefix,
  // or has a second space there, leaves an empty id and counts as none.
  const std::string_view id = rest.substr(0, rest.find(' '));
  if (id.empty()) return std::nullopt;
  return std::string(id);
}

}  // namespace vek::data::stored
