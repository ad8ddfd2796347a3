// The `vek` desktop application.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/logic/startup/startup.h"
#include "app/ui/startup/qt_host.h"

int main(int argc, char** argv) {
  // A peer that hangs up must never end the application.
  std::signal(SIGPIPE, SIG_IGN);
  vek::app::ui::QtHost host(argc, argv);
  vek::app::main::Platform platform = vek::app::ui::desktop_platform(host);
  vek::app::main::StartupContext ctx;
  int status = vek::app::main::run(platform, ctx);
  // Background work is not awaited: end here rather than join the runtime's workers.
  std::fflush(nullptr);
  std::_Exit(status);
}
