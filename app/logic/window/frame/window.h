#pragma once
// The main window's fixed configuration and the process-wide cell of its last size, which
// style code outside the signal graph reads.

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace vek::app::window {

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

// A rectangle in screen pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the window manager's frame adds around the client area on each side.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The client area moved and shrunk so that it and its frame lie inside what the screen
// leaves free (the title bar and the status bar both stay visible); none when it already
// fits or the free area is not known.
std::optional<ScreenRect> fit_frame_inside(ScreenRect client, FrameMargins frame, ScreenRect available);

struct WindowSizeCell {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};
WindowSizeCell& window_size();

}  // namespace vek::app::window
