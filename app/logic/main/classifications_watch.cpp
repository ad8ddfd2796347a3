#include "app/logic/main/classifications_watch.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "log/log.h"

namespace vek::app::main {

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

void watch_classifications(ClassificationsWatch watch) {
  using Next = data::LatestValue<core::config::LayeredConfig>::Receiver::Next;
  while (watch.changes.wait_next() == Next::Changed) {
    watch.changes.borrow_and_update();  // only the fact of a new version matters
    std::optional<std::string> bytes = read_file_bytes(watch.path);
    if (bytes == watch.last_bytes) continue;
    watch.last_bytes = std::move(bytes);
    vek::log::info("vek", "classifications.toml changed; rebuilding snapshot");
    auto snapshot = watch.rebuild ? watch.rebuild() : Err(std::string("no rebuild"));
    if (!snapshot) {
      vek::log::warn("vek", "snapshot rebuild after a classifications change failed: " + snapshot.error());
      continue;
    }
    watch.mailbox.write([&](UiMailbox& box) { box.snapshot.put(std::move(*snapshot)); });
  }
}

std::optional<data::config::ConfigWatcher> start_classifications_watch(
    const std::filesystem::path& config_dir, SnapshotRebuild rebuild, MailboxHandle mailbox) {
  auto watcher = data::config::spawn_watcher(config_dir);
  if (!watcher) {
    vek::log::warn("vek", "config watcher failed to start: " + watcher.error().fmt());
    return std::nullopt;
  }
  const std::filesystem::path path = config_dir / kClassificationsFile;
  ClassificationsWatch watch{watcher->receiver(), path, read_file_bytes(path), std::move(rebuild),
                             std::move(mailbox)};
  // Ends when the watcher is dropped and its channel closes.
  std::thread(watch_classifications, std::move(watch)).detach();
  return std::move(*watcher);
}

}  // namespace vek::app::main
