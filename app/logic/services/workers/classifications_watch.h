#pragma once
// Rebuilds the portfolio snapshot when classifications.toml changes. The configuration
// watcher wakes this for any edit of the folder; the file is compared byte for byte so an
// edit elsewhere, or a save without a change, costs one read and no rebuild.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/config/config.h"
#include "core/result.h"
#include "data/config/watcher.h"
#include "data/latest_value.h"

namespace vek::app::services {

inline constexpr std::string_view kClassificationsFile = "classifications.toml";

struct ClassificationsWatch {
  data::LatestValue<core::config::LayeredConfig>::Receiver changes;
  std::filesystem::path path;
  std::optional<std::string> last_bytes;  // none: missing or unreadable
  // Given the benchmark and base currency read afresh for each rebuild, so an edit of
  // those in the same save takes effect too.
  SnapshotRebuild rebuild;
  window::MailboxHandle mailbox;
  // Set while the window shows that a reload failed; a reload that reads takes it back.
  std::shared_ptr<std::atomic<bool>> reload_failed = std::make_shared<std::atomic<bool>>(false);
};

// Posts the notice of a reload that failed: a warning toast until closed or until a later
// reload reads, and its line in the activity log, both on the window's thread.
void post_config_reload_notice(const window::MailboxHandle& mailbox, const toast::KeychainNotice& notice);
// Takes the notice back on the window's thread: the files read again.
void post_config_reload_cleared(const window::MailboxHandle& mailbox);

// The file's bytes; none when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// Runs until the watcher's channel closes; rebuilds one at a time, and a change that
// arrives during a rebuild is compared once more afterwards. A failed rebuild (it logs
// why) publishes nothing.
void watch_classifications(ClassificationsWatch watch);

// Start-up: watches the configuration folder and runs the task on a thread of its own.
// A reload that fails is told in the window (a warning that stays until closed, and a
// line in the activity log) while the settings in effect stay. A watcher that cannot
// start logs "config watcher failed to start: …" and nothing runs; the returned watcher
// (none then) must be kept for as long as the task should run.
std::optional<data::config::ConfigWatcher> start_classifications_watch(
    const std::filesystem::path& config_dir, SnapshotRebuild rebuild, window::MailboxHandle mailbox);

}  // namespace vek::app::services
