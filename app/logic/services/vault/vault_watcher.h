#pragma once
// A recursive watch of a notes vault on inotify, with one thread and one settle timer:
// every event restarts the timer, and once the folder has been quiet for the settle time
// the paths seen meanwhile are delivered together. New folders are watched as they appear
// and scanned for what landed in them before their watch existed; symbolic links below
// the root are never followed. When the kernel dropped events, the delivery is a request
// for a full pass instead of a batch.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "data/notes_vault/reconcile.h"

namespace vek::app::startup {

inline constexpr std::chrono::milliseconds kVaultSettleTime{300};

// Why the watch could not start: the system's text, and whether the kernel's limit of
// watches was reached.
struct VaultWatchError {
  enum class Kind : uint8_t { WatchLimit, System };
  Kind kind = Kind::System;
  std::string message;
  friend bool operator==(const VaultWatchError&, const VaultWatchError&) = default;
};

class VaultWatcher {
 public:
  using Batch = std::function<void(const std::vector<data::notes_vault::VaultEvent>&)>;
  using FullPass = std::function<void()>;
  // inotify_add_watch as the watcher calls it; tests stand in for the kernel's limits.
  using AddWatch = std::function<int(int fd, const char* path, uint32_t mask)>;

  struct Options {
    std::chrono::milliseconds settle = kVaultSettleTime;
    AddWatch add_watch;  // none: the system call
  };

  // Watches `root` and every folder below it (hidden ones and the top-level attachments
  // folder aside).
  static vek::Result<std::unique_ptr<VaultWatcher>, VaultWatchError> start(std::filesystem::path root,
                                                                           Batch on_batch,
                                                                           FullPass on_full_pass,
                                                                           Options options);
  static vek::Result<std::unique_ptr<VaultWatcher>, VaultWatchError> start(std::filesystem::path root,
                                                                           Batch on_batch,
                                                                           FullPass on_full_pass) {
    return start(std::move(root), std::move(on_batch), std::move(on_full_pass), Options{});
  }

  // Stops the thread; a delivery in progress finishes first.
  ~VaultWatcher();
  VaultWatcher(const VaultWatcher&) = delete;
  VaultWatcher& operator=(const VaultWatcher&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // As if the kernel's event queue had overflowed.
  void inject_overflow();

 private:
  VaultWatcher(std::filesystem::path root, Batch on_batch, FullPass on_full_pass, Options options);
  // Watches `folder` and the folders below it; with `scan`, also reports every entry found.
  // False with errno set when the watch of `folder` itself failed.
  bool watch_tree(const std::filesystem::path& folder, bool scan,
                  std::vector<data::notes_vault::VaultEvent>* found);
  void forget_tree(const std::filesystem::path& folder);
  bool watched_folder(const std::filesystem::path& parent, const std::string& name) const;
  void read_events(std::vector<data::notes_vault::VaultEvent>& pending, bool& overflow);
  void run();

  std::filesystem::path root_;
  Batch on_batch_;
  FullPass on_full_pass_;
  Options options_;
  int inotify_fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> overflow_injected_{false};
  std::map<int, std::filesystem::path> folders_;  // watch descriptor to folder; the thread's own
  std::thread thread_;
};

}  // namespace vek::app::startup
