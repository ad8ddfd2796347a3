#pragma once
// The main window's fixed configuration, the place it was left in (restored at the next
// start inside the screens there are then), and the process-wide cell of its last size,
// which style code outside the signal graph reads.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config/config.h"

namespace vek::app::window {

struct WindowConfig {
  int width = 1280;
  int height = 820;
  // The page's least size: what the widest page header needs (the allocation page's, 640
  // with its padding) beside its scroll bar; and a page taller than the bars above and below
  // it. Below 900 the sidebar hides itself; shown by hand it adds its own width (least_width).
  int min_width = 660;
  int min_height = 440;
  std::string title = "Vek";
  std::string app_id = "vek";  // groups the application's windows on the desktop
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The configuration with its size (and its least size) shrunk to what the screen leaves
// free, so the whole first window is visible on a small screen; unchanged when the screen is
// not known.
WindowConfig fit_to_screen(WindowConfig config, std::optional<ScreenSize> available);

// The window's least width with `beside` pixels (the sidebar, while it shows) next to the
// page, so the page keeps its own least width; no more than the screen leaves free.
int least_width(const WindowConfig& config, int beside, std::optional<ScreenSize> available);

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

// Where the window was left: its client area as it was before it was maximized (when it
// was), and whether it was.
struct WindowPlace {
  ScreenRect rect;
  bool maximized = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The window's table of user.toml: x, y, width, height and maximized.
inline constexpr std::string_view kWindowPlaceTable = "window";
// The place the table holds; none when a coordinate or size is missing or no number, or a
// size is not positive.
std::optional<WindowPlace> saved_window_place(const core::config::LayeredConfig& layers);
core::config::ConfigValue window_place_table(const WindowPlace& place);

// The saved place on the screens there are now (their free areas, the primary first): on the
// screen the window overlaps most, else the primary, moved and shrunk to lie wholly inside
// it. Unchanged without any screen.
WindowPlace place_on_screens(WindowPlace saved, std::span<const ScreenRect> screens);
// Writes the place into user.toml in `folder` unless it is the one saved; a failure is
// logged, and the next start opens where the last write left it.
void save_window_place(const std::filesystem::path& folder, const WindowPlace& place,
                       const std::optional<WindowPlace>& saved);

struct WindowSizeCell {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};
WindowSizeCell& window_size();

}  // namespace vek::app::window
