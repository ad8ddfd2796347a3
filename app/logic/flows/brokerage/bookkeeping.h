#pragma once
// What the window and the resync scheduler know of the brokerage link, read from the
// database: the accounts list with its shared last-sync label, the record of the last sync
// attempt, the linked positions their ledger disagrees with, and each linked account's
// transaction sync. Reads only; a read that fails gives an empty value and never a log line.
//
// Also known by the records' older names: SyncAttempt (state::BrokerageSyncAttempt, with
// scheduled as automatic and failure_streak as consecutive_failures), PositionMismatch
// (core::QuantityMismatch) and AccountSyncSummary (state::TransactionSyncRow: name as
// label, mismatched as missing_trades, last_successful_sync as synced_through,
// latest_trade_date as latest_activity).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/brokerage_status.h"
#include "core/cost_basis.h"
#include "core/currency.h"
#include "data/repo/repository.h"

namespace vek::app::snaptrade_flow {

// One row per stored account, in the order the accounts are stored. The last-sync label is
// the latest sync time of the connections, else the setting "sync.last_snaptrade_at", in
// local time as "Mar 5, 2026 14:03", or "Never"; the same in every row. Counts that cannot be
// read are 0.
std::vector<state::AccountListRow> load_connections_state(const data::SqliteRepository& repo);

// Reads the rows into the window's brokerage mailbox, without waking it: the caller wakes
// once its own results are in too.
void post_connections_state(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox);

// The four attempt settings; none without "sync.snaptrade_last_attempt_at". The time is
// kept as stored, the scheduled flag is "1" only, a streak that is not a plain unsigned
// 32-bit count (an optional "+" and digits) is 0.
std::optional<state::BrokerageSyncAttempt> load_sync_attempt(const data::SqliteRepository& repo);
// "+5" is 5; "-1", "", " 5", "2.5" and anything past 4294967295 are 0.
uint32_t parse_failure_streak(std::string_view text);

// The "snaptrade" holdings, but cash, whose quantity differs in value from what their
// account's transactions leave (0 when they leave nothing or cannot be read), in holding
// order. The base currency is the configured one, or as given.
std::vector<core::QuantityMismatch> find_position_mismatches(const data::SqliteRepository& repo);
std::vector<core::QuantityMismatch> find_position_mismatches(const data::SqliteRepository& repo,
                                                             core::Currency base);

// One row per account the sync has fetched transactions for, sorted by its short name:
// its mismatched securities' labels (ticker, else id; sorted, repeats kept), how far the
// service's transaction sync reaches and the latest brokerage trade date.
std::vector<state::TransactionSyncRow> load_account_sync_summaries(const data::SqliteRepository& repo);
std::vector<state::TransactionSyncRow> load_account_sync_summaries(const data::SqliteRepository& repo,
                                                                   core::Currency base);

}  // namespace vek::app::snaptrade_flow
