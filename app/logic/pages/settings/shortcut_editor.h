#pragma once
// The Keyboard section's custom shortcuts without a display: the fixed list of editable
// actions in their categories, the text each row shows, and Record, Clear and Reset. A
// recording goes through the window's hotkey dialog with a request whose check reads the
// keymap signal when the dialog commits, so a keymap rebuilt while it is open is honoured.
// Every change writes the user keymap (keymaps/user.toml) and rebuilds the running keymap
// from the page's layer list. Main thread only; the files are small and read in place.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/keymap_state.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

struct ShortcutRow {
  core::keymap::KeyContext context;
  core::keymap::KeymapAction action;
};
struct ShortcutCategory {
  std::string_view name;
  std::vector<ShortcutRow> rows;
};
// Ten categories, 100 rows, in the order the page shows them.
const std::vector<ShortcutCategory>& shortcut_categories();

// What every row works with: the running keymap, the page's layer list, the hotkey
// dialog's signals and the configuration folder whose keymaps/ holds the user keymap.
struct ShortcutEditor {
  reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
  reactive::Signal<std::vector<std::string>> layers;
  state::KeymapState keys;
  std::filesystem::path config_folder;
};

inline constexpr std::string_view kUnboundShortcut = "\u2014";
// The row's shortcut in that keymap, or "—".
std::string row_shortcut_text(const ShortcutRow& row, const core::keymap::Keymap& keymap);
std::string row_title(const ShortcutRow& row);
// Stable and unique per row: the context and the action's keymap-file name and argument.
std::string row_key(const ShortcutRow& row);

// The title of the first other action that the sequence clashes with in the keymap the
// signal holds now; none for a free or empty sequence.
std::optional<std::string> shortcut_conflict_check(
    const reactive::Signal<std::shared_ptr<const core::keymap::Keymap>>& keymap, const ShortcutRow& row,
    std::span<const core::keymap::KeyChord> sequence);

// The palette's own chord ("Ctrl+K"), which no binding can move.
bool is_fixed_row(const ShortcutRow& row);
// Reserved: cleared never, only rebound (the palette and the Settings page).
bool is_reserved_row(const ShortcutRow& row);
std::string fixed_shortcut_body();

// Record: the palette's row raises "Fixed shortcut"; any other opens the hotkey dialog with
// the row's request.
void record_shortcut(const ShortcutEditor& editor, const ShortcutRow& row);
// The request's apply: one user binding for the row's action, argument and context; on
// success the keymap is rebuilt; a failure raises "Couldn't save shortcut" and keeps it.
bool save_shortcut(const ShortcutEditor& editor, const ShortcutRow& row,
                   const std::vector<core::keymap::KeyChord>& sequence);
// Clear: the user bindings of the row's triple go, every other byte of the file stays; a
// missing file writes nothing. Refused on the reserved rows.
bool clear_shortcut(const ShortcutEditor& editor, const ShortcutRow& row);
// Reset: the user keymap deleted (a missing one counts), the keymap rebuilt, "Shortcuts
// reset" raised; the confirmation closes either way.
bool reset_shortcuts(const ShortcutEditor& editor, reactive::Signal<bool> confirming);

// The running keymap rebuilt from the page's layer list and the files as they are now.
void reload_keymap(const ShortcutEditor& editor);

inline constexpr std::string_view kCustomShortcutsHeading = "Custom Shortcuts";
inline constexpr std::string_view kShortcutsHint =
    "Click Record to set a shortcut (single key or a sequence like G then H). A shortcut already in use is "
    "rejected with a notice. Clear reverts an action to its default.";
inline constexpr std::string_view kResetQuestion = "Reset all to defaults?";

// Looks.
theme::StyleRecord shortcuts_hint_style();
theme::StyleRecord small_button_style();
// The header row: full width, items centred, 20 px above.
theme::StyleRecord shortcuts_header_style();
// The categories: a column with 12 px gaps.
theme::StyleRecord shortcut_categories_style();
// One row: full width, items centred, 8 px gaps, padding 12 × 6, a rule below.
theme::StyleRecord shortcut_row_style();
// The shortcut: caption size, TextSecondary, padding 8 × 2, at least 64 px, centred.
theme::StyleRecord shortcut_text_style();
// The confirmation: items centred, 8 px gaps.
theme::StyleRecord reset_confirm_style();

}  // namespace vek::app::settings
