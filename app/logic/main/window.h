#pragma once
// The main window's fixed configuration and the process-wide cell of its last size, which
// style code outside the signal graph reads.

#include <atomic>
#include <string>

namespace vek::app::main {

struct WindowConfig {
  int width = 1280;
  int height = 820;
  std::string title = "Vek";
  std::string app_id = "vek";  // groups the application's windows on the desktop
};

struct WindowSizeCell {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};
WindowSizeCell& window_size();

}  // namespace vek::app::main
