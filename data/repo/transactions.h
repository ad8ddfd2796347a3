#pragma once
// The ledger's writer and plain readers (transactions, lot_disposals). A write is, in
// this order of precedence, a new version of the row stored under the same id, the same
// economic event stored under the same signature from another source, or a new row.
//
// Signatures: "snaptrade:{id}" or "plaid:{id}" for brokerage rows (exact, case-sensitive
// source), else the content signature of core::transaction::signature. Identical rows
// written together (one statement, one batch) are distinct trades: the n-th of them is
// keyed "{signature}#{n}" from the second on, so it can only meet the n-th row stored
// with that signature, and rows beyond those stored are new.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// The deduplication key stored with the row.
std::string transaction_signature(const core::Transaction& t);

// Writes one row with that signature and, when a row changed, its "import" audit row
// ("inserted transaction {id}", actor user), both on the caller's connection.
RepoResult<vek::Unit> upsert_transaction_on(sql::Connection& conn, const core::Transaction& t,
                                            std::string_view signature);
// A batch of one.
RepoResult<vek::Unit> sign_and_upsert_transaction_on(sql::Connection& conn, const core::Transaction& t);
// One transaction of its own: the row and its audit row commit together or not at all.
RepoResult<vek::Unit> upsert_transaction(const SqliteRepository& repo, const core::Transaction& t);
// Writes the rows in order, each signed and keyed by its occurrence in the batch.
RepoResult<vek::Unit> upsert_transactions_on(sql::Connection& conn, std::span<const core::Transaction> batch);
// The whole batch in one transaction of its own, with the ledger accounts' positions
// following the rows (data/repo/ledger_positions.h) before it commits.
RepoResult<vek::Unit> upsert_transactions(const SqliteRepository& repo,
                                          std::span<const core::Transaction> batch);

// Columns by name: id, account_id, security_id, kind, quantity, price, amount,
// trade_date, settle_date, source, fees, subtype. An unknown kind reads as Other.
RepoResult<core::Transaction> transaction_from_row(const sql::Row& row);
// The same transaction or error from a row selecting those columns in that order, read
// in place; the stored forms take no copy of the row and no JSON document.
RepoResult<core::Transaction> transaction_from_view(const sql::RowView& row);
// Those columns, at most the first kTransactionColumns, as the row's cells() gave them.
inline constexpr size_t kTransactionColumns = 14;
RepoResult<core::Transaction> transaction_from_view(const sql::RowView& row,
                                                    std::span<const sql::RowView::Cell> cells);
// Runs such a statement (kept prepared) and decodes its rows in order; the first row that
// does not decode fails the whole list.
RepoResult<std::vector<core::Transaction>> decode_transactions_on(sql::Connection& conn,
                                                                  const std::string& sql,
                                                                  const sql::Params& params = {});

// The newest `limit` transactions: latest trade date first, ties by the larger id; a
// limit past the signed 64-bit range binds as its largest value. One row that does not
// decode fails the whole list.
RepoResult<std::vector<core::Transaction>> list_recent_transactions(const SqliteRepository& repo,
                                                                    uint64_t limit);

// Every transaction, newest first as above: what the computations over the whole ledger
// (lots, positions, value history, flows and returns) read. Shared, never changed; kept
// in the repository's read cache while nothing commits, and after a commit only the
// rows whose stored text changed are decoded again.
using Ledger = std::vector<core::Transaction>;
RepoResult<std::shared_ptr<const Ledger>> whole_ledger(const SqliteRepository& repo);

// The day the portfolio's history starts: its first trade date or dated position, the
// earlier; none when it has neither.
RepoResult<std::optional<core::Date>> earliest_history_date(const SqliteRepository& repo);

// In the engine's order.
RepoResult<std::vector<core::Transaction>> list_transactions_for_account(sql::Connection& conn,
                                                                         const core::AccountId& account_id);
RepoResult<std::vector<core::Transaction>> list_transactions_for_account(const SqliteRepository& repo,
                                                                         const core::AccountId& account_id);
// Each listed security's transactions in the whole ledger's order, the securities one
// after another as listed: what a figure of a few securities (their cost basis) needs,
// read through the security's index instead of the whole ledger.
RepoResult<std::vector<core::Transaction>> list_transactions_for_securities(
    const SqliteRepository& repo, std::span<const core::SecurityId> security_ids);
// Every split, newest first.
RepoResult<std::vector<core::Transaction>> list_splits(const SqliteRepository& repo);
// Oldest trade date first, then ascending id.
RepoResult<std::vector<core::Transaction>> list_transactions_for_position(
    sql::Connection& conn, const core::AccountId& account_id, const core::SecurityId& security_id);
RepoResult<std::vector<core::Transaction>> list_transactions_for_position(
    const SqliteRepository& repo, const core::AccountId& account_id, const core::SecurityId& security_id);
// Columns sell_txn_id, lot_txn_id, quantity; every row or the first error.
RepoResult<std::vector<core::LotDisposal>> lot_disposals_from_rows(const std::vector<sql::Row>& rows);
// The disposals whose sell belongs to the account.
RepoResult<std::vector<core::LotDisposal>> list_lot_disposals_for_account(sql::Connection& conn,
                                                                          const core::AccountId& account_id);
RepoResult<std::vector<core::LotDisposal>> list_lot_disposals_for_account(const SqliteRepository& repo,
                                                                          const core::AccountId& account_id);

}  // namespace vek::data::repo
