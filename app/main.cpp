// The `vek` desktop application.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "app/logic/animation/reduce_motion.h"
#include "app/logic/main/startup/startup.h"
#include "app/ui/animation/qt_program_runner.h"
#include "app/ui/animation/qt_scheduler.h"
#include "app/ui/platform/desktop.h"
#include "app/ui/qt_host.h"

int main(int argc, char** argv) {
  // A peer that hangs up must never end the application.
  std::signal(SIGPIPE, SIG_IGN);
  vek::app::ui::QtHost host(argc, argv);
  vek::app::main::Platform platform = vek::app::main::Platform::process(host, host);
  // What the window's effects ask of the toolkit.
  platform.scheduler = std::make_shared<vek::app::ui::animation::QtScheduler>();
  platform.clear_focus = [] {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  };
  platform.reduce_motion = std::make_shared<const vek::app::animation::GsettingsReduceMotionProbe>(
      std::make_shared<const vek::app::ui::animation::QtProgramRunner>());
  platform.file_chooser = std::make_shared<vek::app::ui::platform::DialogFileChooser>(nullptr);
  vek::app::main::StartupContext ctx;
  int status = vek::app::main::run(platform, ctx);
  // Background work is not awaited: end here rather than join the runtime's workers.
  std::fflush(nullptr);
  std::_Exit(status);
}
