/*
 * Folds an older local account into a newly linked one when the account number shows they are the
 * same. The stored accounts are filtered down to possible predecessors, the import matcher picks
 * one, and a single transaction moves its transactions and user events, drops its positions and
 * deletes it. Each early return before that transaction leaves the database as it was. Failures
 * end in a logged warning and do not reach the caller.
 */
#include "data/snaptrade/sync/adopt.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "data/import_commit/match.h"
#include "data/repo/accounts.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::data::snaptrade::sync {
namespace {
namespace adopt_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::sync";

bool has_number(const std::optional<std::string>& number) {
  return number && !core::unicode::trim(*number).empty();
}

// Uploaded accounts qualify without further checks, manual ones only with a non-blank number.
// Other accounts need a SnapTrade link, the same institution, and an id absent from the reported
// ones.
bool is_candidate(const core::Account& a, const core::Account& linked,
                  const std::optional<std::span<const std::string>>& reported_ids) {
  if (a.id == linked.id) return false;
  if (a.source == "upload") return true;
  if (a.source == "manual") return has_number(a.account_number);
  // Without a list of reported ids nothing shows that a linked account has been superseded, so
  // none is considered.
  if (!reported_ids || a.linked_via != core::LinkSource::SnapTrade) return false;
  if (std::find(reported_ids->begin(), reported_ids->end(), a.id.str()) != reported_ids->end()) return false;
  return a.institution == linked.institution;
}

struct Merged {
  int64_t collided = 0;
  int64_t moved = 0;
  int64_t snapshots_dropped = 0;
};

std::string_view kind_of(const core::Account& old) {
  if (old.source == "manual") return "manual";
  if (old.source == "upload") return "imported";
  return "superseded provider";
}

// Must run inside a transaction: VEK_TRY returns at the first error, and stopping between two
// steps would leave the history split across both accounts.
repo::RepoResult<Merged> merge(const SqliteRepository& repo, sql::Connection& conn,
                               const core::Account& linked, const core::Account& old) {
  const std::string& old_id = old.id.str();
  const std::string& new_id = linked.id.str();
  Merged m;
  // The linked account needs its row first, or the update below would match nothing and the moved
  // rows would name an account not yet stored.
  VEK_TRY(repo::upsert_account(repo, conn, linked));
  // COALESCE fills only columns that are null, so a name or color already set on the linked
  // account wins over the old one.
  const sql::Params display{old.display_name, old.color, new_id};
  VEK_TRY(
      conn.execute("UPDATE accounts SET display_name = COALESCE(display_name, ?), color = COALESCE(color, ?) "
                   "WHERE id = ?",
                   display));
  // Before the move: signatures are unique, and the move must not meet one the linked
  // account already holds.
  const sql::Params collide{old_id, new_id, old_id, new_id};
  // Tests the signature each row would have after the move, with the old id at its front replaced
  // by the new one. For old id "ab" and new id "xyz", "ab|1" is cut from its third character and
  // becomes "xyz|1"; if the linked account holds that, the old row is deleted as a duplicate.
  VEK_TRY(m.collided, conn.execute("DELETE FROM transactions WHERE account_id = ? "
                                   "AND source NOT IN ('snaptrade', 'plaid') "
                                   "AND ? || substr(signature, length(?) + 1) IN "
                                   "(SELECT signature FROM transactions WHERE account_id = ?)",
                                   collide));
  const sql::Params move{new_id, new_id, old_id, old_id};
  // The same prefix swap as in the delete above, so the two expressions must change together. Rows
  // from the two provider sources keep their signatures.
  VEK_TRY(m.moved, conn.execute("UPDATE transactions SET account_id = ?, signature = CASE "
                                "WHEN source IN ('snaptrade', 'plaid') THEN signature "
                                "ELSE ? || substr(signature, length(?) + 1) END "
                                "WHERE account_id = ?",
                                move));
  const sql::Params old_only{old_id};
  // Positions are not merged: the old account's holdings and dated snapshots go, and those of the
  // linked account stand.
  VEK_TRY(conn.execute("DELETE FROM holdings WHERE account_id = ?", old_only));
  VEK_TRY(m.snapshots_dropped, conn.execute("DELETE FROM holding_snapshots WHERE account_id = ?", old_only));
  const sql::Params notes{new_id, old_id};
  VEK_TRY(conn.execute("UPDATE user_events SET account_id = ? WHERE account_id = ?", notes));
  VEK_TRY(conn.execute("DELETE FROM snaptrade_account_sync WHERE account_id = ?", old_only));
  // Last of the table changes, once the rows under the old id have been moved or removed.
  VEK_TRY(conn.execute("DELETE FROM accounts WHERE id = ?", old_only));
  std::string detail = "adopted " + std::string(kind_of(old)) + " account " + old_id + " into " + new_id;
  if (m.snapshots_dropped != 0)
    detail +=
        " (" + std::to_string(m.snapshots_dropped) + " dated position rows replaced by the broker feed)";
  // Written on the same connection, so the audit entry belongs to the same transaction as the
  // changes it describes.
  VEK_TRY(stored::insert_audit_on(conn, stored::AuditAction::Kind::Sync, detail, stored::AuditActor::Sync));
  return m;
}

void warn_failure(const core::Account& linked, const std::string& error) {
  log::warn(kLogTarget, "snaptrade: could not adopt a predecessor account",
            {{"account", linked.id.str()}, {"error", error}});
}

}  // namespace adopt_detail
}  // namespace

void adopt_predecessor(const SqliteRepository& repo, const core::Account& linked,
                       const Account& service_account,
                       const std::optional<std::span<const std::string>>& reported_ids) {
  using namespace adopt_detail;  // NOLINT: function scope
  // The number is the evidence for a match, so a missing or blank one ends the attempt.
  if (!has_number(service_account.number)) return;
  const std::string number(core::unicode::trim(*service_account.number));

  auto listed = repo::list_accounts(repo);
  if (!listed) return warn_failure(linked, listed.error().fmt());
  std::vector<core::Account> candidates;
  for (core::Account& a : *listed) {
    // Moves the account out of the list, which is not read again afterwards.
    if (is_candidate(a, linked, reported_ids)) candidates.push_back(std::move(a));
  }
  if (candidates.empty()) return;

  const auto match = import_commit::match_account(number, candidates);
  // A match for any other reason is dropped, because the merge deletes the old account.
  if (!match || (match->reason != "id" && match->reason != "number")) return;
  // The match carries only an id here, so the account is looked up again. The candidates do not
  // change after this, which keeps the iterator valid for the merge and the log line.
  const auto old = std::find_if(candidates.begin(), candidates.end(),
                                [&](const core::Account& a) { return a.id == match->id; });
  if (old == candidates.end()) return;

  auto merged = repo.with_transaction([&](sql::Connection& conn) { return merge(repo, conn, linked, *old); });
  if (!merged) return warn_failure(linked, merged.error().fmt());
  log::info(kLogTarget, "adopted a predecessor account into its newly linked provider account",
            {{"old", old->id.str()},
             {"new", linked.id.str()},
             {"moved", std::to_string(merged->moved)},
             {"collided", std::to_string(merged->collided)},
             {"snapshots_dropped", std::to_string(merged->snapshots_dropped)},
             {"superseded_provider", old->source != "upload" && old->source != "manual" ? "true" : "false"}});
}

}  // namespace vek::data::snaptrade::sync
