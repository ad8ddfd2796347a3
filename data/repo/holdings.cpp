/*
 * Writes one position at a time and reads the whole table back through the cache. The upsert
 * replaces quantity, cost and date, while source, reported basis and arrival time each follow a
 * rule of their own in the conflict clause. The audit row goes in on the same connection, so a
 * transaction held by the caller covers both.
 */
#include "data/repo/holdings.h"

#include <string>

#include "data/repo/audit.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/stored/money_text.h"

namespace vek::data::repo {

RepoResult<vek::Unit> upsert_holding_on(sql::Connection& conn, const core::Holding& h) {
  std::optional<std::string> reported;
  if (h.basis_reported) reported = stored::money_to_json(*h.basis_reported);
  // NULL when every share has its cost, as rows written before the column read.
  std::optional<std::string> without_basis;
  if (!h.shares_without_basis.is_zero()) without_basis = h.shares_without_basis.to_string();
  // ?6 binds the as_of text a second time, so nine values fill ten columns and a new holding
  // arrives on its report's date. Later reports can only move that back: an arrival of 5 March
  // stays for a report of 9 March and becomes 2 March for one of 2 March. A source of "manual"
  // over a stored "snapshot" leaves "snapshot", and a NULL basis_reported leaves the one already
  // known.
  VEK_TRY(conn.execute(
      "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
      "basis_reported, shares_without_basis, arrived_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?6) "
      "ON CONFLICT(id) DO UPDATE SET account_id = excluded.account_id, security_id = excluded.security_id, "
      "quantity = excluded.quantity, cost_basis = excluded.cost_basis, as_of = excluded.as_of, "
      "source = CASE WHEN excluded.source IN ('snaptrade','plaid','snapshot') THEN excluded.source "
      "ELSE holdings.source END, "
      "basis_reported = COALESCE(excluded.basis_reported, holdings.basis_reported), "
      "shares_without_basis = excluded.shares_without_basis, "
      // The first time it came stays, or an earlier one an older report gives. The texts are
      // all UTC with one offset, so they sort as the times do.
      "arrived_at = MIN(COALESCE(holdings.arrived_at, holdings.as_of), excluded.as_of)",
      {h.id.str(), h.account_id.str(), h.security_id.str(), h.quantity.to_string(),
       stored::money_to_json(h.cost_basis), stored::timestamp_text(h.as_of), h.source, reported,
       without_basis}));
  // Reached only once the holding is written; a failing audit insert is returned as the failure of
  // the whole upsert.
  return stored::insert_audit_on(conn, stored::AuditAction::Kind::Sync, "upserted holding " + h.id.str(),
                                 stored::AuditActor::User);
}

RepoResult<core::Holding> holding_from_row(const sql::Row& row) {
  RowReader r(row);
  core::Holding h;
  h.id = core::HoldingId(r.text("id"));
  h.account_id = core::AccountId(r.text("account_id"));
  h.security_id = core::SecurityId(r.text("security_id"));
  h.quantity = r.decimal("quantity");
  h.cost_basis = r.money("cost_basis");
  h.as_of = r.instant("as_of");
  h.source = r.text("source");
  h.basis_reported = r.optional_money("basis_reported");
  // The counterpart of the upsert, which writes a zero as NULL: both mean that no share lacks its
  // cost.
  h.shares_without_basis = r.optional_decimal("shares_without_basis").value_or(core::Decimal());
  // NULL leaves the arrival time empty; no other date is put in its place.
  if (const auto arrived = r.optional_text("arrived_at"); arrived && r.ok())
    h.arrived_at = r.instant_of(*arrived);
  // One bad row fails the whole list: the text says which, for the person who mends it.
  if (auto status = r.status(); !status)
    return Err(stored::Error::decode_in_row(status.error().fmt(), "holding of account " + h.account_id.str() +
                                                                      ", security " + h.security_id.str()));
  return h;
}

RepoResult<std::vector<core::Holding>> list_holdings(const SqliteRepository& repo) {
  return cached_copy(
      repo, "holdings", CountedTable::Holdings, [&]() -> RepoResult<std::vector<core::Holding>> {
        VEK_TRY(auto rows,
                pooled_query(repo,
                             "SELECT id, account_id, security_id, quantity, cost_basis, as_of, source, "
                             "basis_reported, shares_without_basis, arrived_at FROM holdings"));
        return decode_rows(rows, holding_from_row);
      });
}

}  // namespace vek::data::repo
