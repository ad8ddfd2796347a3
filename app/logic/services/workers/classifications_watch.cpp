/*
 * Rebuilds the portfolio snapshot when the bytes of the classifications file change.
 * start_classifications_watch() starts the folder watcher and a detached thread running
 * watch_classifications(), which waits for new configuration versions and posts snapshots to the
 * window's mailbox. The watcher's error callback and that thread share one flag, through which a
 * later good reload withdraws the warning of a failed one.
 */
#include "app/logic/services/workers/classifications_watch.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/config/config.h"
#include "data/clock.h"
#include "log/log.h"

namespace vek::app::services {

// An empty file gives an empty string, not nullopt: copying nothing sets the fail bit on `bytes`,
// while only `in` is checked.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

void post_config_reload_notice(const window::MailboxHandle& mailbox, const toast::KeychainNotice& notice) {
  mailbox.write([&](window::UiMailbox& box) {
    box.activity.push_back(activity::activity_entry_with_outcome(
        activity::ActivityKind::Ui, activity::kFailed, notice.title + ". " + notice.body,
        *data::SystemClock::shared()));
    // The toast is queued as work and captures its own copy of the notice, since the closure
    // outlives this call.
    box.finished_work.push_back([notice] {
      toast::push_until_dismissed_about(toast::kConfigReloadTitle, toast::ToastKind::Warning, notice.title,
                                        notice.body);
    });
  });
}

void post_config_reload_cleared(const window::MailboxHandle& mailbox) {
  mailbox.write([](window::UiMailbox& box) {
    // The title is the key shared with the warning's toast; the activity entry stays.
    box.finished_work.push_back([] { toast::withdraw(toast::kConfigReloadTitle); });
  });
}

void watch_classifications(ClassificationsWatch watch) {
  using Next = data::LatestValue<core::config::LayeredConfig>::Receiver::Next;
  while (watch.changes.wait_next() == Next::Changed) {
    watch.changes.borrow_and_update();  // only the fact of a new version matters
    // The files read again: a warning that an earlier reload failed is over.
    if (watch.reload_failed->exchange(false)) post_config_reload_cleared(watch.mailbox);
    std::optional<std::string> bytes = read_file_bytes(watch.path);
    // A file that is still missing compares equal; one that was deleted counts as a change.
    if (bytes == watch.last_bytes) continue;
    // Stored before the rebuild, so one that yields no snapshot is not repeated until the bytes
    // change again.
    watch.last_bytes = std::move(bytes);
    vek::log::info("vek", "classifications.toml changed; rebuilding snapshot");
    if (!watch.rebuild) continue;
    std::optional<state::PortfolioSnapshot> snapshot =
        watch.rebuild(config::load_benchmark_symbol(), config::load_base_currency());
    if (!snapshot) continue;
    watch.mailbox.post_snapshot(std::move(*snapshot));
  }
}

std::optional<data::config::ConfigWatcher> start_classifications_watch(
    const std::filesystem::path& config_dir, SnapshotRebuild rebuild, window::MailboxHandle mailbox) {
  auto reload_failed = std::make_shared<std::atomic<bool>>(false);
  auto watcher = data::config::spawn_watcher(
      config_dir, data::config::kWatcherDebounce, [mailbox, reload_failed](const data::DataError& e) {
        reload_failed->store(true);
        post_config_reload_notice(mailbox, toast::config_reload_notice(e.fmt()));
      });
  if (!watcher) {
    vek::log::warn("vek", "config watcher failed to start: " + watcher.error().fmt());
    return std::nullopt;
  }
  const std::filesystem::path path = config_dir / kClassificationsFile;
  // The error callback already holds its own copies of the mailbox and the flag, so both can be
  // moved into the thread's state.
  ClassificationsWatch watch{watcher->receiver(),   path,
                             read_file_bytes(path), std::move(rebuild),
                             std::move(mailbox),    std::move(reload_failed)};
  // Ends when the watcher is dropped and its channel closes.
  std::thread(watch_classifications, std::move(watch)).detach();
  return std::move(*watcher);
}

}  // namespace vek::app::services
