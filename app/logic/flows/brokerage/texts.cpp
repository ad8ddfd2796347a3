/*
 * Turns brokerage state into decisions and sentences, and held credentials into a client. The due
 * test is a pure function of the state and time it is given, so the caller must load the state and
 * fill in the lag first. Errors take one of two routes to the reader: user_error_text keeps the
 * error's own words unless the build is outdated, while connect_failure_text replaces them by the
 * kind of step that failed. Both share one outdated-build sentence, which names the download page
 * when there is a host to show.
 */
#include "app/logic/flows/brokerage/texts.h"

#include <algorithm>
#include <array>
#include <variant>

#include "app/logic/flows/brokerage/credentials.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/window/display/display_text.h"
#include "data/env.h"

namespace vek::app::snaptrade_flow {
namespace {
// Indexed by the failure streak minus one; the last entry serves all longer streaks.
constexpr std::array<int, 5> kBackoffMinutes{15, 30, 60, 180, 360};
constexpr int64_t kSyncInterval = 21600;  // seconds
// The scheduler skips its lag check below an age of its own, kFreshWindow, so the two values need
// to change together.
constexpr int64_t kBehindInterval = 7200;

// Fractions are cut off, so 899.9 s counts as 899 and a 900 s wait is not over yet. The result is
// negative when `from` lies after `to`.
int64_t seconds_between(WallTime from, WallTime to) {
  return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

// A value that is not valid UTF-8 is treated like one that is absent, and is reported with the
// same "not set" text.
bool usable(const std::optional<data::Secret>& s) { return s && data::is_valid_utf8(s->view()); }
}  // namespace

// The id is checked before the key, so with both absent the message names the id. All failures
// carry NotSetUp, which connect_failure_text words as linking not being set up.
BrokerageResult<data::snaptrade::SnapTradeClient> build_client(const data::net::NetEnvironment& env,
                                                               data::snaptrade::ClientOptions options) {
  std::optional<data::Secret> id = held_client_id();
  if (!usable(id))
    return vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp,
                                   std::string(kClientIdVariable) + " environment variable not set"});
  std::optional<data::Secret> key = held_consumer_key();
  if (!usable(key))
    return vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp,
                                   std::string(kConsumerKeyVariable) + " environment variable not set"});
  // The copies are Secrets: whatever way this ends, they are wiped.
  auto client = data::snaptrade::SnapTradeClient::create(
      env, data::snaptrade::Credentials{std::move(*id), std::move(*key)}, std::move(options));
  if (!client)
    return vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp,
                                   "failed to create snaptrade client: " + client.error().fmt()});
  return std::move(client).value();
}

void post_progress(const window::MailboxHandle& mailbox, const data::snaptrade::SyncProgress& progress,
                   const data::Clock& clock) {
  std::optional<std::string> line = progress.text();
  if (!line) return;
  window::post(mailbox, activity::activity_entry_with_outcome(activity::ActivityKind::Sync,
                                                              activity::kSucceeded, std::move(*line), clock));
}

// A failed last attempt is judged first and by the back-off alone, so neither an old success nor a
// lag can shorten the wait.
std::optional<std::string> resync_due_reason(const ResyncState& state, WallTime now) {
  if (state.last_failed) {
    // The clamp keeps the index within 0 to 4: a streak of 0 waits 15 minutes, 3 waits 60 (3600
    // s), and 9 waits 360 like 5.
    const uint32_t step = std::clamp<uint32_t>(state.failure_streak, 1, kBackoffMinutes.size());
    const int64_t wait = int64_t{kBackoffMinutes[step - 1]} * 60;
    // Without a readable attempt time there is nothing to wait from, so the retry is due at once.
    if (state.last_attempt && seconds_between(*state.last_attempt, now) < wait) return std::nullopt;
    return "retrying after a failed sync";
  }
  if (!state.last_success) return "never synced";
  const int64_t elapsed = seconds_between(*state.last_success, now);
  // Tested before the lag, so a lagging account at 21600 s reports the interval. At 7200 s only
  // the lag makes it due, and at 7199 s nothing does.
  if (elapsed >= kSyncInterval) return "sync interval elapsed";
  if (state.behind && elapsed >= kBehindInterval) return "transaction data behind";
  return std::nullopt;
}

// Empty when there is no host to show; the outdated-build sentence then leaves out its "from"
// part.
std::string download_address() {
  const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost);
  return host ? "https://" + *host + "/download" : std::string();
}

namespace {
std::string outdated_build_text() {
  const std::string address = download_address();
  return "Vek could not authenticate with SnapTrade. This usually means this build is outdated. Download "
         "the latest version" +
         (address.empty() ? std::string() : " from " + address) + ".";
}
}  // namespace

std::string user_error_text(const data::DataError& error) {
  return means_outdated_build(error) ? outdated_build_text() : error.fmt();
}

std::string connect_failure_text(const BrokerageError& error) {
  switch (error.kind) {
    case BrokerageErrorKind::OutdatedBuild: return outdated_build_text();
    case BrokerageErrorKind::Browser:
      return "Vek couldn't open your web browser for the brokerage sign-in. Check that a default browser is "
             "set, then try again.";
    case BrokerageErrorKind::SignInTimedOut:
      return "The brokerage sign-in wasn't finished in time. Connect again when you're ready to sign in.";
    case BrokerageErrorKind::NotSetUp:
      return "Brokerage linking isn't set up in this build. You can import a statement or add an account "
             "manually instead.";
    case BrokerageErrorKind::Keychain:
      return "Vek couldn't reach the system keychain, which keeps your brokerage login safe. Unlock it, "
             "then try again.";
    // These kinds share the general sentence after the switch, where a kind without a case of its
    // own would end up too.
    case BrokerageErrorKind::Service:
    case BrokerageErrorKind::Storage:
    case BrokerageErrorKind::Interrupted: break;
  }
  return "Vek couldn't connect to your brokerage. Check your internet connection and try again; the "
         "details are in the log.";
}

std::optional<std::string> disabled_connections_notice(const std::vector<std::string>& names) {
  if (names.empty()) return std::nullopt;
  std::string joined;
  // The separator goes before each name but the first, so one name stays bare: "Your Joint
  // connection is disabled".
  for (size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
  return "Your " + joined + (names.size() == 1 ? " connection is" : " connections are") +
         " disabled \u2014 showing cached holdings. Reconnect to pull new positions and transactions.";
}

}  // namespace vek::app::snaptrade_flow
