#include "data/notes_vault/snapshot.h"

#include "data/repo/tags.h"
#include "data/repo/values.h"
#include "data/sql.h"

namespace vek::data::notes_vault {

namespace {

DataError snapshot_error(const core::CoreError& e) { return DataError::db(e.fmt()); }

vek::Result<std::set<std::string>, DataError> snapshot_ids(sql::Connection& conn, std::string_view sql) {
  auto rows = conn.query(sql);
  if (!rows) return Err(snapshot_error(repo::db_error(rows.error())));
  std::set<std::string> ids;
  for (const sql::Row& row : *rows) {
    auto id = row.get<std::string>("id");
    if (!id) return Err(snapshot_error(repo::decode_error(id.error())));
    ids.insert(std::move(*id));
  }
  return ids;
}

}  // namespace

vek::Result<VaultSnapshot, DataError> load_db_snapshot(const SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(snapshot_error(conn.error()));
  sql::Connection& c = **conn;
  VaultSnapshot snap;
  auto notes = repo::list_user_events_on(c);
  if (!notes) return Err(snapshot_error(notes.error()));
  for (core::UserEvent& n : *notes) {
    std::string id = n.id.str();
    snap.notes.emplace(std::move(id), std::move(n));
  }
  auto tags = repo::list_tags_on(c);
  if (!tags) return Err(snapshot_error(tags.error()));
  for (const core::Tag& t : *tags) snap.tag_names[t.id.str()] = t.name;
  snap.tag_ids = vault::tag_map(*tags);
  VEK_TRY(snap.security_ids, snapshot_ids(c, "SELECT id FROM securities"));
  VEK_TRY(snap.account_ids, snapshot_ids(c, "SELECT id FROM accounts"));
  auto agents = repo::agent_note_provenance_on(c);
  if (!agents) return Err(snapshot_error(agents.error()));
  snap.agent_notes = std::move(*agents);
  snap.today = core::utc_date(core::now_utc());
  return snap;
}

std::optional<core::TagId> resolve_tag_id(const VaultSnapshot& snapshot, std::string_view name) {
  auto id = vault::tag_id_by_name(snapshot.tag_ids, name);
  if (!id) return std::nullopt;
  return core::TagId(*id);
}

}  // namespace vek::data::notes_vault
