#pragma once
// The accounts table: the insert of a new account with its audit row, the upsert of a
// source that delivers the same accounts again, and the listing. Both writes refresh the
// account's search document afterwards; that refresh never fails them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"
#include "data/stored/audit.h"

namespace vek::data::repo {

// Fails when the id exists. Appends "account_created" with the actor chosen by the
// source ("plaid"/"snaptrade": sync, "upload": import, else user).
RepoResult<vek::Unit> insert_account(const SqliteRepository& repo, sql::Connection& conn,
                                     const core::Account& account);

// A new id inserts; an existing one takes the new institution, type, nickname (absent
// clears it), link, creation time and cash, a present account number, and keeps its
// source, display name, colour and tracking. No audit row.
RepoResult<vek::Unit> upsert_account(const SqliteRepository& repo, sql::Connection& conn,
                                     const core::Account& account);

// Sets the display name and colour (none: NULL) and appends "account_display_updated"
// ("account <id> display_name=<name> color=<key>", "<none>" for either absent), actor
// user, in one transaction; "no account with id <id>" when there is no row.
RepoResult<vek::Unit> update_account_display(const SqliteRepository& repo, const core::AccountId& id,
                                             const std::optional<std::string>& display_name,
                                             const std::optional<std::string>& color);

// The stored tracking text as it is; none without a row.
RepoResult<std::optional<std::string>> account_tracking_text(const SqliteRepository& repo,
                                                             const core::AccountId& id);
RepoResult<bool> account_exists(const SqliteRepository& repo, const core::AccountId& id);
RepoResult<uint64_t> count_account_transactions(const SqliteRepository& repo, const core::AccountId& id);
// Whether any account or transaction is stored: two index probes, so a start can tell a
// portfolio still loading from an empty database before the first snapshot.
RepoResult<bool> holds_portfolio(const SqliteRepository& repo);

// Stores the tracking and appends "account_tracking_changed" ("account <id> tracking <old>
// -> <new>"), actor user, in one transaction; an account that now tracks its ledger has
// its positions follow it, one back on snapshots takes its latest dated positions when it
// has any, in the same transaction.
RepoResult<vek::Unit> set_account_tracking(const SqliteRepository& repo, const core::AccountId& id,
                                           std::string_view old_text, core::Tracking tracking);
// The same on a transaction already open, audited as `actor`.
RepoResult<vek::Unit> set_account_tracking_on(const SqliteRepository& repo, sql::Connection& tx,
                                              const core::AccountId& id, std::string_view old_text,
                                              core::Tracking tracking, stored::AuditActor actor);

// Every account, in the engine's order; the first row that does not decode fails it.
RepoResult<std::vector<core::Account>> list_accounts(const SqliteRepository& repo);

RepoResult<core::Account> account_from_row(const sql::Row& row);

}  // namespace vek::data::repo
