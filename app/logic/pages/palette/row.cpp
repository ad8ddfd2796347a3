#include "app/logic/pages/palette/row.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/keymap/action_titles.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "data/keymap/keymap_store.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
constexpr std::string_view kRowLogTarget = "vek::views::palette::row";
}  // namespace

void toggle_favorite(const state::Signal<std::vector<std::string>>& favorites, std::string_view id) {
  favorites.update([&](std::vector<std::string>& list) {
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end())
      list.erase(it);
    else
      list.emplace_back(id);
  });
}

void record_recent(const state::Signal<std::vector<std::string>>& recents, std::string_view id) {
  recents.update([&](std::vector<std::string>& list) {
    std::erase(list, id);
    list.insert(list.begin(), std::string(id));
    if (list.size() > kMaxRecents) list.resize(kMaxRecents);
  });
}

core::keymap::Keymap load_keymap(const KeymapFolder& folder) {
  if (!folder) return keymap::load_configured();
  const auto layers = config::load_or_empty(*folder);
  return data::keymap::load_configured(*folder, core::config::get_keymap(layers).value_or({}));
}

std::optional<std::string> hotkey_conflict(const core::keymap::KeymapAction& action,
                                           std::span<const core::keymap::KeyChord> sequence,
                                           const KeymapFolder& folder) {
  if (sequence.empty()) return std::nullopt;
  const core::keymap::Keymap loaded = load_keymap(folder);
  const auto clash =
      keymap::find_conflict(loaded.bindings, sequence, action, core::keymap::KeyContext::global());
  if (!clash) return std::nullopt;
  return action_title(*clash);
}

void save_hotkey(const state::KeymapState& keys, const core::keymap::KeymapAction& action,
                 const std::vector<core::keymap::KeyChord>& sequence, const KeymapFolder& folder) {
  const core::keymap::ActionTomlName name = core::keymap::action_toml_name(action);
  const auto global = core::keymap::KeyContext::global();
  const auto written = folder
                           ? data::keymap::write_user_binding(*folder, name.name, name.arg, sequence, global)
                           : data::keymap::write_user_binding(name.name, name.arg, sequence, global);
  if (!written.ok())
    log::warn(kRowLogTarget, "failed to write user keymap binding: " + written.error().fmt());
  keys.keymap.set(std::make_shared<const core::keymap::Keymap>(load_keymap(folder)));
}

void begin_set_hotkey(const state::AppState& s, const PaletteEntry& entry, KeymapFolder folder) {
  if (!entry.shortcut_action) return;
  const core::keymap::KeymapAction action = *entry.shortcut_action;
  reactive::batch([&] {
    s.nav.palette_open.set(false);
    s.nav.palette_query.set(std::string());
  });
  state::HotkeyRequest request;
  request.label = entry.title;
  request.check = std::make_shared<
      const std::function<std::optional<std::string>(const std::vector<core::keymap::KeyChord>&)>>(
      [action, folder](const std::vector<core::keymap::KeyChord>& chords) {
        return hotkey_conflict(action, chords, folder);
      });
  request.apply = std::make_shared<const std::function<void(const std::vector<core::keymap::KeyChord>&)>>(
      [keys = s.keys, action, folder](const std::vector<core::keymap::KeyChord>& chords) {
        save_hotkey(keys, action, chords, folder);
      });
  shell::open_hotkey_dialog(s.keys, std::move(request));
}

std::vector<state::ContextMenuItem> row_menu_items(const state::AppState& s, const PaletteEntry& entry,
                                                   KeymapFolder folder) {
  const std::vector<std::string> favorites = s.prefs.palette_favorites.get_untracked();
  const bool favorite = std::find(favorites.begin(), favorites.end(), entry.id) != favorites.end();
  std::vector<state::ContextMenuItem> items;
  items.push_back(state::ContextMenuItem{
      favorite ? "Remove from favorites" : "Add to favorites", std::string(favorite ? "\u2605" : "\u2606"),
      std::make_shared<const std::function<void()>>(
          [list = s.prefs.palette_favorites, id = entry.id] { toggle_favorite(list, id); }),
      false});
  if (entry.shortcut_action)
    items.push_back(state::ContextMenuItem{
        "Set hotkey...", std::string("\u2328"),
        std::make_shared<const std::function<void()>>(
            [s, entry, folder = std::move(folder)] { begin_set_hotkey(s, entry, folder); }),
        false});
  return items;
}

bool row_context_menu(const state::AppState& s, const PaletteEntry& entry, const RowPointer& event,
                      KeymapFolder folder) {
  if (!event.down || !event.secondary) return false;
  shell::open_context_menu(
      s.overlays, row_menu_items(s, entry, std::move(folder)),
      state::WindowPoint{event.row_origin.x + event.position.x, event.row_origin.y + event.position.y});
  return true;
}

}  // namespace vek::app::palette
