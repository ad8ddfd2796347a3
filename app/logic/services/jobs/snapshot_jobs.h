#pragma once
// The dated positions of snapshot-tracked accounts, saved and deleted for the accounts
// views. Both wait for the write gate before they write, rebuild the touched accounts'
// holdings from their latest dated positions, audit, and report on their ticket in the
// mailbox's account notices (and in a toast) after the same refresh as the account edits.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/services/jobs/account_jobs.h"
#include "data/net/environment.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/repository.h"
#include "data/stored/error.h"

namespace vek::app::jobs {

using SnapshotRow = data::repo::HoldingSnapshot;

// A ticker's classification waits this long, then the ticker counts as a stock.
inline constexpr std::chrono::seconds kClassifyLimit{5};

// The market-data client's classification, built once per save that meets new tickers
// (30 s quotes, 3600 s bars, 2 requests a second); none when the client cannot be built.
std::function<std::optional<Classifier>()> yahoo_classifiers(data::net::NetEnvironment net);

// Tickers not stored yet become manual securities first (kept even when the save fails),
// then the rows are checked and written in one transaction, with any of those securities
// another program's hold refused. "Saved 3 positions".
void snapshot_save_job(const AccountJobEnv& env, std::vector<SnapshotRow> rows, uint64_t ticket = 0);

// "Removed the position dated 2026-03-02", whether or not the row was there.
void snapshot_delete_job(const AccountJobEnv& env, const core::AccountId& account_id,
                         const core::SecurityId& security_id, core::Date as_of, uint64_t ticket = 0);

// A ticker first met in a save: a held manual security named by its ticker.
core::Security manual_security(const core::SecurityId& id, core::SecurityType type, core::Currency currency);

// The rows with the securities not stored yet, the touched accounts' holdings rebuilt and one
// audit entry per account, in one transaction; the rows are not checked here.
data::repo::RepoResult<vek::Unit> store_snapshot_rows(const data::SqliteRepository& repo,
                                                      const std::vector<SnapshotRow>& rows,
                                                      const std::vector<core::Security>& unstored);

// The first rule a row breaks, in the rows' order, or none. `tracking` reads an account's
// stored tracking text (none: no such account).
std::optional<std::string> check_snapshot_rows(
    const std::vector<SnapshotRow>& rows,
    const std::function<data::stored::Result<std::optional<std::string>>(const core::AccountId&)>& tracking);

}  // namespace vek::app::jobs
