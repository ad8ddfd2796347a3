#pragma once
// The life of the install's one brokerage service user: checking it against the users the
// current credentials know, retiring one the service forgot (its rows, secret and the
// relink flag), deleting it at the service with a marker that makes the scheduler retry,
// and the lifecycle audit entry. Nothing here fails: each failed step logs one warning
// and the next step runs.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/flows/brokerage/brokerage_error.h"
#include "core/datetime.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "data/snaptrade/client.h"

namespace vek::app::snaptrade_flow {

inline constexpr std::string_view kFlowLogTarget = "vek::snaptrade_flow";
inline constexpr std::string_view kPendingDeleteKey = "sync.snaptrade_pending_delete_user";
inline constexpr std::string_view kRelinkRequiredKey = "sync.snaptrade_relink_required";
// How far back a sync asks for activity: 730 days.
inline constexpr std::chrono::seconds kActivityWindow{63'072'000};

// The clock's wall time as an instant.
core::Instant wall_now(const data::Clock& clock);
// The store a flow's hook hands out, else the process-wide one; null when it was never opened.
data::SecretsStore* secrets_from(const std::function<data::SecretsStore*()>& hook);

// Builds a client from the held credentials, or says why it cannot.
using ClientFactory = std::function<BrokerageResult<data::snaptrade::SnapTradeClient>()>;

// Yes when the service lists the id (byte for byte), no when it does not, none when the
// list cannot be fetched. Only a no may retire the user.
std::optional<bool> verify_stored_user(const data::snaptrade::SnapTradeClient& client,
                                       std::string_view user_id);

// Removes the user row (then audits the retirement, also when no row matched), the
// user's connections, its secret, the store's whole brokerage part, and sets the relink
// flag to `relink`. A null store is one that was never opened: its secret removal fails
// with the store's own text and the clearing is skipped.
void purge_stale_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                      std::string_view relink, data::SecretsStore* store);
void purge_stale_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                      std::string_view relink);

// The purge with relink "1", announced by a warning.
void retire_unregistered_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                              data::SecretsStore* store);
void retire_unregistered_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user);

// True when the service confirmed the deletion (the pending marker is then removed,
// whoever it names); false otherwise, with the marker set to this id.
bool delete_user_server_side(const data::SqliteRepository& repo, std::string_view user_id,
                             const ClientFactory& make_client);

// A "custom:snaptrade_lifecycle" audit entry by "sync".
void audit_lifecycle(const data::SqliteRepository& repo, std::string_view detail);

}  // namespace vek::app::snaptrade_flow
