/*
 * Supplies the starting menus and routes a chosen item's action string to the window. The strings
 * in the model and those the dispatcher compares must match exactly, case included; an item whose
 * action matches none only logs a warning.
 */
#include "app/logic/main/window/menu.h"

#include "log/log.h"

namespace vek::app::main {

namespace {
namespace menu_detail {

constexpr std::string_view kLogTarget = "vek::menu";

}  // namespace menu_detail
}  // namespace

MenuModel base_menu_model() {
  return {
      {"Vek", {{"Quit Vek", "quit", true, "Ctrl+Q"}}},
      {"Window",
       {{"Minimize", "minimize", true, "Ctrl+M"}, {"Full Screen", "toggle_full_screen", true, "F11"}}},
  };
}

void dispatch_menu_action(std::string_view action, WindowCommands& window) {
  if (action == "quit") return window.quit();
  if (action == "minimize") return window.minimize();
  if (action == "toggle_full_screen") return window.toggle_full_screen();
  vek::log::warn(menu_detail::kLogTarget, "menu action not handled", {{"action", std::string(action)}});
}

}  // namespace vek::app::main
