#pragma once
// The application menu bar as data, and what choosing one of its items does.

#include <string>
#include <string_view>
#include <vector>

namespace vek::app::main {

struct MenuItem {
  std::string title;
  std::string action;  // the command the item runs
  bool enabled = true;
  std::string shortcut;  // shown beside the item, e.g. "Ctrl+Q"
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
  friend bool operator==(const Menu&, const Menu&) = default;
};

using MenuModel = std::vector<Menu>;

// The menus that exist before the keymap and the pages supply theirs.
MenuModel base_menu_model();

// What a menu item can ask of the window itself.
class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  virtual void quit() = 0;
  virtual void minimize() = 0;
  virtual void toggle_full_screen() = 0;
};

// Runs the action of a chosen item; an action nothing handles is logged and ignored.
void dispatch_menu_action(std::string_view action, WindowCommands& window);

}  // namespace vek::app::main
