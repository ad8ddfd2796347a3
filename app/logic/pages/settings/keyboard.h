#pragma once
// The Keyboard section without a display: the Vim Mode switch over the `keymap` layer list,
// the built-in keymap names and the page's texts.

#include <string>
#include <string_view>
#include <vector>

#include "reactive/reactive.h"

namespace vek::app::settings {

inline constexpr std::string_view kKeymapKey = "keymap";
inline constexpr std::string_view kVimLayer = "vim";

// Whether some entry is exactly "vim".
bool holds_vim(const std::vector<std::string>& layers);
// On: "vim" appended when missing; off: every "vim" taken out, the rest kept in order.
// False when the list already agreed.
bool apply_vim_flag(std::vector<std::string>& layers, bool on);
// The switch drives the list one way: each change of the flag (and its first run) brings
// the list into line, read untracked, so a change of the list elsewhere leaves the switch.
void install_vim_flag(reactive::Signal<bool> vim, reactive::Signal<std::vector<std::string>> layers);

// "default", then "vim": the keymaps compiled into the program.
const std::vector<std::string>& builtin_keymap_names();

inline constexpr std::string_view kKeyboardDescription =
    "Modal-style shortcuts in every list \u2014 Holdings, Transactions, Accounts, Notes, tag members. j/k "
    "move "
    "the row focus and gg/G jump to the first or last row; Ctrl-d and Ctrl-u move a half page, PageDown and "
    "PageUp a full one. Enter opens the focused row, c opens it as a chart, / focuses search, : opens the "
    "command palette, and Escape closes the drawer, then clears the focus. In charts, hjkl moves the pane "
    "selection and HJKL extends it. Applies immediately \u2014 no relaunch.";

}  // namespace vek::app::settings
