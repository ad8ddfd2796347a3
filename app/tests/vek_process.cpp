/*
 * Forks and execs the binary under test with a sandbox's environment, and captures both of its
 * output streams through pipes. A reader thread appends what arrives to buffers under a mutex and
 * signals a condition variable, which the waiting calls sleep on. Ending a run goes through one
 * reaping step that collects the exit status, joins the reader and closes the pipes, so the output
 * is complete afterwards. A private X server can be started the same way, and its name handed to a
 * run as the display.
 */
#include "app/tests/vek_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vek::app::testing {

namespace {

// Resets the descriptor to -1, so a second call cannot close a number that has since been reused.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// A signal takes precedence over the code, which stays -1 for a killed process: code 0 gives "exit
// status 0".
std::string describe(const Exit& e) {
  if (e.signal) return "killed by signal " + std::to_string(e.signal) + " (" + strsignal(e.signal) + ")";
  return "exit status " + std::to_string(e.code);
}

// Lives on the heap because the reader thread keeps a raw pointer to it: moving a VekProcess moves
// only the owning pointer. `mu` guards `out`, `err` and `ended`.
struct VekProcess::State {
  pid_t pid = -1;
  bool reaped = false;
  Exit exit;
  int out_fd = -1;
  int err_fd = -1;
  std::thread reader;

  mutable std::mutex mu;
  mutable std::condition_variable changed;
  std::string out;
  std::string err;
  bool ended = false;  // both streams closed

  // Reads both streams until the process closes them, so it never blocks on a full pipe.
  void read_all() {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* bufs[2] = {&out, &err};
    int open = 2;
    char chunk[4096];
    while (open > 0) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Locked only after the read, so callers can look at the buffers while the reader waits
        // for data.
        std::lock_guard lock(mu);
        if (n > 0) {
          bufs[i]->append(chunk, static_cast<size_t>(n));
        } else {
          // Zero is end of file and a negative result an error; either retires this stream while
          // the other goes on.
          fds[i].fd = -1;  // poll skips negative descriptors
          --open;
        }
        changed.notify_all();
      }
    }
    // Also reached when poll fails, so no waiter sleeps on until its deadline.
    std::lock_guard lock(mu);
    ended = true;
    changed.notify_all();
  }

  void reap(bool kill_first) {
    // Both `wait` and the destructor come here; once reaped, the pid may belong to another process
    // and must not be signalled or waited for again.
    if (reaped) return;
    if (kill_first) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    reaped = true;
    if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    // Join before closing: the reader still polls these descriptors until it sees both streams
    // end.
    if (reader.joinable()) reader.join();
    close_fd(out_fd);
    close_fd(err_fd);
  }
};

VekProcess::VekProcess(std::unique_ptr<State> state) : s_(std::move(state)) {}
VekProcess::VekProcess(VekProcess&&) noexcept = default;

VekProcess::~VekProcess() {
  // A moved-from object holds no state and has nothing to reap.
  if (s_) s_->reap(true);
}

VekProcess VekProcess::start(const Sandbox& sandbox, RunOptions options) {
  std::map<std::string, std::string> env = sandbox.environment();
  if (options.quit_when_shown) env["VEK_TEST_QUIT_WHEN_SHOWN"] = "1";
  if (options.hold_before) env["VEK_TEST_HOLD_BEFORE"] = *options.hold_before;
  if (options.display) {
    env.erase("QT_QPA_PLATFORM");
    env["DISPLAY"] = options.display->name();
  }
  // Applied last, so a test's own entries win over the sandbox's and those set above.
  for (auto& [name, value] : options.env) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }

  // Everything the child needs is made before fork: after it only exec-safe calls run.
  std::vector<std::string> env_lines;
  for (const auto& [name, value] : env) env_lines.push_back(name + "=" + value);
  // The pointers lead into `env_lines`, which must be full by now: another push_back could move
  // the strings and leave them dangling.
  std::vector<char*> envp;
  for (auto& line : env_lines) envp.push_back(line.data());
  envp.push_back(nullptr);
  std::string binary = VEK_BINARY;
  std::vector<std::string> args = {binary};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Close-on-exec keeps the pipe ends out of other programs started meanwhile; the dup2 copies in
  // the child lose the flag and survive exec. The parent must close its write ends, or the reader
  // would never see end of file.
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // A signal mask survives fork and exec, so signals blocked in the calling thread would
    // otherwise stay blocked in the binary.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::chdir(sandbox.home().c_str());
    ::execve(binary.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(null_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  auto state = std::make_unique<State>();
  state->pid = pid;
  state->out_fd = out_pipe[0];
  state->err_fd = err_pipe[0];
  State* raw = state.get();
  // Started last, once the descriptors it reads are set.
  state->reader = std::thread([raw] { raw->read_all(); });
  return VekProcess(std::move(state));
}

pid_t VekProcess::pid() const { return s_->pid; }

void VekProcess::send(int signo) const {
  if (!s_->reaped) ::kill(s_->pid, signo);
}

bool VekProcess::wait_for_stderr(std::string_view text, std::chrono::seconds deadline) const {
  std::unique_lock lock(s_->mu);
  // The end of output also wakes the wait, so the text is looked for once more to tell a match
  // from a process that ended without it.
  return s_->changed.wait_for(lock, deadline, [&] {
    return s_->err.find(text) != std::string::npos || s_->ended;
  }) && s_->err.find(text) != std::string::npos;
}

Exit VekProcess::wait(std::chrono::seconds deadline) {
  bool ended;
  {
    std::unique_lock lock(s_->mu);
    ended = s_->changed.wait_for(lock, deadline, [&] { return s_->ended; });
  }
  // On a timeout the process is killed first, and the result then carries SIGKILL as its signal. A
  // repeated call returns the stored result.
  s_->reap(!ended);
  return s_->exit;
}

std::string VekProcess::out() const {
  std::lock_guard lock(s_->mu);
  return s_->out;
}

std::string VekProcess::err() const {
  std::lock_guard lock(s_->mu);
  return s_->err;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The server writes the number of the display it found free to this descriptor.
  constexpr int kDisplayFd = 3;
  std::string fd_text = std::to_string(kDisplayFd);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text, "-nolisten", "tcp", "-screen", "0", screen};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    // When the pipe already landed on descriptor 3, dup2 onto itself would do nothing and leave
    // close-on-exec set, so the flag is cleared directly.
    if (fds[1] == kDisplayFd)
      ::fcntl(kDisplayFd, F_SETFD, 0);
    else
      ::dup2(fds[1], kDisplayFd);  // dup2 clears close-on-exec
    ::execvp("Xvfb", argv.data());
    ::_exit(127);
  }
  ::close(null_fd);
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // One 30-second budget for the whole answer, however many reads it takes.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The number may arrive in pieces; only the newline shows it is complete. "99\n" becomes ":99".
  while (pid_ > 0 && number.find('\n') == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[32];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
  // Makes a second stop harmless, and keeps -1 away from kill, where it would address every
  // process the caller may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  pid_ = -1;
}

Outcome run_vek(const Sandbox& sandbox, RunOptions options) {
  VekProcess p = VekProcess::start(sandbox, std::move(options));
  // Must come before the output is read: it joins the reader, so both buffers are final.
  Exit exit = p.wait();
  return {exit, p.out(), p.err()};
}

}  // namespace vek::app::testing
