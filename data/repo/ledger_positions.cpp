/*
 * Brings stored holdings in line with what an account's transactions derive. follow_account does
 * the work for one account: it groups the transactions by security, picks which securities follow,
 * derives each position and compares it with the stored row before it writes, drops or leaves it.
 * A Scope carries what it needs to know about the write and which mode it runs in. Three entry
 * points feed it: a follow on the caller's own connection, one after changes made by another
 * program, and a mend that runs account by account until its marker is set.
 */
#include "data/repo/ledger_positions.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "core/checked_math.h"
#include "core/lots.h"
#include "data/repo/holdings.h"
#include "data/repo/log_target.h"
#include "data/repo/row_reader.h"
#include "data/repo/settings.h"
#include "data/repo/transactions.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {
namespace ledger_positions_detail {

using core::Decimal;

// Rows with one of these sources were written from a brokerage feed. follow_account leaves them as
// they are, even in an account that is itself not linked to one.
bool provider_source(const std::string& source) { return source == "snaptrade" || source == "plaid"; }

// Puts the transactions in order before the currency is picked from them. May give none, and
// follow_account then falls back on the stored row's currency.
std::optional<core::Currency> cost_currency(std::span<const core::Transaction> transactions) {
  return core::lots::cost_currency(core::lots::transaction_order(transactions));
}

struct AccountRow {
  core::Tracking tracking = core::Tracking::Ledger;
  core::LinkSource linked_via = core::LinkSource::Manual;
};

// An id with no row gives none, not an error, so follow_account can pass over an account that is
// not there.
RepoResult<std::optional<AccountRow>> account_row(sql::Connection& conn, const core::AccountId& id) {
  VEK_TRY(auto row, conn.query_row("SELECT tracking, linked_via FROM accounts WHERE id = ?", {id.str()}));
  if (!row) return std::optional<AccountRow>{};
  VEK_TRY(const std::string tracking, row->get<std::string>("tracking"));
  VEK_TRY(const std::string linked, row->get<std::string>("linked_via"));
  return std::optional<AccountRow>{
      AccountRow{core::tracking_from_key(tracking), core::link_source_from_key(linked)}};
}

// Read once for a Scope, so the loop over securities tests for cash by a set lookup and not by a
// query each time.
RepoResult<std::set<std::string>> cash_security_ids(sql::Connection& conn) {
  VEK_TRY(auto rows, conn.query("SELECT id FROM securities WHERE security_type = ?",
                                {std::string(core::key(core::SecurityType::Cash))}));
  std::set<std::string> out;
  for (const sql::Row& r : rows) {
    VEK_TRY(std::string id, r.get<std::string>("id"));
    out.insert(std::move(id));
  }
  return out;
}

// The delete and its audit row go through the same connection, so inside the caller's transaction
// a holding never goes without its trace.
RepoResult<vek::Unit> drop_holding(sql::Connection& conn, const core::Holding& h, std::string_view why) {
  VEK_TRY(conn.execute("DELETE FROM holdings WHERE id = ?", {h.id.str()}));
  return stored::insert_audit_on(conn, stored::AuditAction::Kind::Sync,
                                 "removed holding " + h.id.str() + ": " + std::string(why),
                                 stored::AuditActor::User);
}

// `removed` only views the caller's list, which has to outlive the Scope; the sets hold copies of
// their own.
struct Scope {
  std::set<std::string> cash;      // security ids
  std::set<std::string> reported;  // holding ids
  std::set<std::string> written;   // holding ids
  std::span<const core::SecurityId> removed;
  core::Instant now;
  // Only mends what differs: a row that holds its position keeps its writer and date, and a
  // row the ledger did not write keeps its shares when the ledger gives others.
  bool mend_only = false;
  bool count_only = false;  // counts what it would change and writes nothing
};

// The account's holding rows it wrote or removed.
RepoResult<LedgerFollow> follow_account(sql::Connection& conn, const core::AccountId& account,
                                        const Scope& scope) {
  VEK_TRY(const auto row, account_row(conn, account));
  if (!row || row->tracking != core::Tracking::Ledger) return LedgerFollow{};
  if (row->linked_via == core::LinkSource::SnapTrade || row->linked_via == core::LinkSource::Plaid)
    return LedgerFollow{};
  LedgerFollow out;
  // `corrected` is the part of `changed` that the write does not explain. Example: three positions
  // change, one is in `removed` and one in `written`: changed is 3 and corrected is 1. Snapshot
  // rows dropped further down add to `changed` alone, without passing here.
  const auto count = [&](const core::SecurityId& security) {
    ++out.changed;
    const bool removed =
        std::find(scope.removed.begin(), scope.removed.end(), security) != scope.removed.end();
    if (!removed && !scope.written.count(core::holding_id(account, security).str())) ++out.corrected;
  };

  VEK_TRY(const auto transactions, list_transactions_for_account(conn, account));
  VEK_TRY(auto held_rows,
          conn.query("SELECT id, account_id, security_id, quantity, cost_basis, as_of, source, "
                     "basis_reported, shares_without_basis, arrived_at FROM holdings WHERE account_id = ?",
                     {account.str()}));
  VEK_TRY(const auto holdings, decode_rows(held_rows, holding_from_row));

  std::map<std::string, std::vector<core::Transaction>> by_security;
  for (const core::Transaction& t : transactions) by_security[t.security_id.str()].push_back(t);
  // Points into `holdings`, which must stay alive and unmodified until the last loop is done.
  std::map<std::string, const core::Holding*> held;
  for (const core::Holding& h : holdings) held[h.security_id.str()] = &h;

  // Filled in three steps: securities with a transaction that moves shares, rows the ledger wrote
  // before, and the securities in `removed`. The last two bring in positions that may have no
  // transaction left, so that their rows can be closed. Being a set, it handles a security once
  // even when more than one step names it.
  std::set<std::string> followed;
  for (const auto& [security, rows] : by_security)
    if (std::any_of(rows.begin(), rows.end(), core::lots::moves_shares)) followed.insert(security);
  for (const core::Holding& h : holdings) {
    if (h.source == "ledger") followed.insert(h.security_id.str());
    // Dated positions are no longer this account's positions once it tracks its ledger.
    if (h.source == "snapshot" && !followed.count(h.security_id.str()) && !scope.mend_only) {
      VEK_TRY(drop_holding(conn, h, "the account tracks its ledger"));
      ++out.changed;
    }
  }
  for (const core::SecurityId& s : scope.removed) followed.insert(s.str());

  for (const std::string& security : followed) {
    if (scope.cash.count(security)) continue;
    auto existing = held.find(security);
    const core::Holding* stored = existing == held.end() ? nullptr : existing->second;
    if (stored && (provider_source(stored->source) || scope.reported.count(stored->id.str()))) continue;

    // Lets `own` be a reference in both cases: a followed security with no transactions left is
    // derived from this empty list.
    static const std::vector<core::Transaction> kNone;
    auto rows = by_security.find(security);
    const std::vector<core::Transaction>& own = rows == by_security.end() ? kNone : rows->second;
    const core::lots::LedgerPosition position = core::lots::ledger_position(own);
    if (!position.complete) {
      log::info(kLogTarget, "position left as stored: its ledger sells shares it never held",
                {{"account", account.str()}, {"security", security}});
      continue;
    }
    // Example: a statement's row holds 50 shares and the ledger gives 30. A mend leaves the 50; an
    // ordinary follow goes on and stores 30 as the ledger's row.
    if (scope.mend_only && stored && stored->source != "ledger" && stored->quantity != position.quantity) {
      log::info(kLogTarget, "position left as stored: its writer holds other shares than the ledger gives",
                {{"account", account.str()}, {"security", security}, {"source", stored->source}});
      continue;
    }
    // A position of zero or fewer shares is stored as no row at all, so a closed one with nothing
    // stored needs no write and is not counted.
    if (!position.quantity.is_positive()) {
      if (stored) {
        if (!scope.count_only) {
          VEK_TRY(drop_holding(conn, *stored, "closed in the ledger"));
        }
        // Counted in a count_only pass too, since the mend decides by that number whether to open
        // a transaction.
        count(stored->security_id);
      }
      continue;
    }

    core::Holding h;
    // The id comes from the account and the security alone, the same derivation `count` uses to
    // look a position up in `written`.
    h.id = core::holding_id(account, core::SecurityId(security));
    h.account_id = account;
    h.security_id = core::SecurityId(security);
    h.quantity = position.quantity;
    const core::Currency currency =
        cost_currency(own).value_or(stored ? stored->cost_basis.currency : core::Currency::USD);
    h.cost_basis = core::Money{position.cost_basis, currency};
    h.shares_without_basis = position.shares_without_basis;
    h.as_of = scope.now;
    h.source = "ledger";
    // The date and the source are left out of the comparison: as_of is the time of this run, so
    // comparing it would make every position look changed.
    const bool same = stored && stored->quantity == h.quantity && stored->cost_basis.currency == currency &&
                      stored->cost_basis.amount == h.cost_basis.amount &&
                      stored->shares_without_basis == h.shares_without_basis;
    // In an ordinary follow, an equal position under another source goes on to be written and
    // becomes the ledger's, but is not counted. In a mend it stays with its writer.
    if (same && (stored->source == "ledger" || scope.mend_only)) continue;
    if (!scope.count_only) {
      VEK_TRY(upsert_holding_on(conn, h));
      // The upsert keeps a row's writer; this row is the ledger's from now on.
      VEK_TRY(conn.execute("UPDATE holdings SET source = 'ledger' WHERE id = ?", {h.id.str()}));
    }
    // A row only taken over by the ledger holds the same position: no change to count.
    if (!same) count(h.security_id);
  }
  return out;
}

}  // namespace ledger_positions_detail
}  // namespace

// Opens no transaction of its own: the caller's must cover both the transactions it changed and
// this call, or the two could be stored apart. The first error ends the loop and is returned,
// leaving the rollback to the caller.
RepoResult<LedgerFollow> follow_ledger_positions_on(sql::Connection& conn,
                                                    std::span<const core::AccountId> accounts,
                                                    std::span<const core::SecurityId> removed,
                                                    std::span<const core::HoldingId> reported,
                                                    std::span<const core::HoldingId> written) {
  namespace d = ledger_positions_detail;
  if (accounts.empty()) return LedgerFollow{};
  d::Scope scope;
  VEK_TRY(scope.cash, d::cash_security_ids(conn));
  for (const core::HoldingId& id : reported) scope.reported.insert(id.str());
  for (const core::HoldingId& id : written) scope.written.insert(id.str());
  scope.removed = removed;
  // Taken once, so the rows written for all accounts of one follow carry the same as_of.
  scope.now = core::now_utc();
  std::set<std::string> done;
  LedgerFollow out;
  for (const core::AccountId& account : accounts) {
    // An account listed twice is followed once.
    if (!done.insert(account.str()).second) continue;
    VEK_TRY(const LedgerFollow n, d::follow_account(conn, account, scope));
    out.changed += n.changed;
    out.corrected += n.corrected;
  }
  return out;
}

namespace {
// A missing counter row reads as 0, while a failed query is passed on as an error.
RepoResult<int64_t> ledger_change_count_on(sql::Connection& conn) {
  VEK_TRY(const auto row, conn.query_row("SELECT count FROM ledger_changes WHERE id = 1"));
  if (!row) return int64_t{0};
  VEK_TRY(const int64_t count, row->get<int64_t>("count"));
  return count;
}
}  // namespace

RepoResult<int64_t> ledger_change_count(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  return ledger_change_count_on(*conn);
}

// The count is read a second time inside the transaction, because another writer may have moved it
// since the first look; that second reading is the one returned. Example: with `since` at 40 and
// the count now 42, the accounts of rows counted at 40 or above are followed, and 42 is returned.
RepoResult<OutsideLedgerFollow> follow_ledger_changed_elsewhere(const SqliteRepository& repo, int64_t since) {
  // Looked at first without the write lock: most commits leave the transactions alone.
  VEK_TRY(const int64_t now, ledger_change_count(repo));
  if (now == since) return OutsideLedgerFollow{now, {}};
  return repo.with_transaction([&](sql::Connection& tx) -> RepoResult<OutsideLedgerFollow> {
    OutsideLedgerFollow out;
    VEK_TRY(out.changes, ledger_change_count_on(tx));
    if (out.changes == since) return out;
    // A row's count may be the one before its own change moved it: one more account followed
    // costs nothing, one missed would keep its holdings off its ledger.
    VEK_TRY(const auto rows,
            tx.query("SELECT c.id AS id, t.account_id AS account_id FROM ledger_row_changes c "
                     "LEFT JOIN transactions t ON t.id = c.id WHERE c.count >= ?",
                     {since}));
    std::set<std::string> ids;
    // The left join gives no account for a row whose transaction was deleted. Nothing then tells
    // which account lost it, so one such row widens the follow to every account.
    bool gone = false;
    for (const sql::Row& r : rows) {
      VEK_TRY(const auto account, r.get<std::optional<std::string>>("account_id"));
      if (account)
        ids.insert(*account);
      else
        gone = true;
    }
    if (gone) {
      VEK_TRY(const auto all, tx.query("SELECT id FROM accounts ORDER BY id"));
      for (const sql::Row& r : all) {
        VEK_TRY(std::string id, r.get<std::string>("id"));
        ids.insert(std::move(id));
      }
    }
    std::vector<core::AccountId> accounts(ids.begin(), ids.end());
    // Neither `removed` nor `written` is passed. Positions that lost all their transactions are
    // still found through their rows with source "ledger", and any position counted through
    // `count` is also counted as corrected.
    VEK_TRY(out.followed, follow_ledger_positions_on(tx, accounts));
    return out;
  });
}

// Gives none when the marker is already there, and otherwise the totals, which may be zero.
RepoResult<std::optional<LedgerFollow>> mend_ledger_positions_once(const SqliteRepository& repo) {
  namespace d = ledger_positions_detail;
  std::vector<core::AccountId> accounts;
  {
    VEK_TRY(auto conn, repo.connection());
    VEK_TRY(const auto marker, get_setting_on(*conn, kLedgerMendMarker));
    if (marker) return std::optional<LedgerFollow>{};
    VEK_TRY(const auto rows, conn->query("SELECT id FROM accounts ORDER BY id"));
    for (const sql::Row& r : rows) {
      VEK_TRY(std::string id, r.get<std::string>("id"));
      accounts.emplace_back(std::move(id));
    }
  }
  // Builds a new Scope at each call, so the writing pass reads the cash securities and the
  // account's rows again inside its transaction and does not rely on what the counting pass saw.
  const auto follow = [&](sql::Connection& conn, const core::AccountId& account,
                          bool count_only) -> RepoResult<LedgerFollow> {
    d::Scope scope;
    VEK_TRY(scope.cash, d::cash_security_ids(conn));
    scope.now = core::now_utc();
    scope.mend_only = true;
    scope.count_only = count_only;
    return d::follow_account(conn, account, scope);
  };
  // An account at a time, read first without the write lock: most have nothing to mend, and
  // no other writer waits on the whole portfolio. One done again after a stop finds nothing.
  LedgerFollow out;
  for (const core::AccountId& account : accounts) {
    {
      VEK_TRY(auto conn, repo.connection());
      // This pass only decides whether the account needs a transaction; the totals come from the
      // writing pass, as the rows may have changed between the two.
      VEK_TRY(const LedgerFollow seen, follow(*conn, account, true));
      if (seen.changed == 0) continue;
    }
    VEK_TRY(const LedgerFollow n,
            repo.with_transaction([&](sql::Connection& tx) { return follow(tx, account, false); }));
    out.changed += n.changed;
    out.corrected += n.corrected;
  }
  VEK_TRY(auto conn, repo.connection());
  // Set last: an error or a stop before this point leaves no marker, and the next start goes
  // through all accounts again.
  VEK_TRY(set_setting_on(*conn, kLedgerMendMarker, "mended " + std::to_string(out.corrected) + " holdings"));
  return std::optional<LedgerFollow>{out};
}

}  // namespace vek::data::repo
