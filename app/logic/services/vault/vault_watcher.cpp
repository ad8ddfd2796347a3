/*
 * Turns raw inotify events on a folder tree into delayed, grouped callbacks. start() opens the
 * descriptors and sets the first watches on the caller's thread, then launches run(), which from
 * then on is the sole user of folders_ and calls both callbacks on its own thread. run() polls the
 * inotify descriptor and an eventfd; read_events() turns kernel records into paths through
 * folders_ and keeps that map in step with folders that appear or move away. Other threads reach
 * the loop by setting an atomic flag and then writing to the eventfd.
 */
#include "app/logic/services/vault/vault_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "app/logic/services/background/markers.h"
#include "log/log.h"

namespace vek::app::startup {

namespace fs = std::filesystem;
using data::notes_vault::VaultEvent;

namespace {
// Opens and reads are not in the mask, so a callback that only reads notes raises no new events.
constexpr uint32_t kFileEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;

std::string errno_text(int err) { return std::system_category().message(err); }

// inotify_add_watch reports an exhausted watch limit as ENOSPC; any other code, ENOENT for
// instance, becomes System.
VaultWatchError errno_error(int err) {
  return {err == ENOSPC ? VaultWatchError::Kind::WatchLimit : VaultWatchError::Kind::System, errno_text(err)};
}
}  // namespace

VaultWatcher::VaultWatcher(fs::path root, Batch on_batch, FullPass on_full_pass, Options options)
    : root_(std::move(root)),
      on_batch_(std::move(on_batch)),
      on_full_pass_(std::move(on_full_pass)),
      options_(std::move(options)) {
  if (!options_.add_watch)
    options_.add_watch = [](int fd, const char* path, uint32_t mask) {
      return inotify_add_watch(fd, path, mask);
    };
}

vek::Result<std::unique_ptr<VaultWatcher>, VaultWatchError> VaultWatcher::start(fs::path root, Batch on_batch,
                                                                                FullPass on_full_pass,
                                                                                Options options) {
  // The early returns below lean on the destructor, which copes with a half-built watcher: a
  // descriptor still at -1 is not closed and a thread that never started is not joined.
  std::unique_ptr<VaultWatcher> w(
      new VaultWatcher(std::move(root), std::move(on_batch), std::move(on_full_pass), std::move(options)));
  w->inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w->inotify_fd_ < 0) return Err(errno_error(errno));
  w->wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (w->wake_fd_ < 0) return Err(errno_error(errno));
  // The root is taken as the vault holds it, a link included; nothing below it is followed.
  const int wd = w->options_.add_watch(w->inotify_fd_, w->root_.c_str(), kFileEvents | IN_ONLYDIR);
  if (wd < 0) return Err(errno_error(errno));
  w->folders_[wd] = w->root_;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(w->root_, ec)) {
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    if (!w->watched_folder(w->root_, entry.path().filename().string())) continue;
    // Only the watch limit stops the start; a folder that cannot be watched is left out.
    if (!w->watch_tree(entry.path(), false, nullptr) && errno == ENOSPC) return Err(errno_error(ENOSPC));
  }
  try {
    // Started last, once folders_ is filled, because the map has no lock.
    w->thread_ = std::thread([raw = w.get()] { raw->run(); });
  } catch (const std::system_error& e) {
    return Err(VaultWatchError{VaultWatchError::Kind::System, e.what()});
  }
  return w;
}

VaultWatcher::~VaultWatcher() {
  // The flag is set before the write, so the woken loop finds it. Callbacks run on the joined
  // thread, so the watcher must not be destroyed from inside one.
  stop_.store(true);
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, since the loop polls and reads both descriptors.
  if (inotify_fd_ >= 0) ::close(inotify_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void VaultWatcher::inject_overflow() {
  overflow_injected_.store(true);
  const uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

bool VaultWatcher::watched_folder(const fs::path& parent, const std::string& name) const {
  // Changes there never reach the database, so their folders are not worth a watch.
  if (name.empty() || name[0] == '.') return false;
  // Only the top level is excluded: root/attachments is skipped, root/trips/attachments is
  // watched.
  return !(parent == root_ && name == "attachments");
}

bool VaultWatcher::watch_tree(const fs::path& folder, bool scan, std::vector<VaultEvent>* found) {
  // The watch is set before the listing, so an entry created in between shows up in one or the
  // other. It may show up in both, and a batch can then name a path twice.
  const int wd = options_.add_watch(inotify_fd_, folder.c_str(), kFileEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (wd < 0) return false;
  // For a folder already watched, inotify returns the same descriptor, so this replaces the stored
  // path instead of adding a second entry.
  folders_[wd] = folder;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const bool folder_entry = entry.is_directory(ec) && !entry.is_symlink(ec);
    if (folder_entry && watched_folder(folder, entry.path().filename().string())) {
      if (!watch_tree(entry.path(), scan, found) && errno == ENOSPC) return false;
    } else if (scan && found) {
      found->push_back({entry.path(), data::notes_vault::VaultEventKind::Plain});
    }
  }
  return true;
}

void VaultWatcher::forget_tree(const fs::path& folder) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    // Compares whole path components: forgetting /v/a drops /v/a and /v/a/b but keeps /v/ab.
    const auto [a, b] = std::mismatch(folder.begin(), folder.end(), it->second.begin(), it->second.end());
    if (a == folder.end()) {
      inotify_rm_watch(inotify_fd_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

void VaultWatcher::read_events(std::vector<VaultEvent>& pending, bool& overflow) {
  alignas(inotify_event) std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = ::read(inotify_fd_, buffer.data(), buffer.size());
    // The descriptor is non-blocking, so an emptied queue ends the loop here with EAGAIN.
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // Records vary in length. The offset moves on before any `continue` below, or a skipped
      // record would be read forever.
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      // Tested before the lookup because an overflow record carries descriptor -1, which belongs
      // to no folder.
      if (ev->mask & IN_Q_OVERFLOW) {
        overflow = true;
        continue;
      }
      auto folder = folders_.find(ev->wd);
      // Records still queued for a watch that forget_tree() removed, its IN_IGNORED among them,
      // end here.
      if (folder == folders_.end()) continue;
      if (ev->mask & IN_IGNORED) {
        folders_.erase(folder);
        continue;
      }
      if (ev->len == 0) continue;  // the watched folder itself
      const std::string name(ev->name);
      const fs::path parent = folder->second;
      const fs::path path = parent / name;
      if (ev->mask & IN_ISDIR) {
        // A watch follows the folder through a rename and would go on reporting the old path. The
        // matching IN_MOVED_TO, if the folder stays in the vault, sets new watches under the new
        // path.
        if (ev->mask & IN_MOVED_FROM) forget_tree(path);
        if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) && watched_folder(parent, name)) {
          if (!watch_tree(path, true, &pending))
            log::warn(kLogTarget,
                      "notes vault watcher cannot watch " + path.string() + ": " + errno_text(errno));
        }
      }
      pending.push_back({path, data::notes_vault::VaultEventKind::Plain});
    }
  }
}

void VaultWatcher::run() {
  using Clock = std::chrono::steady_clock;
  std::vector<VaultEvent> pending;
  bool overflow = false;
  bool settling = false;  // a burst is being gathered until `deadline`
  Clock::time_point deadline{};
  while (!stop_.load()) {
    int timeout = -1;
    if (settling) {
      // Rounded up, so 0.4 ms left waits 1 ms; a timeout of 0 would spin until the deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    std::array<pollfd, 2> fds{pollfd{inotify_fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      log::warn(kLogTarget, "notes vault watcher stopped: " + errno_text(errno));
      return;
    }
    if (stop_.load()) return;
    bool activity = false;
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      // Reading resets the eventfd counter; left unread, it would make every later poll return at
      // once.
      [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
      if (overflow_injected_.exchange(false)) {
        overflow = true;
        activity = true;
      }
    }
    if (fds[0].revents & POLLIN) {
      const size_t before = pending.size();
      const bool overflowed = overflow;
      read_events(pending, overflow);
      // Records that add no path, such as IN_IGNORED, do not restart the timer.
      activity = activity || pending.size() != before || overflow != overflowed;
    }
    if (activity) {
      // Folders created while events were lost have no watch yet.
      if (overflow) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
          const fs::directory_entry& entry = *it;
          if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
          if (!watched_folder(entry.path().parent_path(), entry.path().filename().string())) {
            it.disable_recursion_pending();
            continue;
          }
          const int wd = options_.add_watch(inotify_fd_, entry.path().c_str(),
                                            kFileEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
          if (wd >= 0) folders_[wd] = entry.path();
        }
      }
      // With a settle time of 300 ms, events at 0, 200 and 400 ms give one delivery at about 700
      // ms.
      deadline = Clock::now() + options_.settle;
      settling = true;
      continue;
    }
    if (settling && Clock::now() >= deadline) {
      settling = false;
      if (overflow) {
        overflow = false;
        // The full pass stands in for the gathered paths, so they are dropped.
        pending.clear();
        if (on_full_pass_) on_full_pass_();
      } else if (!pending.empty()) {
        std::vector<VaultEvent> batch = std::exchange(pending, {});
        if (on_batch_) on_batch_(batch);
      }
    }
  }
}

}  // namespace vek::app::startup
