#pragma once
// One brokerage sync run for the install's service user: the user's connections, each
// account's snapshot (data/snaptrade/sync/snapshot.h), up to the window's activities as
// transactions (replacing the imported rows they repeat), the basis of the linked
// holdings, the time of the last sync and one audit entry. Steps run one after another on
// the caller's thread; each account's batch and each recomputed holding is a transaction
// of its own. Only a failed account listing or a failed closing audit entry fails the
// run; every other failure is logged, marks the report partial and is skipped.
//
// Also known by the flows' older names: accounts (accounts_synced), holdings (positions),
// transactions (transactions_written), the count of new holdings (the length of
// new_holdings), disabled_connections (disabled_brokerages), transaction_failures
// (failed_accounts), the start time (since) and the connect switch (follows_link).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/result.h"
#include "data/error.h"
#include "data/repo/repository.h"
#include "data/snaptrade/progress.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade {
class SnapTradeClient;
}

namespace vek::data::snaptrade::sync {

struct SyncReport {
  std::vector<std::string> new_holdings;         // display names, byte order, each once
  std::vector<std::string> disabled_brokerages;  // with no enabled connection, in account order
  std::vector<std::string> failed_accounts;      // labels of accounts whose activities failed
  uint64_t accounts_synced = 0;
  uint64_t positions = 0;             // holdings the snapshots wrote
  uint64_t transactions_written = 0;  // provider transactions written
  uint64_t new_transactions = 0;      // of those, neither stored before nor replacing a row
  uint64_t adopted_file_rows = 0;     // earlier rows a provider transaction replaced
  bool partial = false;
  friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

struct SyncInputs {
  std::string_view user_id;
  std::string_view user_secret;  // travels only inside the client's requests
  core::Instant since{};         // the activity window, as UTC dates
  core::Instant until{};
  // Right after a new link: the run's account ids go to the adoption, so an earlier
  // link's account the service no longer reports can be taken over.
  bool follows_link = false;
};

using ProgressSink = std::function<void(const SyncProgress&)>;

// The label of an account in events and in failed_accounts: its type text, else its
// name, else its institution, else "Account".
std::string account_label(const Account& account);

vek::Result<SyncReport, DataError> sync_connections(const SnapTradeClient& client,
                                                    const SqliteRepository& repo, const SyncInputs& inputs,
                                                    const ProgressSink& on_progress);

// The run's closing step on its own: every "snaptrade" holding's cost basis becomes the
// broker's reported one, else its ledger's, else stays; a ledger differing by more than 1
// in all or 0.01 a unit from the reported basis is an audited mismatch. One transaction
// per holding; a failure skips that holding. The holdings rewritten.
uint64_t recompute_cost_basis(const SqliteRepository& repo);

}  // namespace vek::data::snaptrade::sync
