#include "app/logic/startup/test_hooks.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/logic/startup/quit_signals.h"

namespace vek::app::main::test_hooks {

bool quit_when_shown() { return std::getenv(kQuitWhenShown) != nullptr; }

void hold_before(std::string_view step) {
  const char* wanted = std::getenv(kHoldBefore);
  if (!wanted || step != wanted) return;
  std::fprintf(stderr, "test hold: %s\n", wanted);
  std::fflush(stderr);
  if (quit_signals::fd() < 0) return;
  pollfd p{quit_signals::fd(), POLLIN, 0};
  // Bounded, so a variable left set never stops a run for good.
  while (::poll(&p, 1, 60'000) < 0 && errno == EINTR) {}
}

}  // namespace vek::app::main::test_hooks
