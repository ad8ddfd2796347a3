#pragma once
// The securities table. The upsert merges what each writer delivers with what is
// stored: a new "stock" never replaces another stored type, an absent region never
// clears one, chart-only becomes held and never goes back, the origin and the pin stay.
// Every successful write refreshes the security's symbol document.

#include <optional>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Refuses an empty id: nothing is stored under one (a security, a tag membership).
RepoResult<vek::Unit> require_security_id(const core::SecurityId& id);

RepoResult<vek::Unit> upsert_security_on(const SqliteRepository& repo, sql::Connection& conn,
                                         const core::Security& security);
// The same on a pooled connection.
RepoResult<vek::Unit> upsert_security(const SqliteRepository& repo, const core::Security& security);

// A chart-only row for a security that has none: ticker and name the symbol (the id when it
// is empty), a stock in dollars from Yahoo. A stored row is left as it is, since the upsert
// would put the symbol over its name and clear its CUSIP; a failed read writes the row.
RepoResult<vek::Unit> add_chart_only_security(const SqliteRepository& repo, const core::SecurityId& id,
                                              std::string_view symbol);

// Absent when no row has the id.
RepoResult<std::optional<core::Security>> get_security(const SqliteRepository& repo,
                                                       const core::SecurityId& id);
// Held and chart-only alike, in the engine's order.
RepoResult<std::vector<core::Security>> list_securities(const SqliteRepository& repo);

// Never fails on a stored value: unknown type, currency and kind texts fall back.
RepoResult<core::Security> security_from_row(const sql::Row& row);

}  // namespace vek::data::repo
