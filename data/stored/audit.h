#pragma once
// The audit log: one appended row per change made by the user, the agent, a sync or an
// import. Rows are never updated; ids grow in insertion order. The inserts here run on a
// connection the caller holds (a transaction's, so the row commits with its change); the
// repository's pooled forms are in data/repo/audit.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "data/error.h"
#include "data/sql.h"
#include "data/stored/error.h"

namespace vek::data::stored {

// What kind of change a row records.
struct AuditAction {
  enum class Kind : uint8_t {
    Sync,
    Import,
    Delete,
    Export,
    AccountDisplayUpdated,
    AccountCreated,
    AccountTrackingChanged,
    ImportDecision,
    SnapshotWritten,
    SnapshotDeleted,
    Custom,
  };
  Kind kind = Kind::Sync;
  std::string name;  // Custom only

  AuditAction() = default;
  AuditAction(Kind k) : kind(k) {}  // NOLINT: plain kinds convert implicitly
  static AuditAction custom(std::string name) {
    AuditAction a(Kind::Custom);
    a.name = std::move(name);
    return a;
  }

  // "sync", "account_created", …; Custom is "custom:" and the name, whatever it holds.
  std::string as_str() const;

  friend bool operator==(const AuditAction&, const AuditAction&) = default;
};

// Who caused a change.
enum class AuditActor : uint8_t { User, Sync, Import, Agent };
std::string_view as_str(AuditActor actor);  // "user", "sync", "import", "agent"

struct AuditEntry {
  int64_t id = 0;  // assigned by the table; ignored on insert
  AuditAction action;
  std::string detail;
  core::Instant created_at{};
  AuditActor actor = AuditActor::User;

  friend bool operator==(const AuditEntry&, const AuditEntry&) = default;
};

// created_at is now.
Result<vek::Unit> insert_audit_on(sql::Connection& conn, const AuditAction& action, std::string_view detail,
                                  AuditActor actor);
// created_at is the entry's own instant.
Result<vek::Unit> insert_audit_entry_on(sql::Connection& conn, const AuditEntry& entry);

// The older three-column insert: the action text is stored as given and the actor takes
// the column default 'user'. Written by the one-time repairs and the saved-views and
// chart-workspace stores, which report DataError::Db.
vek::Result<vek::Unit, DataError> insert_audit_text_on(sql::Connection& conn, std::string_view action,
                                                       std::string_view detail);

// The note id of a "created user event <id> ..." detail; none for any other detail.
std::optional<std::string> note_id_from_audit_detail(std::string_view detail);

}  // namespace vek::data::stored
