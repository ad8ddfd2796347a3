#include "app/logic/main/window.h"

namespace vek::app::main {

MenuModel base_menu_model() {
  return {
      {"Vek", {{"Quit Vek", "quit", true, "Ctrl+Q"}}},
      {"Window", {{"Minimize", "minimize", true, "Ctrl+M"}, {"Full Screen", "toggle_full_screen", true, "F11"}}},
  };
}

WindowSizeCell& window_size() {
  static WindowSizeCell cell;
  return cell;
}

}  // namespace vek::app::main
