#include "app/logic/window/frame/window.h"

namespace vek::app::main {

WindowConfig fit_to_screen(WindowConfig config, std::optional<ScreenSize> available) {
  if (available && available->width > 0 && available->height > 0) {
    config.width = std::min(config.width, available->width);
    config.height = std::min(config.height, available->height);
  }
  return config;
}

WindowSizeCell& window_size() {
  static WindowSizeCell cell;
  return cell;
}

}  // namespace vek::app::main
