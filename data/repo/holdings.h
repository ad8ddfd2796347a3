#pragma once
// The holdings table: the current position of one security in one account, under the
// id "{account_id}-{security_id}". Every writer replaces the position; the source only
// changes to "snaptrade", "plaid" or "snapshot", and a reported basis once known stays.

#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Appends a "sync" audit row ("upserted holding {id}", actor user) on the same connection.
RepoResult<vek::Unit> upsert_holding_on(sql::Connection& conn, const core::Holding& holding);

// Every holding of every account, in the engine's order; the first bad row fails it.
RepoResult<std::vector<core::Holding>> list_holdings(const SqliteRepository& repo);

// Columns by name: id, account_id, security_id, quantity, cost_basis, as_of, source,
// basis_reported. Shared with the agent's read-only access.
RepoResult<core::Holding> holding_from_row(const sql::Row& row);

}  // namespace vek::data::repo
