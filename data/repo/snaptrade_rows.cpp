#include "data/repo/snaptrade_rows.h"

#include "data/repo/audit.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/row_reader.h"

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
  c.disabled = r.integer("disabled") != 0;
  if (auto at = r.optional_text("last_synced_at"); at && r.ok()) c.last_synced_at = r.instant_of(*at);
  VEK_TRY(r.status());
  return c;
}

RepoResult<SnapTradeAccountSync> account_sync_from_row(const sql::Row& row) {
  RowReader r(row);
  SnapTradeAccountSync s;
  s.account_id = core::AccountId(r.text("account_id"));
  s.transactions_last_successful_sync = r.optional_text("transactions_last_successful_sync");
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

}  // namespace vek::data::repo
