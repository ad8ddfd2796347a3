// vek-mcp as an agent host meets it: how long from spawning the program until the first
// byte the host writes reaches the application's socket, and how fast a 16 MiB line
// passes in each direction. A local listener stands in for the application.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const kProgram = VEK_MCP_PROGRAM;
constexpr size_t kLine = size_t{16} << 20;

// A pipe or socket may take only part of the data, so the rest is offered again. With SIGPIPE
// ignored, as both benchmarks set it, a closed reader gives false here instead of ending the
// process.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads until `n` bytes arrived; false when the stream ended first.
bool read_n(int fd, size_t n) {
  std::vector<char> buf(1 << 16);
  while (n > 0) {
    // The bytes are counted and dropped. Capping the request at `n` leaves anything after the
    // awaited bytes in the stream.
    ssize_t r = ::read(fd, buf.data(), std::min(n, buf.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    n -= static_cast<size_t>(r);
  }
  return true;
}

class Listener {
 public:
  Listener() {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a literal.
    char tmpl[] = "/tmp/vek-mcp-bench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ + "/agent.sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path is 36 characters long, well within the 108 bytes Linux gives sun_path; a longer
    // folder name has to stay under that.
    std::strcpy(addr.sun_path, path_.c_str());
    // The socket listens before any program is spawned, so a connection made ahead of accept()
    // waits in the queue.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)
      std::abort();
  }
  ~Listener() {
    ::close(fd_);
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return path_; }
  int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

 private:
  std::string dir_, path_;
  int fd_;
};

// Holds plain values and has no destructor: the process and both pipe ends stay until finish() is
// called, once for each spawn.
struct Child {
  pid_t pid = -1;
  int in = -1;   // the program's standard input
  int out = -1;  // the program's standard output

  static Child spawn(const std::string& socket) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the program. If it inherited the write end
    // of its own input, it would not see that input end. The copies made by dup2 on 0 and 1 stay
    // open across the exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // argv wants writable characters, and these strings own them until posix_spawn returns.
    std::string arg0 = kProgram, arg1 = "--socket", arg2 = socket;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    Child c;
    if (posix_spawn(&c.pid, kProgram, &fa, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    c.in = in[1];
    c.out = out[0];
    return c;
  }

  // Closing the pipes tells the program that its host has gone; waitpid then collects it, and
  // blocks until it exits.
  void finish() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    int status;
    ::waitpid(pid, &status, 0);
  }
};

double percentile(const std::vector<double>& v, double q) {
  std::vector<double> s(v);
  std::sort(s.begin(), s.end());
  // Nearest rank: adding just under one and truncating rounds up. For 200 values, 0.50 gives rank
  // 100 and 0.99 gives rank 198, stored at index 197. The list must not be empty.
  size_t rank = static_cast<size_t>(q * static_cast<double>(s.size()) + 0.999999);
  return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
}

// Spawn to the first relayed byte, one spawn per repetition.
void BM_StartupToFirstByte(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  Listener app;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Child child = Child::spawn(app.path());
    // The line is written before the connection is accepted; the pipe holds its three bytes until
    // the program reads them.
    if (!write_all(child.in, "{}\n", 3)) std::abort();
    int conn = app.accept();
    char byte;
    if (conn < 0 || ::read(conn, &byte, 1) != 1) std::abort();
    const auto t1 = std::chrono::steady_clock::now();
    // Manual timing counts only this span, so closing the connection and waiting for the program
    // to exit are left out.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    ::close(conn);
    child.finish();
  }
}
BENCHMARK(BM_StartupToFirstByte)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.50); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); })
    ->ReportAggregatesOnly(true);

// One 16 MiB line through a running relay: host to application (arg 0) or back (arg 1).
void BM_Line16MiB(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  const bool upstream = state.range(0) == 0;
  // The newline is part of the 16 MiB, so the x's stop one byte short.
  std::string line(kLine - 1, 'x');
  line += '\n';
  Listener app;
  for (auto _ : state) {
    state.PauseTiming();
    Child child = Child::spawn(app.path());
    // Waiting for the connection here keeps process start and connecting out of the transfer time.
    int conn = app.accept();
    if (conn < 0) std::abort();
    const int to = upstream ? child.in : conn;
    const int from = upstream ? conn : child.out;
    state.ResumeTiming();

    // The pipe and socket buffers hold far less than 16 MiB, so one thread that wrote everything
    // before reading would block for good.
    std::thread writer([&] { write_all(to, line.data(), line.size()); });
    if (!read_n(from, line.size())) std::abort();
    // The writer still uses `to`, so it has to end before the descriptors are closed.
    writer.join();

    state.PauseTiming();
    ::close(conn);
    child.finish();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLine));
}
// Real time is reported because much of the work is done by the spawned program and the writer
// thread, which this thread's CPU time leaves out.
BENCHMARK(BM_Line16MiB)->ArgName("downstream")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
