#pragma once
// What the brokerage connection remembers between runs: the one service user of this
// installation (its secret stays in the secrets store; the row holds a reference), the
// user's authorizations, and per synced account how far the service's transaction
// history reaches. The other writes to these tables belong to the brokerage sync.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/ids.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

struct SnapTradeUser {
  std::string user_id;
  std::string user_secret_ref;  // where the secret is kept, never the secret
  core::Instant registered_at{};
  friend bool operator==(const SnapTradeUser&, const SnapTradeUser&) = default;
};

struct SnapTradeConnection {
  std::string authorization_id;
  std::string user_id;
  std::optional<std::string> brokerage;
  bool disabled = false;
  std::optional<core::Instant> last_synced_at;
  friend bool operator==(const SnapTradeConnection&, const SnapTradeConnection&) = default;
};

// The two dates are the service's own texts, kept as stored.
struct SnapTradeAccountSync {
  core::AccountId account_id;
  std::optional<std::string> transactions_last_successful_sync;
  std::optional<bool> transactions_initial_sync_completed;  // none: not known
  std::optional<std::string> transactions_first_transaction_date;
  friend bool operator==(const SnapTradeAccountSync&, const SnapTradeAccountSync&) = default;
};

// The first row the table gives, or none.
RepoResult<std::optional<SnapTradeUser>> get_snaptrade_user(const SqliteRepository& repo);
// Registering a user id again replaces only its reference. The audit row
// ("registered snaptrade user <id>") is a statement of its own after the row.
RepoResult<vek::Unit> upsert_snaptrade_user(const SqliteRepository& repo, const SnapTradeUser& user);
// Every row, in the table's order; one undecodable row fails the listing.
RepoResult<std::vector<SnapTradeConnection>> list_snaptrade_connections(const SqliteRepository& repo);
RepoResult<std::vector<SnapTradeAccountSync>> list_snaptrade_account_sync(const SqliteRepository& repo);

// A known authorization keeps its user and takes the new brokerage and disabled flag; its
// sync time only moves when a new one is given.
RepoResult<vek::Unit> upsert_snaptrade_connection(const SqliteRepository& repo,
                                                  const SnapTradeConnection& row);
// Deletes every connection whose id is not listed; an empty list deletes nothing (a
// service that lists no authorization is no reason to forget them). The rows deleted.
RepoResult<int64_t> prune_snaptrade_connections(const SqliteRepository& repo,
                                                std::span<const std::string> kept_ids);
// One row per account, replaced whole but for its account.
RepoResult<vek::Unit> upsert_snaptrade_account_sync_on(sql::Connection& conn, const SnapTradeAccountSync& row,
                                                       core::Instant updated_at);

}  // namespace vek::data::repo
