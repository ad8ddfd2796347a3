#pragma once
// The offscreen display of a test process: one screen as large as a laptop's, so the main
// window opens at its configured size rather than shrunk to the plugin's default 800 by 800,
// where the sidebar hides itself. Whichever test makes the process's application decides the
// screen for every test after it, so each maker of one names this screen.

#include <QCoreApplication>
#include <QCursor>
#include <QPoint>
#include <filesystem>
#include <fstream>
#include <string>

namespace vek::app::testing {

// The platform to set in QT_QPA_PLATFORM, its screen written into `folder`, which must
// outlive the application object (it reads the file as it is made).
inline std::string offscreen_screen_platform(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "screen.json";
  std::ofstream(file)
      << R"({"windowFrameMargins": false, "screens": [{"name": "harness", "x": 0, "y": 0,)"
      << R"( "width": 1440, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return "offscreen:configfile=" + file.string();
}

// Puts the pointer above and left of the screen, where no window shows. Left where the
// platform first puts it, or where an earlier test left it, it lay on a new window's content,
// which then showed hovered: what a test saw hung on the tests before it. Moves through
// real_pointer.h enter a window from here as a real pointer does.
inline void rest_pointer_off_screen() {
  const QPoint off(-100, -100);
  if (!QCoreApplication::instance() || QCursor::pos() == off) return;
  QCursor::setPos(off);
  QCoreApplication::processEvents();
}

}  // namespace vek::app::testing
