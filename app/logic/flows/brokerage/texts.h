#pragma once
// Around the brokerage sync: building the client from the held credentials, the
// activity lines of its progress, whether a resync is due and why, the sentence for the
// service error that means this build is outdated, and the disabled-connections notice.
//
// Also known as snaptrade::from_env (build_client),
// snaptrade::due_reason (resync_due_reason) and snaptrade::progress_message
// (SyncProgress::text).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/flows/brokerage/brokerage_error.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/snaptrade/client.h"
#include "data/snaptrade/progress.h"

namespace vek::app::snaptrade_flow {

using WallTime = std::chrono::system_clock::time_point;

// What the scheduler knows of past syncs.
struct ResyncState {
  std::optional<WallTime> last_success;
  std::optional<WallTime> last_attempt;
  bool last_failed = false;
  uint32_t failure_streak = 0;  // consecutive failed attempts
  bool behind = false;          // the service's transaction data lags for some account
};

// The client on the held credentials and the environment's brokerage address. Errors:
// "SNAPTRADE_CLIENT_ID environment variable not set", the same for the consumer key, or
// "failed to create snaptrade client: …".
BrokerageResult<data::snaptrade::SnapTradeClient> build_client(const data::net::NetEnvironment& env,
                                                               data::snaptrade::ClientOptions options = {});

// Posts the event's line, when it has one, as a finished sync entry, and wakes the window.
void post_progress(const window::MailboxHandle& mailbox, const data::snaptrade::SyncProgress& progress,
                   const data::Clock& clock);

// "retrying after a failed sync" once the back-off after the last failure has passed
// (15, 30, 60, 180, then 360 minutes by the streak), "never synced", "sync interval
// elapsed" after 6 h, "transaction data behind" after 2 h when behind; else none.
std::optional<std::string> resync_due_reason(const ResyncState& state, WallTime now);

// "https://<our web host>/download".
std::string download_address();
// The outdated-build sentence for the service's code 1076, else the error's own text.
std::string user_error_text(const data::DataError& error);
// What a person reads when connecting failed: the outdated-build sentence for code 1076, else
// a sentence for the step that failed (browser, sign-in not finished, linking not set up,
// the service out of reach). The flow's own words stay in the log.
std::string connect_failure_text(const BrokerageError& error);

// "Your A, B connections are disabled — …"; none for no names.
std::optional<std::string> disabled_connections_notice(const std::vector<std::string>& names);

}  // namespace vek::app::snaptrade_flow
