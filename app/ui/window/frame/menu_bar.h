#pragma once
// The window's menu description turned into the toolkit's menus: one menu per top-level
// entry, nested menus for submenus, each item with its label, key, enabled flag and the
// command its action runs. Every menu and item gets a fresh identifier from one
// process-wide counter, never reused after a rebuild. Main thread only.

#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/logic/window/frame/app_menu.h"

namespace vek::app::ui::menu_bar {

// What an item's action runs its command against; items own a copy.
using MenuContext = std::shared_ptr<const std::function<void(const window::MenuCommand&)>>;

// The identifier a menu or item was built with, as the property "menu_id"; 0 for others.
uint64_t menu_id(const QObject* object);

// "Ctrl+Shift+N"; the key a menu item shows.
QKeySequence key_sequence(const window::KeyEquivalent& key);

// A new menu owned by the caller. Items show their key but register it for the menu's own
// widget only, so the window's key handler is the one to run a chord; the fixed keys of
// Minimize (Ctrl+M) and Quit (Ctrl+Q) alone are window-wide.
// Each time it opens, while `dialog_open` answers true (a dialog in the window holds the keys),
// the items that do not run over a dialog show greyed.
QMenu* build_menu(const MenuContext& context, const std::string& title,
                  std::span<const window::MenuEntry> entries, std::function<bool()> dialog_open = {});

// Escape in the bar's menu closes it and leaves the bar as before it opened: the toolkit's own
// Escape keeps the menu's title lit, the bar waiting for arrow keys the window never asked for.
void close_on_escape(QMenu* menu);

}  // namespace vek::app::ui::menu_bar
