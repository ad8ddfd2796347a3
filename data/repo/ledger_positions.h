#pragma once
// Positions that follow the ledger. In an account tracked as a ledger the holdings of
// traded securities are derived from the account's transactions; every write that changes
// those transactions calls the follower on its own connection, inside its transaction, so
// the two are stored together or not at all.
//
// Which holdings follow: every security with a buy, sell, split or share transfer in the
// account, and every row the follower wrote before (source "ledger"). A position the
// ledger closes loses its row. Rows left by snapshot tracking (source "snapshot") go
// once the account tracks its ledger. Left alone: snapshot-tracked accounts, accounts
// linked to a brokerage (the broker's positions prevail; its activity history is often
// partial), holdings the broker reported, cash, positions of securities never traded in
// the account (a statement's position export, say), positions a statement reported in the
// same write (as of its date, its own rows included), and positions whose ledger does not
// start from zero (a sell of more shares than it holds: an older part is missing).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// How many positions a follow changed: rows added, removed, or given another quantity or
// cost (a row the ledger only takes over is not counted); and of those, how many the write
// did not touch: their transactions stood as they were, so what was stored had differed
// from what they derive.
struct LedgerFollow {
  uint64_t changed = 0;
  uint64_t corrected = 0;
  friend bool operator==(const LedgerFollow&, const LedgerFollow&) = default;
};

// Re-derives the ledger-followed holdings of each account (see above) on the caller's
// connection. `removed` names securities whose transactions the write moved away or
// deleted: their rows follow the ledger even when no transaction is left. `reported` are
// the holdings a statement wrote in the same transaction. `written` are the positions
// whose transactions the write added or changed. An account id with no account row is
// passed over. Each changed row is written with its audit row; an unchanged one is not
// written again.
RepoResult<LedgerFollow> follow_ledger_positions_on(sql::Connection& conn,
                                                    std::span<const core::AccountId> accounts,
                                                    std::span<const core::SecurityId> removed = {},
                                                    std::span<const core::HoldingId> reported = {},
                                                    std::span<const core::HoldingId> written = {});

// After another program wrote transactions (a script, a tool of the person's) past the
// follow every write of Vek's makes: the accounts whose transactions changed since the
// file's count of ledger changes stood at `since` follow their ledger in one transaction, all
// of them when a changed row is gone (a deleted one names no account). Gives the count now,
// which the next call takes as its `since`.
struct OutsideLedgerFollow {
  int64_t changes = 0;
  LedgerFollow followed;
};
RepoResult<OutsideLedgerFollow> follow_ledger_changed_elsewhere(const SqliteRepository& repo, int64_t since);
// The file's count of ledger changes (moved by triggers at every insert, update and delete).
RepoResult<int64_t> ledger_change_count(const SqliteRepository& repo);

// Once per database, on a worker: every account's positions mended where what is stored
// differs from what its transactions derive (an older import kept shares moved in with a cost
// at none, and counted a gain on shares of no known cost), as a follow writes them, each
// account in a transaction of its own with its audit rows. Only what differs is written: a
// row that holds its position keeps its writer and date, and one the ledger did not write
// keeps its shares where the ledger gives others (a statement's position beside a partial
// history); rows left by snapshot tracking stay. Every change counts as corrected. The
// marker row goes in once every account is done; none when it was there.
inline constexpr std::string_view kLedgerMendMarker = "ledger.positions_mended";
RepoResult<std::optional<LedgerFollow>> mend_ledger_positions_once(const SqliteRepository& repo);

}  // namespace vek::data::repo
