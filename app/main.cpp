// The `vek` desktop application.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/logic/startup/startup.h"
#include "app/ui/startup/qt_host.h"

int main(int argc, char** argv) {
  // A peer that hangs up must never end the application.
  std::signal(SIGPIPE, SIG_IGN);
  // With an arena per worker thread the allocator keeps each one's freed blocks apart, and a
  // start at the largest portfolio left about a hundred megabytes of them resident. Four
  // keep that off without the start's workers waiting on each other (two slowed it several
  // times over). Set before the first thread starts; the variable of the same name still
  // overrides it.
  if (!std::getenv("MALLOC_ARENA_MAX")) ::mallopt(M_ARENA_MAX, 4);
  // Left to itself the allocator raises its mmap threshold to the largest block freed, so
  // after the start's big reads (a ledger, the bars) every later large vector comes from
  // the arenas and its pages stay behind once freed: about 45 MB at the largest portfolio.
  // A fixed threshold keeps each large block in its own mapping, given back when freed.
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  vek::app::ui::QtHost host(argc, argv);
  vek::app::startup::Platform platform = vek::app::ui::desktop_platform(host);
  platform.end_after_shutdown = [] {
    std::fflush(nullptr);
    std::_Exit(0);
  };
  vek::app::startup::StartupContext ctx;
  int status = vek::app::startup::run(platform, ctx);
  // Background work is not awaited: end here rather than join the runtime's workers.
  std::fflush(nullptr);
  std::_Exit(status);
}
