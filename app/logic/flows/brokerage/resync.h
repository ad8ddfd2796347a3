#pragma once
// One brokerage resync, by hand or on schedule: the linked user's connections synced
// again, each step in the activity log, the attempt recorded in the settings (and in the
// audit log when it was not clean), a user the service forgot retired, the snapshot
// rebuilt after a success, and the outcome published in the window's brokerage mailbox.
// It never fails as a whole; the publish always happens, so the window never stays
// "syncing".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/brokerage_status.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/secrets.h"
#include "data/snaptrade/sync/sync.h"

namespace vek::app::snaptrade_flow {

inline constexpr std::string_view kRelinkRequiredText =
    "SnapTrade no longer recognizes this install's registration, usually because an update moved Vek to a "
    "new "
    "SnapTrade client. Reconnect your brokerage to register again. Your accounts, history, and notes are "
    "kept "
    "and merged when the link completes.";
inline constexpr std::string_view kNoBrokerageLinkedText =
    "No brokerage is linked. Connect one under Settings > Accounts.";

inline constexpr std::string_view kLastAttemptAtKey = "sync.snaptrade_last_attempt_at";
inline constexpr std::string_view kLastAttemptScheduledKey = "sync.snaptrade_last_attempt_scheduled";
inline constexpr std::string_view kFailureStreakKey = "sync.snaptrade_failure_streak";
inline constexpr std::string_view kLastErrorKey = "sync.snaptrade_last_error";

// What one resync is handed; copies share everything.
struct ResyncContext {
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  ClientFactory make_client;
  // The secrets store, null when it was never opened; unset means the process-wide one.
  std::function<data::SecretsStore*()> secrets;
  // Rebuilds the portfolio snapshot into the mailbox after a success; may be unset.
  std::function<void()> rebuild_snapshot;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  bool scheduled = false;
};

// "Synced 1 account · 12 holdings · no new transactions", then the new holdings and the
// partial remark.
std::string resync_summary(const data::snaptrade::sync::SyncReport& report);
// "Holdings updated, but transactions could not be fetched for account: Joint. …"; none
// without names.
std::optional<std::string> missing_transactions_notice(const std::vector<std::string>& accounts);

// Writes the four attempt settings (each failed write warns, the rest still run) and, for
// an unclean attempt, the warning and the audit entry. The streak is 0 when clean, else
// the stored one plus 1 (held at the largest unsigned 32-bit value; 1 when the stored
// value is missing or not a count).
state::BrokerageSyncAttempt record_sync_attempt(const data::SqliteRepository& repo, bool scheduled,
                                                const std::optional<std::string>& last_error,
                                                const data::Clock& clock);

// Runs the resync to its end on the calling thread.
void resync(const ResyncContext& ctx);

// The resync thread's body: the resync, then the gate is freed however it ends.
void resync_thread(ResyncContext ctx, services::WriteGateGuard gate);

}  // namespace vek::app::snaptrade_flow
