#pragma once
// The main window's fixed configuration and the process-wide cell of its last size, which
// style code outside the signal graph reads.

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace vek::app::main {

struct WindowConfig {
  int width = 1280;
  int height = 820;
  std::string title = "Vek";
  std::string app_id = "vek";  // groups the application's windows on the desktop
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The configuration with its size shrunk to what the screen leaves free, so the whole first
// window is visible on a small screen; unchanged when the screen is not known.
WindowConfig fit_to_screen(WindowConfig config, std::optional<ScreenSize> available);

struct WindowSizeCell {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};
WindowSizeCell& window_size();

}  // namespace vek::app::main
