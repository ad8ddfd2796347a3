#pragma once
// Linking a brokerage: a service user made sure of (the stored one, one the secrets store
// still names, or a new registration), the service's portal opened in the browser, a wait
// for a new or re-enabled connection, and its first import. The attempt's steps go to the
// activity log and its progress and outcome to the window's brokerage mailbox.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/portal_handoff.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "data/snaptrade/sync/sync.h"
#include "data/snaptrade/wire.h"

namespace vek::app::snaptrade_flow {

inline constexpr std::chrono::seconds kConnectDeadline{600};
inline constexpr std::chrono::seconds kConnectPollInterval{3};

// What one connect attempt is handed; copies share everything.
struct ConnectContext {
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  ClientFactory make_client;
  // The secrets store, null when it was never opened; unset means the process-wide one.
  std::function<data::SecretsStore*()> secrets;
  // Rebuilds the portfolio snapshot into the mailbox after the import; may be unset.
  std::function<void()> rebuild_snapshot;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  std::shared_ptr<PortalLauncher> launcher;
  // Where the hand-off page is written; unset means handoff_folder().
  std::function<std::optional<std::filesystem::path>()> handoff_folder;
  bool reconnect = false;
};

// The connection a reconnect repairs: the first disabled one whose brokerage ("your
// brokerage" without a name) has no enabled connection; none without one.
std::optional<std::string> reconnect_target(const std::vector<data::repo::SnapTradeConnection>& connections);

// Authorization id → disabled, a missing flag counting as enabled; a repeated id keeps
// its last row.
using ConnectionFlags = std::map<std::string, bool>;
ConnectionFlags connection_flags(const std::vector<data::snaptrade::BrokerageAuthorization>& listed);
// An enabled connection that was not listed before, or was disabled then.
bool has_new_connection(const ConnectionFlags& before,
                        const std::vector<data::snaptrade::BrokerageAuthorization>& now);

// "2 accounts · 14 holdings · 230 transactions", with " (partial — will finish next sync)".
std::string connect_summary(const data::snaptrade::sync::SyncReport& report);

// The progress line the window shows while linking; the empty text clears it.
void set_progress(const window::MailboxHandle& mailbox, std::string_view text);

// The attempt to its end on the calling thread; `sequence` is the attempt's activity entry,
// which a success completes. The error is worded for the person.
BrokerageResult<vek::Unit> run_connect(const ConnectContext& ctx, uint64_t sequence);

// The connect thread's body: the attempt's entry, the attempt, and on a failure the
// entry's completion, the error line and the failure in the brokerage mailbox.
void connect_thread(ConnectContext ctx);

}  // namespace vek::app::snaptrade_flow
