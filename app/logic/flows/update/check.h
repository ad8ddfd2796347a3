#pragma once
// The release check: a first look one minute after start, then a look every 30 minutes
// whether the next check is due (24 hours after an answer, 6 after a failure), and a
// check at once when the user asks. Nothing is checked while offline. The answer goes to
// the window through the mailbox; a newly seen version is announced once per database.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/window/frame/window_publish.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/net/release_client.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::update_flow {

inline constexpr std::chrono::seconds kFirstCheckDelay{60};
inline constexpr std::chrono::seconds kDueTestPeriod{1800};
inline constexpr std::chrono::seconds kAfterAnswer{86400};
inline constexpr std::chrono::seconds kAfterFailure{21600};
inline constexpr std::string_view kNotifiedVersionKey = "update.notified_version";

inline constexpr std::string_view kUnreachableMessage =
    "Could not reach the update service. Try again in a moment.";
inline constexpr std::string_view kNoBuildMessage = "No Vek build for this platform has been published yet.";
inline constexpr std::string_view kInvalidVersionMessage = "Update check returned an invalid version.";
inline constexpr std::string_view kOfflineMessage = "You appear to be offline.";

struct UpdateCheckContext {
  data::RuntimeHandle runtime;  // its clock times the waits
  std::shared_ptr<data::net::ReleaseClient> client;
  std::shared_ptr<window::SinglePermit> trigger;  // the user's check-now requests
  window::MailboxHandle mailbox;
  std::shared_ptr<const std::atomic<bool>> offline;  // null: never offline
  std::shared_ptr<data::SqliteRepository> repo;      // null: nothing is announced
  std::string running_version;
  // Told each time the loop starts a wait, so a test moves the clock only then.
  std::function<void()> on_wait;
  // Before the first check; a test of the real window shortens it.
  std::chrono::nanoseconds first_delay = kFirstCheckDelay;
};

// When the next scheduled check is due; none: now.
using NextDue = std::optional<data::Clock::TimePoint>;

// One check: asks the feed, moves `next_due` and posts the status or a message.
void check_for_update(const UpdateCheckContext& ctx, NextDue& next_due);

// Starts the loop on the context's runtime and returns what keeps it: the loop runs until
// that is dropped or the runtime stops.
std::shared_ptr<void> check_loop(UpdateCheckContext ctx);

}  // namespace vek::app::update_flow
