/*
 * Stores page layouts as rows of saved_views, turning each specification into TOML text on the way
 * in and back into a table on the way out. The functions ending in _on work on a connection the
 * caller supplies, so their change and its audit row share whatever transaction the caller has
 * open. The others acquire a connection from the pool themselves. Starring and deleting through
 * the pool finish the change first and then write the audit row through insert_audit, which
 * acquires again.
 */
#include "data/views/saved_views.h"

#include <chrono>
#include <limits>

#include "data/stored/audit.h"
#include "data/views/audit.h"

namespace vek::data::views {

namespace saved_views_detail {
namespace {

// decode_saved_view looks these columns up by name, so a name dropped here makes every row fail to
// decode.
constexpr std::string_view kColumns = "id, scope, name, spec, starred, created_at, updated_at";

std::string select_all() {
  return "SELECT " + std::string(kColumns) + " FROM saved_views ORDER BY updated_at DESC";
}

// Rounds towards the past, also before 1970: 1.9 s becomes 1 and -0.5 s becomes -1, where a plain
// cast would give 0.
int64_t whole_seconds(core::Instant t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// Checks the range before converting, because the change to nanoseconds multiplies by
// 1,000,000,000 and would overflow. The limit is 9223372036 s either way: that value converts,
// 9223372037 is a database error naming the column.
vek::Result<core::Instant, DataError> instant_of(std::string_view column, int64_t seconds) {
  // Instants are nanoseconds in 64 bits.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
  if (seconds > kLimit || seconds < -kLimit)
    return Err(
        DataError::db("saved_views." + std::string(column) + " out of range: " + std::to_string(seconds)));
  return core::Instant(std::chrono::seconds(seconds));
}

}  // namespace
}  // namespace saved_views_detail

vek::Result<std::vector<SavedView>, DataError> list_saved_views(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.pool().acquire());
  VEK_TRY(auto rows, conn->query(saved_views_detail::select_all()));
  std::vector<SavedView> out;
  out.reserve(rows.size());
  for (const sql::Row& row : rows) {
    VEK_TRY(auto view, decode_saved_view(row));
    out.push_back(std::move(view));
  }
  return out;
}

vek::Result<SavedView, DataError> decode_saved_view(const sql::Row& row) {
  using saved_views_detail::instant_of;
  SavedView view;
  VEK_TRY(auto spec_text, row.get<std::string>("spec"));
  VEK_TRY(view.id, row.get<std::string>("id"));
  VEK_TRY(view.scope, row.get<std::string>("scope"));
  VEK_TRY(view.name, row.get<std::string>("name"));
  auto spec = core::config::parse_toml(spec_text);
  if (!spec) return Err(DataError::serialization("failed to parse TOML spec: " + spec.error().message));
  view.spec = std::move(*spec);
  VEK_TRY(const int64_t starred, row.get<int64_t>("starred"));
  // Any non-zero value counts as starred, though the writes here store only 0 or 1.
  view.starred = starred != 0;
  VEK_TRY(const int64_t created, row.get<int64_t>("created_at"));
  VEK_TRY(const int64_t updated, row.get<int64_t>("updated_at"));
  VEK_TRY(view.created_at, instant_of("created_at", created));
  VEK_TRY(view.updated_at, instant_of("updated_at", updated));
  return view;
}

vek::Result<vek::Unit, DataError> upsert_saved_view_on(sql::Connection& conn, const SavedView& view) {
  using saved_views_detail::whole_seconds;
  // The specification is serialized before any SQL runs, so one that cannot be written as TOML
  // leaves the table untouched.
  auto spec = core::config::write_pretty(view.spec);
  if (!spec) return Err(DataError::serialization("failed to serialize TOML spec: " + spec.error().message));
  const int64_t created = whole_seconds(view.created_at);
  const int64_t updated = whole_seconds(view.updated_at);
  // Has to run before the write: afterwards the row exists either way, and the audit action could
  // no longer tell a creation from an update.
  VEK_TRY(auto found, conn.query_row("SELECT 1 FROM saved_views WHERE id = ?", {view.id}));
  const bool existed = found.has_value();
  VEK_TRY(conn.execute(
      "INSERT OR REPLACE INTO saved_views (id, scope, name, spec, starred, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {view.id, view.scope, view.name, *spec, view.starred ? 1 : 0, created, updated}));
  const std::string detail = "saved view '" + view.name + "' (scope=" + view.scope + ", id=" + view.id + ")";
  return stored::insert_audit_text_on(conn, existed ? "saved_views.updated" : "saved_views.created", detail);
}

vek::Result<vek::Unit, DataError> upsert_saved_view(const SqliteRepository& repo, const SavedView& view) {
  VEK_TRY(auto conn, repo.pool().acquire());
  return upsert_saved_view_on(*conn, view);
}

namespace saved_views_detail {
namespace {

// Clears the scope's star before setting the new one; in the reverse order the first statement's
// condition would match the new star too and wipe it. With A starred and B requested, A goes to 0,
// then B to 1. Both statements name the scope, so an id belonging to another scope changes nothing
// there. Between the two the scope has no star, so callers run this inside a transaction.
vek::Result<vek::Unit, DataError> move_star(sql::Connection& conn, std::string_view scope,
                                            std::string_view id) {
  VEK_TRY(conn.execute("UPDATE saved_views SET starred = 0 WHERE scope = ? AND starred = 1", {scope}));
  VEK_TRY(conn.execute("UPDATE saved_views SET starred = 1 WHERE id = ? AND scope = ?", {id, scope}));
  return vek::Unit{};
}

std::string star_detail(std::string_view scope, std::string_view id) {
  return "starred saved view " + std::string(id) + " (scope=" + std::string(scope) + ")";
}

}  // namespace
}  // namespace saved_views_detail

vek::Result<vek::Unit, DataError> star_saved_view_on(sql::Connection& conn, std::string_view scope,
                                                     std::string_view id) {
  VEK_TRY(saved_views_detail::move_star(conn, scope, id));
  return stored::insert_audit_text_on(conn, "saved_views.starred",
                                      saved_views_detail::star_detail(scope, id));
}

vek::Result<vek::Unit, DataError> star_saved_view(const SqliteRepository& repo, std::string_view scope,
                                                  std::string_view id) {
  {
    VEK_TRY(auto conn, repo.pool().acquire());
    // Makes both updates of move_star take effect together, so no other connection reads the scope
    // while it has no star.
    VEK_TRY(auto tx, conn->begin());
    VEK_TRY(saved_views_detail::move_star(*tx, scope, id));
    VEK_TRY(tx.commit());
  }
  // The block above has ended, so its connection is released before insert_audit acquires one, and
  // a call never holds two at once. The star is already committed here: an error from the audit
  // insert is returned, but the star stays moved.
  return insert_audit(repo, "saved_views.starred", saved_views_detail::star_detail(scope, id));
}

vek::Result<vek::Unit, DataError> delete_saved_view(const SqliteRepository& repo, std::string_view id) {
  {
    VEK_TRY(auto conn, repo.pool().acquire());
    VEK_TRY(conn->execute("DELETE FROM saved_views WHERE id = ?", {id}));
  }
  return insert_audit(repo, "saved_views.deleted", "deleted saved view " + std::string(id));
}

}  // namespace vek::data::views
