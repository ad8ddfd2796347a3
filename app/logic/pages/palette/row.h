#pragma once
// What a palette row does besides running its entry: the favourites and recents lists that
// reorder the palette, the row's context menu ("Add to favorites", "Set hotkey..."), and
// binding a shortcut to the row's keymap action from the hotkey dialog. Main thread only.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/logic/window/state/signals.h"
#include "core/keymap/keymap.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::palette {

inline constexpr size_t kMaxRecents = 20;

// Removes the first equal id when present, else appends it at the end.
void toggle_favorite(const state::Signal<std::vector<std::string>>& favorites, std::string_view id);
// Every equal id removed, the id put first, the 20 newest kept.
void record_recent(const state::Signal<std::vector<std::string>>& recents, std::string_view id);

// Where the keymap files are read and written; none: the run's configuration folder.
using KeymapFolder = std::optional<std::filesystem::path>;

// A pointer event on an entry row.
struct RowPointer {
  bool down = false;
  bool secondary = false;
  state::WindowPoint row_origin;  // the row's top-left corner in the window
  state::WindowPoint position;    // the pointer within the row
};

// A secondary-button press opens the row's menu at the pointer and is handled; anything
// else is not.
bool row_context_menu(const state::AppState& s, const PaletteEntry& entry, const RowPointer& event,
                      KeymapFolder folder = std::nullopt);
// The rows that menu shows: the favourite toggle, then "Set hotkey..." when the entry has
// a keymap action.
std::vector<state::ContextMenuItem> row_menu_items(const state::AppState& s, const PaletteEntry& entry,
                                                   KeymapFolder folder = std::nullopt);

// Closes the palette, clears the query and opens the hotkey dialog for the entry's action.
void begin_set_hotkey(const state::AppState& s, const PaletteEntry& entry,
                      KeymapFolder folder = std::nullopt);

// The title of the action whose binding the sequence clashes with in the global context,
// from the keymap loaded afresh; the action's own bindings never clash.
std::optional<std::string> hotkey_conflict(const core::keymap::KeymapAction& action,
                                           std::span<const core::keymap::KeyChord> sequence,
                                           const KeymapFolder& folder = std::nullopt);
// Writes the action's global binding into the user keymap (a failure is only logged), then
// reloads the keymap signal from the files whatever happened.
void save_hotkey(const state::KeymapState& keys, const core::keymap::KeymapAction& action,
                 const std::vector<core::keymap::KeyChord>& sequence,
                 const KeymapFolder& folder = std::nullopt);

// The configured keymap read from the folder's files.
core::keymap::Keymap load_keymap(const KeymapFolder& folder);

}  // namespace vek::app::palette
