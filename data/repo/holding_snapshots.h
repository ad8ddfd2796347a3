#pragma once
// Dated positions of snapshot-tracked accounts (holding_snapshots): the batch write with
// the value-only pseudo-security and its price bars and quote, the rebuild of an
// account's holdings from its latest dated positions, and the listing.
//
// A position without a price series is recorded through the account's value-only
// pseudo-security, an id ending in ":VALUE", whose dated rows carry an explicit value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// One row of holding_snapshots; the table's own id and created_at are not part of it.
struct HoldingSnapshot {
  core::AccountId account_id;
  core::SecurityId security_id;
  core::Date as_of{};
  core::Decimal quantity;
  core::Decimal cost_basis;  // plain decimal in `currency`
  core::Currency currency = core::Currency::USD;
  std::optional<core::Decimal> value;  // only on a value-only pseudo-security
  std::string source;

  friend bool operator==(const HoldingSnapshot&, const HoldingSnapshot&) = default;
};

inline constexpr std::string_view kValueSuffix = ":VALUE";
bool is_value_only_security(std::string_view security_id);

// Writes the rows in order on the caller's connection (one row per account, security
// and day; a second write replaces all but created_at). Each pseudo-security of the
// batch gets its securities row once, each row with a value its day's bar, and after the
// last row each pseudo-security's quote is refreshed once. Gives the number of rows.
RepoResult<uint64_t> upsert_holding_snapshots(const SqliteRepository& repo, sql::Connection& conn,
                                              std::span<const HoldingSnapshot> rows);

// Rewrites the account's holdings from the latest dated position of each of its
// securities (source "snapshot") and deletes its other holdings, whatever their source.
RepoResult<vek::Unit> materialize_snapshot_holdings(const SqliteRepository& repo, sql::Connection& conn,
                                                    const core::AccountId& account_id);

// Deletes the dated position (none there is no failure). For a value-only security also
// its snapshot bar of that day, and its quote follows its latest remaining dated value.
RepoResult<vek::Unit> delete_holding_snapshot_on(sql::Connection& conn, const core::AccountId& account_id,
                                                 const core::SecurityId& security_id, core::Date as_of);

// Every dated row, oldest day first, then by account and security.
RepoResult<std::vector<HoldingSnapshot>> list_holding_snapshots(const SqliteRepository& repo);

RepoResult<HoldingSnapshot> holding_snapshot_from_row(const sql::Row& row);

}  // namespace vek::data::repo
