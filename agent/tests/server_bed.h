#pragma once
// What the accept-loop and supervisor tests share: a runtime, a private folder for the
// socket, connections made as a client, the audit calls and log lines as events a test
// waits for (within a generous deadline).

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "agent/tests/session_harness.h"
#include "data/runtime.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::agent::testing {

// A unix stream connection to `path`; null when it was refused.
inline std::unique_ptr<Client> connect_to(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<Client>(fd);
}

// A bound, listening, non-blocking socket at `path`; -1 on failure.
inline int listen_at(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Things that happen on other threads, in order, and a wait for the n-th of them.
class Events {
 public:
  void add(std::string e) {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  // True once at least `n` events matching `pred` have happened.
  template <class P>
  bool wait_count(size_t n, P pred) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kDeadline, [&] {
      size_t k = 0;
      for (const auto& e : events_)
        if (pred(e)) ++k;
      return k >= n;
    });
  }
  bool wait_for(const std::string& e, size_t n = 1) {
    return wait_count(n, [&](const std::string& x) { return x == e; });
  }
  bool wait_containing(const std::string& part, size_t n = 1) {
    return wait_count(n, [&](const std::string& x) { return x.find(part) != std::string::npos; });
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
};

// Every log record written while it lives, as "LEVEL message field=value…".
class LogEvents : public Events {
 public:
  LogEvents() {
    vek::log::set_sink([this](const vek::log::Record& r) {
      std::string line = level(r.level) + " " + r.message;
      for (const auto& [k, v] : r.fields) line += " " + k + "=" + v;
      add(std::move(line));
    });
  }
  ~LogEvents() { vek::log::set_sink(nullptr); }

 private:
  static std::string level(vek::log::Level l) {
    switch (l) {
      case vek::log::Level::Warn: return "WARN";
      case vek::log::Level::Error: return "ERROR";
      default: return "INFO";
    }
  }
};

// The folder of the socket, owner-only as the application makes it. Short, so the socket
// path fits a unix address.
struct SocketDir {
  vek::data::testing::TempDir dir;
  std::filesystem::path folder = dir / "agent";
  std::filesystem::path socket = folder / "agent.sock";
  SocketDir() {
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
};

inline std::unique_ptr<vek::data::Runtime> test_runtime() {
  vek::data::RuntimeOptions ro;
  ro.workers = 4;
  return std::move(vek::data::Runtime::create(ro)).value();
}

}  // namespace vek::agent::testing
