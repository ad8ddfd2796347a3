/*
 * Maps the three brokerage tables to their structs and back. Reads run a query and hand each row
 * to a decoder that checks its reader once, at the end. The writes are upserts that differ in what
 * a conflict may change: the user keeps its registration time, a connection keeps its user and its
 * last known sync time, and an account's sync state is replaced. Connections can also be pruned
 * against a list of ids. The account sync write takes the caller's connection, the others go
 * through the repository.
 */
#include "data/repo/snaptrade_rows.h"

#include "data/repo/audit.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/row_reader.h"
#include "data/stored/values.h"

namespace vek::data::repo {

namespace {

RepoResult<SnapTradeUser> user_from_row(const sql::Row& row) {
  RowReader r(row);
  SnapTradeUser u;
  u.user_id = r.text("user_id");
  u.user_secret_ref = r.text("user_secret_ref");
  u.registered_at = r.instant("registered_at");
  VEK_TRY(r.status());
  return u;
}

RepoResult<SnapTradeConnection> connection_from_row(const sql::Row& row) {
  RowReader r(row);
  SnapTradeConnection c;
  c.authorization_id = r.text("authorization_id");
  c.user_id = r.text("user_id");
  c.brokerage = r.optional_text("brokerage");
  // The column is an integer; any value but 0 reads as disabled.
  c.disabled = r.integer("disabled") != 0;
  // NULL leaves the time absent. A text is converted only when the earlier columns were read, and
  // the conversion goes through the reader, ahead of the status check below.
  if (auto at = r.optional_text("last_synced_at"); at && r.ok()) c.last_synced_at = r.instant_of(*at);
  VEK_TRY(r.status());
  return c;
}

RepoResult<SnapTradeAccountSync> account_sync_from_row(const sql::Row& row) {
  RowReader r(row);
  SnapTradeAccountSync s;
  s.account_id = core::AccountId(r.text("account_id"));
  s.transactions_last_successful_sync = r.optional_text("transactions_last_successful_sync");
  // Three states come out of this column: NULL leaves the flag empty, 0 gives false and any other
  // number true. Folding NULL into false would lose the difference between unknown and unfinished.
  if (auto done = r.optional_integer("transactions_initial_sync_completed"))
    s.transactions_initial_sync_completed = *done != 0;
  s.transactions_first_transaction_date = r.optional_text("transactions_first_transaction_date");
  VEK_TRY(r.status());
  return s;
}

}  // namespace

RepoResult<std::optional<SnapTradeUser>> get_snaptrade_user(const SqliteRepository& repo) {
  VEK_TRY(auto rows,
          pooled_query(repo, "SELECT user_id, user_secret_ref, registered_at FROM snaptrade_users LIMIT 1"));
  if (rows.empty()) return std::optional<SnapTradeUser>();
  VEK_TRY(auto user, user_from_row(rows.front()));
  return std::optional<SnapTradeUser>(std::move(user));
}

RepoResult<vek::Unit> upsert_snaptrade_user(const SqliteRepository& repo, const SnapTradeUser& user) {
  // A failed insert returns here, so no audit row is written for a user that was not stored. On a
  // conflict registered_at is not updated, and the time of the first registration stays whatever
  // the caller passes.
  VEK_TRY(
      pooled_execute(repo,
                     "INSERT INTO snaptrade_users (user_id, user_secret_ref, registered_at) VALUES (?, ?, ?) "
                     "ON CONFLICT(user_id) DO UPDATE SET user_secret_ref = excluded.user_secret_ref",
                     {user.user_id, user.user_secret_ref, stored::timestamp_text(user.registered_at)}));
  return record_audit(repo, stored::AuditAction::custom("snaptrade_register"),
                      "registered snaptrade user " + user.user_id, stored::AuditActor::User);
}

RepoResult<std::vector<SnapTradeConnection>> list_snaptrade_connections(const SqliteRepository& repo) {
  VEK_TRY(auto rows, pooled_query(repo,
                                  "SELECT authorization_id, user_id, brokerage, disabled, last_synced_at "
                                  "FROM snaptrade_connections"));
  // Decoding is done row by row with the decoder above, which gives either a whole record or an
  // error, never a half-filled connection.
  return decode_rows(rows, connection_from_row);
}

RepoResult<std::vector<SnapTradeAccountSync>> list_snaptrade_account_sync(const SqliteRepository& repo) {
  VEK_TRY(auto rows,
          pooled_query(
              repo,
              "SELECT account_id, transactions_last_successful_sync, transactions_initial_sync_completed, "
              "transactions_first_transaction_date FROM snaptrade_account_sync"));
  return decode_rows(rows, account_sync_from_row);
}

RepoResult<vek::Unit> upsert_snaptrade_connection(const SqliteRepository& repo,
                                                  const SnapTradeConnection& row) {
  // An absent time is bound as NULL, and the COALESCE in the statement relies on that. With 10:00
  // stored, a row without a time leaves 10:00, and one with 11:00 replaces it.
  std::optional<std::string> synced;
  if (row.last_synced_at) synced = stored::timestamp_text(*row.last_synced_at);
  // The user id is used for a new row alone: it is not in the update list, so a known
  // authorization is not moved to another user.
  VEK_TRY(pooled_execute(
      repo,
      "INSERT INTO snaptrade_connections (authorization_id, user_id, brokerage, disabled, last_synced_at) "
      "VALUES (?, ?, ?, ?, ?) ON CONFLICT(authorization_id) DO UPDATE SET brokerage = excluded.brokerage, "
      "disabled = excluded.disabled, "
      "last_synced_at = COALESCE(excluded.last_synced_at, snaptrade_connections.last_synced_at)",
      {row.authorization_id, row.user_id, row.brokerage, row.disabled, synced}));
  return vek::Unit{};
}

RepoResult<int64_t> prune_snaptrade_connections(const SqliteRepository& repo,
                                                std::span<const std::string> kept_ids) {
  // This check has to come first: SQLite accepts an empty list, and NOT IN () is true for every
  // row, so the statement would clear the table.
  if (kept_ids.empty()) return int64_t{0};
  std::string sql = "DELETE FROM snaptrade_connections WHERE authorization_id NOT IN (";
  sql::Params params;
  params.reserve(kept_ids.size());
  // Builds one placeholder per id and binds the ids as values. The comma depends on params still
  // being empty at the first id, so the text must be extended before the id is added: three ids
  // give (?,?,?).
  for (const std::string& id : kept_ids) {
    sql += params.empty() ? "?" : ",?";
    params.emplace_back(id);
  }
  sql += ")";
  return pooled_execute(repo, sql, params);
}

RepoResult<vek::Unit> upsert_snaptrade_account_sync_on(sql::Connection& conn, const SnapTradeAccountSync& row,
                                                       core::Instant updated_at) {
  // Unlike the connection upsert, nothing here falls back to the stored value: an absent field is
  // bound as NULL and clears what was known. A caller that wants to keep a date has to pass it
  // again.
  VEK_TRY(conn.execute(
      "INSERT INTO snaptrade_account_sync (account_id, transactions_last_successful_sync, "
      "transactions_initial_sync_completed, transactions_first_transaction_date, updated_at) "
      "VALUES (?, ?, ?, ?, ?) ON CONFLICT(account_id) DO UPDATE SET "
      "transactions_last_successful_sync = excluded.transactions_last_successful_sync, "
      "transactions_initial_sync_completed = excluded.transactions_initial_sync_completed, "
      "transactions_first_transaction_date = excluded.transactions_first_transaction_date, "
      "updated_at = excluded.updated_at",
      {row.account_id.str(), row.transactions_last_successful_sync, row.transactions_initial_sync_completed,
       row.transactions_first_transaction_date, stored::timestamp_text(updated_at)}));
  return vek::Unit{};
}

}  // namespace vek::data::repo
