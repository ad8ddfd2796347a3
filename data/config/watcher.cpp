#include "data/config/watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "data/config/config_store.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::data::config {

namespace fs = std::filesystem;
using core::config::LayeredConfig;

// Outside the unnamed namespace: the watcher's state holds one.
namespace watcher_detail {
// What a failed reload tells, and the failure told last (none after a good reload).
struct FailureReport {
  ReloadFailed tell;
  std::optional<std::string> told;
};
}  // namespace watcher_detail

namespace {

using watcher_detail::FailureReport;

constexpr std::string_view kLogTarget = "vek_data::config::watcher";

// Reloads at the first settled *.toml event of the batch and ignores the rest. A failed
// reload keeps every layer as it was: one broken file must not drop the settings of a
// good one halfway through an edit.
void handle_batch(const fs::path& folder, const std::vector<Debouncer::Event>& batch,
                  LatestValue<LayeredConfig>::Sender& sender, FailureReport& failures) {
  for (const Debouncer::Event& e : batch) {
    if (e.still_changing || !is_toml_file_name(e.path)) continue;
    auto layers = read_layers(folder);
    if (layers) {
      failures.told.reset();
      sender.send(std::move(layers).value());
    } else {
      const std::string message = layers.error().fmt();
      // Told before it is logged, so whoever reads the log line finds the caller told.
      if (failures.tell && failures.told != message) failures.tell(layers.error());
      failures.told = message;
      log::warn(kLogTarget, "config reload failed: " + message);
    }
    return;
  }
}

}  // namespace

void Debouncer::add(const fs::path& path, TimePoint now) {
  if (pending_.empty()) last_report_ = now;
  if (std::find(pending_.begin(), pending_.end(), path) == pending_.end()) pending_.push_back(path);
  last_event_ = now;
}

std::optional<Debouncer::TimePoint> Debouncer::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return std::min(last_event_, last_report_) + timeout_;
}

std::vector<Debouncer::Event> Debouncer::fire(TimePoint now) {
  std::vector<Event> out;
  if (pending_.empty()) return out;
  if (now >= last_event_ + timeout_) {
    for (fs::path& p : pending_) out.push_back({std::move(p), false});
    pending_.clear();
  } else if (now >= last_report_ + timeout_) {
    for (const fs::path& p : pending_) out.push_back({p, true});
    last_report_ = now;
  }
  return out;
}

bool is_toml_file_name(const fs::path& path) {
  std::string name = path.filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return name.compare(dot + 1, std::string::npos, "toml") == 0;
}

struct ConfigWatcher::Impl {
  fs::path folder;
  int inotify_fd = -1;
  int stop_fd = -1;
  std::chrono::milliseconds debounce;
  watcher_detail::FailureReport failures;
  std::optional<LatestValue<LayeredConfig>::Sender> sender;
  std::optional<LatestValue<LayeredConfig>::Receiver> receiver;
  std::thread thread;

  ~Impl() {
    if (thread.joinable()) {
      uint64_t one = 1;
      [[maybe_unused]] ssize_t w = ::write(stop_fd, &one, sizeof one);
      thread.join();
    }
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }

  void run() {
    Debouncer debouncer(debounce);
    alignas(inotify_event) char buf[16 * 1024];
    while (true) {
      int timeout_ms = -1;
      if (auto deadline = debouncer.deadline()) {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        timeout_ms = static_cast<int>(std::max<int64_t>(0, left.count()));
      }
      pollfd fds[2] = {{stop_fd, POLLIN, 0}, {inotify_fd, POLLIN, 0}};
      int n = ::poll(fds, 2, timeout_ms);
      if (n < 0 && errno != EINTR) return;
      if (fds[0].revents) return;
      if (n > 0 && (fds[1].revents & POLLIN)) {
        ssize_t len = ::read(inotify_fd, buf, sizeof buf);
        auto now = std::chrono::steady_clock::now();
        for (ssize_t off = 0; len > 0 && off < len;) {
          const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
          // An overflowed queue is an error report: nothing to reload from it.
          if (!(ev->mask & IN_Q_OVERFLOW) && ev->len > 0) debouncer.add(folder / ev->name, now);
          off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
      }
      auto now = std::chrono::steady_clock::now();
      if (auto deadline = debouncer.deadline(); deadline && now >= *deadline)
        handle_batch(folder, debouncer.fire(now), *sender, failures);
    }
  }
};

ConfigWatcher::ConfigWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ConfigWatcher::ConfigWatcher(ConfigWatcher&&) noexcept = default;
ConfigWatcher& ConfigWatcher::operator=(ConfigWatcher&&) noexcept = default;
ConfigWatcher::~ConfigWatcher() = default;

LatestValue<LayeredConfig>::Receiver& ConfigWatcher::receiver() { return *impl_->receiver; }

Result<ConfigWatcher, DataError> spawn_watcher(const fs::path& folder, std::chrono::milliseconds debounce,
                                               ReloadFailed on_failure) {
  LayersRead read = read_layers_each(folder);
  LayeredConfig layers = std::move(read.layers);
  auto impl = std::make_unique<ConfigWatcher::Impl>();
  impl->folder = folder;
  impl->debounce = debounce;
  impl->failures.tell = std::move(on_failure);
  // What start-up already told is not told again by the first reload that fails the same way.
  if (!read.problems.empty()) impl->failures.told = read.problems.front();
  auto [tx, rx] = LatestValue<LayeredConfig>::make(std::move(layers));
  impl->sender.emplace(std::move(tx));
  impl->receiver.emplace(std::move(rx));

  impl->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (impl->inotify_fd < 0) return Err(DataError::notify(private_file::os_error(errno)));
  impl->stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (impl->stop_fd < 0) return Err(DataError::notify(private_file::os_error(errno)));
  // The folder only: editors that save by renaming over a file show up as a move into it.
  const uint32_t mask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM |
                        IN_MOVED_TO | IN_ONLYDIR;
  if (::inotify_add_watch(impl->inotify_fd, folder.c_str(), mask) < 0)
    return Err(DataError::notify(private_file::os_error(errno)));
  try {
    ConfigWatcher::Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
  } catch (const std::system_error& e) {
    return Err(DataError::notify(e.what()));
  }
  return ConfigWatcher(std::move(impl));
}

}  // namespace vek::data::config
