#include "data/repo/accounts.h"

#include <string>

#include "data/repo/audit.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/search_refresh.h"

namespace vek::data::repo {

namespace {

constexpr std::string_view kInsertSql =
    "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, cash_balance, "
    "cash_currency, source, display_name, color, tracking, account_number) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kUpsertClause =
    " ON CONFLICT(id) DO UPDATE SET institution = excluded.institution, account_type = "
    "excluded.account_type, "
    "nickname = excluded.nickname, linked_via = excluded.linked_via, created_at = excluded.created_at, "
    "cash_balance = excluded.cash_balance, cash_currency = excluded.cash_currency, "
    "account_number = COALESCE(excluded.account_number, accounts.account_number)";

sql::Params account_params(const core::Account& a) {
  return {a.id.str(),
          a.institution,
          a.account_type.key(),
          a.nickname,
          std::string(core::key(a.linked_via)),
          stored::timestamp_text(a.created_at),
          a.cash_balance.to_string(),
          std::string(code(a.cash_currency)),
          a.source,
          a.display_name,
          a.color,
          std::string(core::key(a.tracking)),
          a.account_number};
}

stored::AuditActor actor_for_source(std::string_view source) {
  if (source == "plaid" || source == "snaptrade") return stored::AuditActor::Sync;
  if (source == "upload") return stored::AuditActor::Import;
  return stored::AuditActor::User;
}

}  // namespace

RepoResult<vek::Unit> insert_account(const SqliteRepository& repo, sql::Connection& conn,
                                     const core::Account& account) {
  VEK_TRY(conn.execute(kInsertSql, account_params(account)));
  const std::string detail = "created account " + account.id.str() + " (" + account.source + ", " +
                             std::string(core::key(account.tracking)) + ")";
  VEK_TRY(stored::insert_audit_on(conn, stored::AuditAction::Kind::AccountCreated, detail,
                                  actor_for_source(account.source)));
  refresh_account_document(repo, conn, account);
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_account(const SqliteRepository& repo, sql::Connection& conn,
                                     const core::Account& account) {
  const std::string sql = std::string(kInsertSql) + std::string(kUpsertClause);
  VEK_TRY(conn.execute(sql, account_params(account)));
  refresh_account_document(repo, conn, account);
  return vek::Unit{};
}

RepoResult<vek::Unit> update_account_display(const SqliteRepository& repo, const core::AccountId& id,
                                             const std::optional<std::string>& display_name,
                                             const std::optional<std::string>& color) {
  return repo.with_transaction([&](sql::Connection& tx) -> RepoResult<vek::Unit> {
    VEK_TRY(const int64_t changed, tx.execute("UPDATE accounts SET display_name = ?, color = ? WHERE id = ?",
                                              {display_name, color, id.str()}));
    if (changed == 0)
      return Err(stored::Error(core::CoreError::invalid_input("no account with id " + id.str())));
    const std::string detail = "account " + id.str() + " display_name=" + display_name.value_or("<none>") +
                               " color=" + color.value_or("<none>");
    VEK_TRY(stored::insert_audit_on(tx, stored::AuditAction::Kind::AccountDisplayUpdated, detail,
                                    stored::AuditActor::User));
    return vek::Unit{};
  });
}

RepoResult<std::optional<std::string>> account_tracking_text(const SqliteRepository& repo,
                                                             const core::AccountId& id) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto row, conn->query_row("SELECT tracking FROM accounts WHERE id = ?", {id.str()}));
  if (!row) return std::optional<std::string>();
  VEK_TRY(std::string text, row->get<std::string>("tracking"));
  return std::optional<std::string>(std::move(text));
}

RepoResult<bool> account_exists(const SqliteRepository& repo, const core::AccountId& id) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto row, conn->query_row("SELECT 1 AS present FROM accounts WHERE id = ?", {id.str()}));
  return row.has_value();
}

RepoResult<uint64_t> count_account_transactions(const SqliteRepository& repo, const core::AccountId& id) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto row,
          conn->query_row("SELECT COUNT(*) AS n FROM transactions WHERE account_id = ?", {id.str()}));
  if (!row) return uint64_t{0};
  VEK_TRY(const int64_t n, row->get<int64_t>("n"));
  return static_cast<uint64_t>(n);
}

RepoResult<bool> holds_portfolio(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto row,
          conn->query_row("SELECT EXISTS (SELECT 1 FROM accounts) OR EXISTS (SELECT 1 FROM transactions) "
                          "AS held"));
  if (!row) return false;
  VEK_TRY(const int64_t held, row->get<int64_t>("held"));
  return held != 0;
}

RepoResult<vek::Unit> set_account_tracking_on(const SqliteRepository& repo, sql::Connection& tx,
                                              const core::AccountId& id, std::string_view old_text,
                                              core::Tracking tracking, stored::AuditActor actor) {
  const std::string new_text(core::key(tracking));
  VEK_TRY(tx.execute("UPDATE accounts SET tracking = ? WHERE id = ?", {new_text, id.str()}));
  const std::string detail = "account " + id.str() + " tracking " + std::string(old_text) + " -> " + new_text;
  VEK_TRY(stored::insert_audit_on(tx, stored::AuditAction::Kind::AccountTrackingChanged, detail, actor));
  if (tracking == core::Tracking::Ledger) {
    VEK_TRY(follow_ledger_positions_on(tx, {&id, 1}));
    return vek::Unit{};
  }
  // Back to its dated positions, when it has any (with none, its holdings stay).
  VEK_TRY(auto dated,
          tx.query_row("SELECT COUNT(*) AS n FROM holding_snapshots WHERE account_id = ?", {id.str()}));
  VEK_TRY(const int64_t n, dated->get<int64_t>("n"));
  if (n > 0) VEK_TRY(materialize_snapshot_holdings(repo, tx, id));
  return vek::Unit{};
}

RepoResult<vek::Unit> set_account_tracking(const SqliteRepository& repo, const core::AccountId& id,
                                           std::string_view old_text, core::Tracking tracking) {
  return repo.with_transaction([&](sql::Connection& tx) {
    return set_account_tracking_on(repo, tx, id, old_text, tracking, stored::AuditActor::User);
  });
}

RepoResult<core::Account> account_from_row(const sql::Row& row) {
  RowReader r(row);
  core::Account a;
  a.id = core::AccountId(r.text("id"));
  a.institution = r.text("institution");
  a.account_type = stored::parse_account_type(r.text("account_type"));
  a.nickname = r.optional_text("nickname");
  a.linked_via = core::link_source_from_key(r.text("linked_via"));
  a.created_at = r.instant("created_at");
  a.cash_balance = r.decimal("cash_balance");
  const std::string currency = r.text("cash_currency");
  if (r.ok()) a.cash_currency = stored::parse_stored_currency(currency);
  a.source = r.text("source");
  a.display_name = r.optional_text("display_name");
  a.color = r.optional_text("color");
  a.tracking = core::tracking_from_key(r.text("tracking"));
  a.account_number = r.optional_text("account_number");
  VEK_TRY(r.status());
  return a;
}

RepoResult<std::vector<core::Account>> list_accounts(const SqliteRepository& repo) {
  return cached_copy(repo, "accounts", [&]() -> RepoResult<std::vector<core::Account>> {
    VEK_TRY(auto rows, pooled_query(repo,
                                    "SELECT id, institution, account_type, nickname, linked_via, created_at, "
                                    "cash_balance, cash_currency, source, "
                                    "display_name, color, tracking, account_number FROM accounts"));
    return decode_rows(rows, account_from_row);
  });
}

}  // namespace vek::data::repo
