#pragma once
// What the main window is made of before any page exists: its fixed configuration, the
// menu bar's model, and the size cells that style code reads.

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace vek::app::main {

struct WindowConfig {
  int width = 1280;
  int height = 820;
  std::string title = "Vek";
  std::string app_id = "vek";  // groups the application's windows on the desktop
};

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

// The last size of the window, for style code outside the signal graph.
struct WindowSizeCell {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};
WindowSizeCell& window_size();

}  // namespace vek::app::main
