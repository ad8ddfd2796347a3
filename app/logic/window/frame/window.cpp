#include "app/logic/window/frame/window.h"

namespace vek::app::window {

WindowConfig fit_to_screen(WindowConfig config, std::optional<ScreenSize> available) {
  if (available && available->width > 0 && available->height > 0) {
    config.width = std::min(config.width, available->width);
    config.height = std::min(config.height, available->height);
  }
  return config;
}

std::optional<ScreenRect> fit_frame_inside(ScreenRect client, FrameMargins frame, ScreenRect available) {
  if (available.width <= 0 || available.height <= 0) return std::nullopt;
  ScreenRect fitted = client;
  fitted.width = std::max(1, std::min(client.width, available.width - frame.left - frame.right));
  fitted.height = std::max(1, std::min(client.height, available.height - frame.top - frame.bottom));
  // The top-left corner wins when even the smallest frame is larger than the free area.
  const int right_most = available.x + available.width - frame.right - fitted.width;
  const int bottom_most = available.y + available.height - frame.bottom - fitted.height;
  fitted.x = std::max(available.x + frame.left, std::min(client.x, right_most));
  fitted.y = std::max(available.y + frame.top, std::min(client.y, bottom_most));
  if (fitted == client) return std::nullopt;
  return fitted;
}

WindowSizeCell& window_size() {
  static WindowSizeCell cell;
  return cell;
}

}  // namespace vek::app::window
