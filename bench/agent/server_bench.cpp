// The agent server as a client meets it: how long from switching access on until the
// socket is bound, and connect plus initialize, both straight to the socket and through a
// freshly spawned vek-mcp (spawn, relay connect, initialize answered). The database is a
// freshly migrated, empty vek.db: initialize reads nothing from it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/capabilities.h"
#include "agent/tests/server_bed.h"
#include "data/db/db.h"

extern char** environ;

namespace {
namespace server_bench_detail {

namespace fs = std::filesystem;
using vek::agent::testing::Client;
using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(30);

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Gives a measured sample, not an interpolation: of 200 sorted values 0.50 takes the 100th and
// 0.99 the 198th. An empty vector has no valid rank.
double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// A data folder with a migrated vek.db and an owner-only agent folder, and a supervisor
// over it with access off.
class Server {
 public:
  Server() {
    // mkdtemp writes the chosen name over the Xs, so this must be a writable array, and it is read
    // only after the call.
    char tmpl[] = "/tmp/vek-agent-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    data_dir = tmpl;
    fs::create_directory(data_dir / "agent");
    fs::permissions(data_dir / "agent", fs::perms::owner_all);
    if (!vek::data::db::open(data_dir / "vek.db", vek::data::sql::OpenMode::ReadWriteCreate)) std::abort();

    auto [tx, rx] = vek::agent::AgentAccess::make(false);
    access.emplace(std::move(tx));
    auto [caps_tx, caps_rx] = vek::agent::AgentCapabilities::make(vek::agent::CapabilitySet{});
    caps.emplace(std::move(caps_tx));
    vek::agent::bridge::SupervisorInputs in;
    in.runtime = runtime->handle();
    in.socket_path = socket();
    in.database_path = data_dir / "vek.db";
    in.benchmark_symbol = "SPY";
    in.slot = slot;
    in.presence = presence;
    in.activity = std::make_shared<vek::agent::ActivityLog>();
    in.settings = std::make_shared<vek::agent::AgentSettings>(caps_rx);
    supervisor = vek::agent::bridge::start_agent_server(std::move(rx), std::move(in));
  }
  // The order matters: dropping the sender is the only signal given here for the supervisor thread
  // to end, so a join before it could wait for ever. The folder goes last, once the server and the
  // runtime, which use the database and socket in it, have been stopped.
  ~Server() {
    access.reset();
    supervisor.join();
    vek::agent::bridge::stop_agent_server(*slot);
    runtime->shutdown();
    fs::remove_all(data_dir);
  }

  fs::path socket() const { return data_dir / "agent" / "agent.sock"; }

  void wait(bool listening, size_t active = 0) {
    // Both values must match exactly, so switch_to, which leaves active at 0, also waits for the
    // last session to go.
    if (!presence->wait_for([&](const auto& p) { return p.listening == listening && p.active == active; },
                            kWait))
      std::abort();
  }
  void switch_to(bool on) {
    access->send(on);
    wait(on);
  }

  fs::path data_dir;
  std::unique_ptr<vek::data::Runtime> runtime = vek::agent::testing::test_runtime();
  std::shared_ptr<vek::agent::bridge::AgentServerSlot> slot =
      std::make_shared<vek::agent::bridge::AgentServerSlot>();
  std::shared_ptr<vek::agent::socket::AgentPresence> presence =
      std::make_shared<vek::agent::socket::AgentPresence>();
  // Optional because the channel is made in the constructor's body, and because the destructor
  // must drop the sender before it joins the thread.
  std::optional<vek::agent::AgentAccess::Sender> access;
  std::optional<vek::agent::AgentCapabilities::Sender> caps;
  std::thread supervisor;
};

void BM_SwitchOnToBoundSocket(benchmark::State& state) {
  Server server;
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    server.switch_to(true);
    const double took = micros(Clock::now() - t0);
    us.push_back(took);
    state.SetIterationTime(took / 1e6);
    server.switch_to(false);
  }
  state.counters["p50_us"] = percentile(us, 0.50);
  state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_SwitchOnToBoundSocket)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_ConnectInitializeDirect(benchmark::State& state) {
  Server server;
  server.switch_to(true);
  const std::string init = vek::agent::testing::initialize_line();
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      // The client lives in this block alone: its end closes the connection, after the time is
      // taken and before the wait for no active session, which would otherwise run out.
      auto c = vek::agent::testing::connect_to(server.socket());
      if (!c || !c->send(init) || !c->read_line()) std::abort();
      const double took = micros(Clock::now() - t0);
      us.push_back(took);
      state.SetIterationTime(took / 1e6);
    }
    // Four sessions at most: each one has gone before the next connects.
    server.wait(true, 0);
  }
  state.counters["p50_us"] = percentile(us, 0.50);
  state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_ConnectInitializeDirect)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1000);

// vek-mcp with its standard input and output piped; VEK_DATA_DIR names the folder.
struct Relay {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
};

Relay spawn_relay(const fs::path& data_dir) {
  int to[2], from[2];
  // Close-on-exec keeps the pipes' original descriptors out of the child; the dup2 copies below
  // lose the flag and stay. Without it vek-mcp would hold the write end of its own input and never
  // read end of file there.
  if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&fa, from[1], STDOUT_FILENO);
  // Must outlive the spawn, as envp points into it. It is the child's whole environment: nothing
  // of the bench's own is passed on.
  const std::string env_dir = "VEK_DATA_DIR=" + data_dir.string();
  char* argv[] = {const_cast<char*>(VEK_MCP_PROGRAM), nullptr};
  char* envp[] = {const_cast<char*>(env_dir.c_str()), nullptr};
  Relay r;
  if (posix_spawn(&r.pid, VEK_MCP_PROGRAM, &fa, nullptr, argv, envp) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  ::close(to[0]);
  ::close(from[1]);
  // The caller now owns these two descriptors and the pid. With the child's ends closed here, a
  // relay that exits early shows as end of file in read_line instead of a hang.
  r.in = to[1];
  r.out = from[0];
  return r;
}

bool write_line(int fd, std::string line) {
  line += '\n';
  const char* p = line.data();
  size_t n = line.size();
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    // A pipe may take part of the line: of 100 bytes with 60 taken, the next write starts at byte
    // 60 with 40 left.
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool read_line(int fd) {
  char c;
  for (;;) {
    // One byte at a time, so nothing after the newline is taken from the pipe; the answer's text
    // is dropped, as only its arrival counts.
    const ssize_t r = ::read(fd, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (c == '\n') return true;
  }
}

void BM_ConnectInitializeThroughMcp(benchmark::State& state) {
  Server server;
  server.switch_to(true);
  const std::string init = vek::agent::testing::initialize_line();
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Relay r = spawn_relay(server.data_dir);
    if (!write_line(r.in, init) || !read_line(r.out)) std::abort();
    const double took = micros(Clock::now() - t0);
    us.push_back(took);
    state.SetIterationTime(took / 1e6);
    ::close(r.in);
    ::close(r.out);
    int status = 0;
    // Reaps the relay so that no zombie is left per round, and starts again if a signal interrupts
    // it. It has no time limit, so it relies on vek-mcp exiting once its pipes are closed.
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {}
    server.wait(true, 0);
  }
  state.counters["p50_us"] = percentile(us, 0.50);
  state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_ConnectInitializeThroughMcp)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

}  // namespace server_bench_detail
}  // namespace
