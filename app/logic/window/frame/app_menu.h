#pragma once
// The application menu bar as data, built from the current page (which items are enabled)
// and the keymap (their key equivalents), and what choosing one of its items does. Most
// items run a palette entry; a few are the menu's own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/state/view.h"
#include "core/keymap/keymap.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

namespace menu_command {
// The palette's entry of that id, run as the palette runs it.
struct PaletteEntry {
  std::string id;
  // It serves the whole window (as its key does over a dialog): hidden amounts, a sync, a theme.
  bool over_overlay = false;
};
struct TogglePalette {};
struct ToggleSymbolSearch {};
struct ToggleSidebar {};
struct ToggleActivityLog {};
struct CheckForUpdates {};
struct ExportTransactionsCsv {};
struct OpenSettingsAt {
  std::string category;
};
struct OpenUrl {
  std::string address;
};
struct MinimizeWindow {};
struct ZoomWindow {};
// The standard last item of the application's menu, which this desktop does not add itself.
struct Quit {};
}  // namespace menu_command

using MenuCommand = std::variant<
    ::vek::app::window::menu_command::PaletteEntry, ::vek::app::window::menu_command::TogglePalette,
    ::vek::app::window::menu_command::ToggleSymbolSearch, ::vek::app::window::menu_command::ToggleSidebar,
    ::vek::app::window::menu_command::ToggleActivityLog, ::vek::app::window::menu_command::CheckForUpdates,
    ::vek::app::window::menu_command::ExportTransactionsCsv, ::vek::app::window::menu_command::OpenSettingsAt,
    ::vek::app::window::menu_command::OpenUrl, ::vek::app::window::menu_command::MinimizeWindow,
    ::vek::app::window::menu_command::ZoomWindow, ::vek::app::window::menu_command::Quit>;

// A character key with the primary modifier (Control here), and the others held with it.
struct KeyEquivalent {
  char32_t key = 0;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// Two items compare by what the bar shows (label, key, enabled): an item's command follows
// from its label.
struct MenuItem {
  MenuCommand command;
  std::string label;
  std::optional<KeyEquivalent> key;
  bool enabled = true;
  // Shown beside the label when no key equivalent is: a sequence of the keymap ("G H"), which
  // the window's keys handle and the bar only tells.
  std::string key_hint{};
  friend bool operator==(const MenuItem& a, const MenuItem& b) {
    return a.label == b.label && a.key == b.key && a.enabled == b.enabled && a.key_hint == b.key_hint;
  }
};

struct MenuSeparator {
  friend bool operator==(const MenuSeparator&, const MenuSeparator&) = default;
};

struct MenuEntry;
struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
  friend bool operator==(const Submenu&, const Submenu&);
};

struct MenuEntry {
  std::variant<MenuItem, MenuSeparator, Submenu> v;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

inline bool operator==(const Submenu& a, const Submenu& b) {
  return a.title == b.title && a.entries == b.entries;
}

struct Menu {
  std::string title;
  std::vector<MenuEntry> entries;
  friend bool operator==(const Menu&, const Menu&) = default;
};

using AppMenu = std::vector<Menu>;

// "Vek", "File", "View", "Go", "Chart", "Window", "Help". "Vek" ends with "Quit Vek".
AppMenu app_menu(state::View view, std::span<const core::keymap::KeyBinding> keymap);

// The last Global one-chord binding of the action on a character key with the primary
// modifier; a capital letter is lowered. None without one.
std::optional<KeyEquivalent> menu_key_equivalent(const core::keymap::KeymapAction& action,
                                                 std::span<const core::keymap::KeyBinding> keymap);

// Keeps `model` the menu of the current page and keymap, set only when that differs.
void install_menu_follower(const state::AppState& s, reactive::Signal<AppMenu> model);

// The web site's address and its guides, from the host the program was built with.
std::string website_address();
std::string documentation_address();

// Settings › About, with a check for a newer version started at once.
void check_for_updates(const state::AppState& s);

// What the window does for its two menu items.
class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  virtual void minimize() = 0;
  // Between maximized and normal size.
  virtual void zoom() = 0;
  virtual void quit() = 0;
};

// Lives only while one command runs, so it refers to the window's state.
struct MenuRunContext {
  const state::AppState& app;
  WindowCommands* window = nullptr;
  std::shared_ptr<platform::Opener> opener{};  // none: addresses are not opened
  // Where palette commands write the configuration; none: the run's folder.
  std::optional<std::filesystem::path> config_folder{};
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  platform::Clipboard* clipboard = nullptr;
  // How high the overlay holding the window's keys stacks (a dialog's); none without one.
  std::optional<int32_t> overlay_z{};
};

// Whether the command still runs while a dialog or menu in the window holds the keys (as its
// key would): what serves the whole window; what acts on the page (another page, a workspace,
// an import) waits until the dialog is gone, and the palette would open hidden under it.
bool runs_over_dialog(const MenuCommand& command);
// Whether the overlay holding the window's keys stacks above the pickers, so that the items
// that do not run over a dialog are greyed and run nothing.
bool dialog_holds_keys(std::optional<int32_t> overlay_z);

// Runs a chosen item's command on the UI thread; nothing for an item that does not run over the
// dialog holding the keys.
void run_menu_command(const MenuRunContext& context, const MenuCommand& command);

}  // namespace vek::app::window
