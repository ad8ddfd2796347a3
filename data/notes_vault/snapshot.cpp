/*
 * Loads into memory what a reconcile compares files against: one connection feeds a run of queries
 * whose rows fill the maps and sets of a VaultSnapshot. A query that fails ends the load, so the
 * caller gets a complete snapshot or an error. The tag map built here is the one resolve_tag_id
 * later searches.
 */
#include "data/notes_vault/snapshot.h"

#include "data/repo/tags.h"
#include "data/sql.h"

namespace vek::data::notes_vault {

namespace {

repo::RepoResult<std::set<std::string>> snapshot_ids(sql::Connection& conn, std::string_view sql) {
  VEK_TRY(auto rows, conn.query(sql));
  std::set<std::string> ids;
  for (const sql::Row& row : rows) {
    VEK_TRY(auto id, row.get<std::string>("id"));
    ids.insert(std::move(id));
  }
  return ids;
}

}  // namespace

repo::RepoResult<VaultSnapshot> load_db_snapshot(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  sql::Connection& c = *conn;
  VaultSnapshot snap;
  VEK_TRY(auto notes, repo::list_user_events_on(c));
  for (core::UserEvent& n : notes) {
    // Keyed by the id as text, taken before the note itself is moved into the map.
    std::string id = n.id.str();
    snap.notes.emplace(std::move(id), std::move(n));
  }
  VEK_TRY(auto tags, repo::list_tags_on(c));
  for (const core::Tag& t : tags) snap.tag_names[t.id.str()] = t.name;
  snap.tag_ids = tag_map(tags);
  VEK_TRY(snap.security_ids, snapshot_ids(c, "SELECT id FROM securities"));
  VEK_TRY(snap.account_ids, snapshot_ids(c, "SELECT id FROM accounts"));
  VEK_TRY(snap.agent_notes, repo::agent_note_provenance_on(c));
  snap.today = core::utc_date(core::now_utc());
  return snap;
}

std::optional<core::TagId> resolve_tag_id(const VaultSnapshot& snapshot, std::string_view name) {
  auto id = tag_id_by_name(snapshot.tag_ids, name);
  if (!id) return std::nullopt;
  return core::TagId(*id);
}

}  // namespace vek::data::notes_vault
