#pragma once
// Watches the configuration folder (not its sub-folders) and, once a burst of changes to
// files named *.toml has settled, re-reads the three layers and publishes them. A reload
// that fails is logged, told to the caller once per distinct failure, and the last good
// layers stay published.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/config/config.h"
#include "core/result.h"
#include "data/error.h"
#include "data/latest_value.h"

namespace vek::data::config {

inline constexpr std::chrono::milliseconds kWatcherDebounce{200};

// Collects file events and says when they have settled: one restartable timer for the
// folder, restarted by every event. When it runs out, every path seen since the last
// batch is reported settled; while events keep coming, the paths are reported as still
// changing once per timeout period. Pure: the caller passes the time.
class Debouncer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Event {
    std::filesystem::path path;
    bool still_changing = false;
  };

  explicit Debouncer(std::chrono::nanoseconds timeout) : timeout_(timeout) {}

  void add(const std::filesystem::path& path, TimePoint now);
  // When the timer runs out; none while nothing is pending.
  std::optional<TimePoint> deadline() const;
  // The batch due at `now` (empty when nothing is due).
  std::vector<Event> fire(TimePoint now);

 private:
  std::chrono::nanoseconds timeout_;
  std::vector<std::filesystem::path> pending_;
  TimePoint last_event_{};
  TimePoint last_report_{};
};

// True for a file name whose text after the last "." is exactly "toml" (a name whose
// only dot is its first character has no extension).
bool is_toml_file_name(const std::filesystem::path& path);

// Called on the watcher's thread when a reload fails; the same failure again is not
// told twice until a reload succeeds.
using ReloadFailed = std::function<void(const DataError&)>;

class ConfigWatcher {
 public:
  ConfigWatcher(ConfigWatcher&&) noexcept;
  ConfigWatcher& operator=(ConfigWatcher&&) noexcept;
  // Stops watching and ends the thread.
  ~ConfigWatcher();

  // Starts at the layers read when the watcher was created (version 0).
  LatestValue<core::config::LayeredConfig>::Receiver& receiver();

  struct Impl;

 private:
  friend Result<ConfigWatcher, DataError> spawn_watcher(const std::filesystem::path&,
                                                        std::chrono::milliseconds, ReloadFailed);
  explicit ConfigWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Reads the layers of the folder (a file that cannot be read is an empty layer, as at
// start-up, so fixing it is picked up), then watches it on a thread of its own. Errors of
// the watch itself are "notify error: …".
Result<ConfigWatcher, DataError> spawn_watcher(const std::filesystem::path& folder,
                                               std::chrono::milliseconds debounce = kWatcherDebounce,
                                               ReloadFailed on_failure = {});

}  // namespace vek::data::config
