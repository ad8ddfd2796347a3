/*
 * Makes the first quit request visible in two ways, as an atomic number to poll and as a pipe
 * whose read end becomes readable. Signals and direct callers both go through request.
 */
#include "app/logic/startup/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vek::app::startup::quit_signals {

namespace {
// Lock-free, so the handler may touch them.
std::atomic<int> first_signal{0};
int pipe_fds[2] = {-1, -1};

void on_signal(int signo) {
  // The write in request can change errno, and the interrupted code must find its own value.
  int saved_errno = errno;
  request(signo);
  errno = saved_errno;
}
}  // namespace

void install() {
  if (pipe_fds[0] >= 0) return;
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &sa, nullptr);
}

int requested() { return first_signal.load(); }

int fd() { return pipe_fds[0]; }

void request(int signo) {
  int none = 0;
  // Later requests fail the exchange, so the first signal's number stays.
  if (!first_signal.compare_exchange_strong(none, signo)) return;
  // One byte, never read: the descriptor stays readable for every watcher.
  if (pipe_fds[1] >= 0) {
    char b = 1;
    ssize_t ignored = ::write(pipe_fds[1], &b, 1);
    (void)ignored;
  }
}

void reset_for_tests() {
  first_signal.store(0);
  if (pipe_fds[0] >= 0) {
    char buf[16];
    while (::read(pipe_fds[0], buf, sizeof buf) > 0) {}
  }
}

}  // namespace vek::app::startup::quit_signals
