#pragma once
// Runs vek-mcp as a child with an environment of the test's own, feeds its standard
// input and collects what it writes; and a unix socket listener standing in for the
// application, which serves what it is told on a thread of its own. Waits are on the
// child's streams and exit, bounded by a generous deadline.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek::mcp::testing {

inline constexpr auto kDeadline = std::chrono::seconds(60);

struct ChildRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  bool timed_out = false;
};

struct ChildSpec {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // the whole environment
  std::filesystem::path cwd;
  std::string input;                                 // written to standard input, which is then closed
  bool hold_input = false;                           // ... or kept open until the child ends
  std::optional<std::filesystem::path> stdout_file;  // instead of a pipe
};

inline ChildRun run_program(const std::string& program, const ChildSpec& spec) {
  ::signal(SIGPIPE, SIG_IGN);  // the child may stop reading before the input ends
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};

  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (const auto& [k, v] : spec.env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = spec.cwd.string();
  const std::string out_file = spec.stdout_file ? spec.stdout_file->string() : std::string();

  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    if (spec.stdout_file) {
      int f = ::open(out_file.c_str(), O_WRONLY);
      if (f < 0) ::_exit(120);
      ::dup2(f, 1);
    } else {
      ::dup2(out[1], 1);
    }
    ::dup2(err[1], 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(121);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(122);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  ChildRun run;
  size_t written = 0;
  int in_fd = in[1];
  int held_fd = -1;
  if (spec.input.empty() && spec.hold_input) {
    held_fd = in_fd;
    in_fd = -1;
  } else if (spec.input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  } else {
    ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (fds[0] >= 0 || fds[1] >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (::poll(p, 3, 1000) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i], buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
    if (in_fd >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(in_fd, spec.input.data() + written, spec.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == spec.input.size()) {
        if (spec.hold_input) {
          held_fd = in_fd;
        } else {
          ::close(in_fd);
        }
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);
  if (held_fd >= 0) ::close(held_fd);
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

// A listening unix socket standing in for the application: it takes one connection on a
// thread of its own and meets it as told. By default it reads to the end of the input and
// then ends the session, as the application does once it has answered.
class Listener {
 public:
  enum class Serve {
    ReadToEnd,          // read to the end of the input, then close
    AnswerAfterTheEnd,  // the same, then write `answer` before closing
    CloseAtOnce,        // close without reading, as at the session cap
    AnswerThenClose,    // read the first line, write `answer`, close while the input stays open
  };

  explicit Listener(const std::filesystem::path& path, Serve serve = Serve::ReadToEnd,
                    std::string answer = {})
      : path_(path), serve_(serve), answer_(std::move(answer)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (p.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, p.data(), p.size());
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0;
    if (ok_) thread_ = std::thread([this] { serve_one(); });
  }
  ~Listener() {
    finish_serving();
    ::close(fd_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool ok() const { return ok_; }

  // What the connection sent until the listener closed it; none when nobody connected.
  // The listener then waits for the next connection.
  std::optional<std::string> take() {
    finish_serving();
    std::optional<std::string> out;
    if (connected_) out = std::move(got_);
    connected_ = false;
    got_.clear();
    stop_ = false;
    thread_ = std::thread([this] { serve_one(); });
    return out;
  }

  // Nobody connected since the last take.
  bool idle() {
    finish_serving();
    return !connected_;
  }

 private:
  void finish_serving() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the connection while the test runs the child; a test that asks for what came
  // stops the wait for a connection that never comes.
  void serve_one() {
    int c = -1;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (c < 0 && !stop_ && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (c < 0) return;
    connected_ = true;
    if (serve_ != Serve::CloseAtOnce) {
      char buf[65536];
      for (;;) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) {
          if (std::chrono::steady_clock::now() > deadline) break;
          continue;
        }
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n > 0) got_.append(buf, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EINTR)) break;
        if (serve_ == Serve::AnswerThenClose && got_.find('\n') != std::string::npos) break;
      }
    }
    if (serve_ == Serve::AnswerAfterTheEnd || serve_ == Serve::AnswerThenClose)
      (void)!::write(c, answer_.data(), answer_.size());
    ::close(c);
  }

  std::filesystem::path path_;
  Serve serve_;
  std::string answer_;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::string got_;
  std::thread thread_;
};

}  // namespace vek::mcp::testing
