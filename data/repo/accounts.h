#pragma once
// The accounts table: the insert of a new account with its audit row, the upsert of a
// source that delivers the same accounts again, and the listing. Both writes refresh the
// account's search document afterwards; that refresh never fails them.

#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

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

// Every account, in the engine's order; the first row that does not decode fails it.
RepoResult<std::vector<core::Account>> list_accounts(const SqliteRepository& repo);

RepoResult<core::Account> account_from_row(const sql::Row& row);

}  // namespace vek::data::repo
