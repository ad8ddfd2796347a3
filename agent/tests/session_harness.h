#pragma once
// One agent session over a socketpair, with the test holding the client's end: raw lines
// in, raw lines out. Every wait ends on an event (a line, the end of the stream, the
// session letting go of its completion) within a generous deadline.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/context.h"
#include "agent/socket/session.h"
#include "agent/tests/fake_router.h"
#include "data/runtime.h"

namespace vek::agent::testing {

inline constexpr auto kDeadline = std::chrono::seconds(30);

// The client's end of the connection.
class Client {
 public:
  explicit Client(int fd) : fd_(fd) {}
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { close(); }

  // Writes the bytes whole (blocking).
  bool send_raw(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool send(std::string_view line) { return send_raw(std::string(line) + "\n"); }

  // The next line without its line feed; none at the end of the stream or the deadline.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto lf = buf_.find('\n'); lf != std::string::npos) {
        std::string line = buf_.substr(0, lf);
        buf_.erase(0, lf + 1);
        return line;
      }
      if (eof_ || !fill(until)) return std::nullopt;
    }
  }

  // Reads until the session closes the stream; false when it did not within the deadline.
  // `rest` gets whatever arrived meanwhile.
  bool wait_closed(std::string* rest = nullptr) {
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (!eof_)
      if (!fill(until)) break;
    if (rest) *rest = std::exchange(buf_, {});
    return eof_;
  }

  void shutdown_write() { ::shutdown(fd_, SHUT_WR); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool fill(std::chrono::steady_clock::time_point until) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) return true;
    if (r <= 0) return false;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
      eof_ = true;
      return true;
    }
    buf_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int fd_;
  std::string buf_;
  bool eof_ = false;
};

// A runtime, the shared agent state and one session whose other end is `client`.
class SessionHarness {
 public:
  explicit SessionHarness(socket::SessionOptions options = {},
                          std::vector<ToolRecord> tools = basic_tools()) {
    vek::data::RuntimeOptions ro;
    ro.workers = 4;
    runtime_ = std::move(vek::data::Runtime::create(ro)).value();
    context_ = std::make_shared<AgentContext>();
    context_->activity = std::make_shared<ActivityLog>();
    context_->clock = clock_;
    context_->audit = [this](const std::string& action, const std::string& detail) {
      std::lock_guard lock(mu_);
      audits_.emplace_back(action, detail);
    };
    presence = std::make_shared<socket::AgentPresence>();
    counter = std::make_shared<socket::SessionCounter>(0);
    held = std::make_shared<HeldCalls>();
    tools_ = std::move(tools);
    client = open(options);
  }

  ~SessionHarness() {
    client->close();
    runtime_->shutdown();
    held->clear();
  }

  // Another session on the same shared state.
  std::unique_ptr<Client> open(socket::SessionOptions options = {}) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
    counter->fetch_add(1);  // the accept loop counts a session before it starts it
    socket::SessionShared shared;
    shared.context = context_;
    shared.build_router = [tools = tools_, held = held](const std::shared_ptr<const AgentContext>&) {
      return std::make_unique<FakeRouter>(tools, held);
    };
    shared.presence = presence;
    shared.counter = counter;
    shared.cancel = stop.child();
    shared.completion = done.sender();
    socket::serve_connection(runtime_->handle().io(), fds[0], std::move(shared), options);
    return std::make_unique<Client>(fds[1]);
  }

  // True once every session has let go of its completion.
  bool wait_ended() { return done.wait_for(kDeadline); }

  std::vector<std::pair<std::string, std::string>> audits() {
    std::lock_guard lock(mu_);
    return audits_;
  }

  std::shared_ptr<vek::data::ManualClock> clock_ = std::make_shared<vek::data::ManualClock>(
      std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(9));
  std::shared_ptr<AgentContext> context_;
  std::shared_ptr<socket::AgentPresence> presence;
  std::shared_ptr<socket::SessionCounter> counter;
  std::shared_ptr<HeldCalls> held;
  CancelToken stop;
  CompletionReceiver done;
  std::unique_ptr<Client> client;

 private:
  std::unique_ptr<vek::data::Runtime> runtime_;
  std::vector<ToolRecord> tools_;
  std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> audits_;
};

// An initialize request line.
inline std::string initialize_line(std::string_view revision = "2025-11-25",
                                   std::string_view client = "test-agent", int id = 1) {
  std::string name;
  vek::core::json::append_string(name, client);
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"initialize","params":{"protocolVersion":")" + std::string(revision) +
         R"(","capabilities":{},"clientInfo":{"name":)" + name + R"(,"version":"1.0"}}})";
}

// A ping request line.
inline std::string ping_line(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})";
}

}  // namespace vek::agent::testing
