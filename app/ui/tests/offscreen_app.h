#pragma once
// The offscreen application the widget suites of this executable share: one per process,
// made by whichever suite runs first, with a private runtime folder so Qt does not warn; the
// folder goes when the process ends, so runs leave nothing behind.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/logic/kit/theme/store.h"
#include "app/tests/offscreen_screen.h"
#include "app/ui/startup/qt_host.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::ui::test_support {

inline void ensure_offscreen_application(const std::string& runtime_name) {
  if (QCoreApplication::instance()) return;
  static const std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / (runtime_name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runtime);
  // The harness's screen: a window a later end-to-end test opens fits the same one.
  ::setenv("QT_QPA_PLATFORM", app::testing::offscreen_screen_platform(runtime).c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
  });
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  static char arg0[] = "vek_app_ui_tests";
  static char* argv[] = {arg0, nullptr};
  static int argc = 1;
  static QtHost* host = new QtHost(argc, argv);
  host->create_application();
  app::testing::rest_pointer_off_screen();
}

// The built-in theme installed as the signal every view reads, made once per process: for
// benchmarks, which never change it.
inline void install_default_theme() {
  static const auto theme =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  app::theme::install_theme_signal(theme);
}

}  // namespace vek::app::ui::test_support
