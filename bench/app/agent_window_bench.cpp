// The get_app_state round trip through the real window: Vek started through the harness on
// the seeded S portfolio with agent access on, one agent session on its socket, and each
// iteration one tools/call that the session hands to the UI bridge, the bridge to the
// window's mailbox, and the window's drain answers on this thread's event loop. Timed from
// the request's write to the end of its answer line; p50 and p99 are reported in ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"

namespace {

namespace fs = std::filesystem;
namespace testing = vek::app::testing;
using Clock = std::chrono::steady_clock;

// One agent session read on this thread's event loop, so the window keeps draining while a
// call waits for its answer.
class AgentSession {
 public:
  explicit AgentSession(const fs::path& socket) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = socket.string();
    std::copy(p.begin(), p.end(), addr.sun_path);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  AgentSession(const AgentSession&) = delete;
  AgentSession& operator=(const AgentSession&) = delete;
  ~AgentSession() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool connected() const { return fd_ >= 0; }

  // Writes the line; a request's answer line follows, none when the session ended or said
  // nothing within 30 s.
  bool send(const std::string& line) {
    const std::string out = line + "\n";
    size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  std::optional<std::string> exchange(const std::string& line) {
    if (!send(line)) return std::nullopt;
    QEventLoop loop;
    QSocketNotifier readable(fd_, QSocketNotifier::Read);
    bool ended = false;
    auto take = [&] {
      char chunk[65536];
      for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
          buffer_.append(chunk, static_cast<size_t>(n));
          continue;
        }
        if (n == 0) ended = true;
        break;
      }
      if (ended || buffer_.find('\n') != std::string::npos) loop.quit();
    };
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, take);
    QTimer::singleShot(30'000, &loop, [&] {
      ended = true;
      loop.quit();
    });
    take();
    if (!ended && buffer_.find('\n') == std::string::npos) loop.exec();
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string got = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return got;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

double p(std::vector<double> ms, double q) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
}

// Vek's agent session, initialized, on the running window; none (with `failure` said)
// when access could not be switched on.
std::unique_ptr<AgentSession> open_session(testing::Harness& harness, testing::Running& app,
                                           std::string& failure) {
  if (!app.wait_for_startup()) {
    failure = "the start-up did not finish";
    return nullptr;
  }
  app.state().agent.enabled.set(true);
  app.state().agent.cap_app.set(true);
  const fs::path socket = harness.sandbox().data_dir() / "agent" / "agent.sock";
  if (!app.wait_until([&] { return fs::exists(socket); })) {
    failure = "no agent socket";
    return nullptr;
  }
  auto session = std::make_unique<AgentSession>(socket);
  const auto hello =
      session->connected()
          ? session->exchange(
                R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})")
          : std::nullopt;
  if (!hello || !session->send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})")) {
    failure = "the agent session did not start";
    return nullptr;
  }
  return session;
}

void BM_GetAppStateThroughTheWindow(benchmark::State& state) {
  testing::HarnessOptions options;
  options.seed = testing::Seed::S;
  options.env = {{"VEK_LOG", "off"}};
  testing::Harness harness(std::move(options));
  std::vector<double> ms;
  std::string failure;
  const testing::Ended end = harness.run([&](testing::Running& app) {
    const auto session = open_session(harness, app, failure);
    if (!session) return;
    int id = 1;
    for (auto _ : state) {
      const std::string call = R"({"jsonrpc":"2.0","id":)" + std::to_string(id++) +
                               R"(,"method":"tools/call","params":{"name":"get_app_state","arguments":{}}})";
      const auto start = Clock::now();
      const auto answer = session->exchange(call);
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      if (!answer || answer->find("\"structuredContent\"") == std::string::npos) {
        failure = "get_app_state was not served: " + answer.value_or("no answer");
        state.SkipWithError(failure.c_str());
        break;
      }
      state.SetIterationTime(took);
      ms.push_back(took * 1000);
    }
  });
  if (failure.empty() && !end.clean()) failure = "the window did not run: " + end.error;
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["get_app_state_p50_ms"] = p(ms, 0.50);
  state.counters["get_app_state_p99_ms"] = p(ms, 0.99);
}
BENCHMARK(BM_GetAppStateThroughTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
