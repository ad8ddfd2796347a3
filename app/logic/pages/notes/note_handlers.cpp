/*
 * Builds key handlers around callbacks or a flag, and reads date and link text for the note views.
 * The handlers share one test for a named key going down, and answer Continue for a key they do
 * not take. The date reading falls back to today instead of failing.
 */
#include "app/logic/pages/notes/note_handlers.h"

#include <utility>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/notes/note_dates.h"

namespace vek::app::notes {

namespace {
bool is_key_down(const keymap::KeyPress& press, keymap::ToolkitKey key) {
  if (press.kind != keymap::KeyEventKind::Down) return false;
  // A press that holds another kind of key gives null here and so never matches.
  const auto* named = std::get_if<keymap::ToolkitKey>(&press.key);
  return named && *named == key;
}
}  // namespace

NoteKeyHandler escape_enter_keys(std::function<void()> cancel, std::function<void()> confirm) {
  return [cancel = std::move(cancel), confirm = std::move(confirm)](const keymap::KeyPress& press) {
    const bool escape = is_key_down(press, keymap::ToolkitKey::Escape);
    if (!escape && !is_key_down(press, keymap::ToolkitKey::Enter)) return components::EventFlow::Continue;
    // The key is stopped even when its callback is empty: Enter without a confirm runs nothing and
    // still returns Stop.
    if (const auto& action = escape ? cancel : confirm) action();
    return components::EventFlow::Stop;
  };
}

NoteKeyHandler escape_clears_flag(reactive::Signal<bool> flag) {
  return [flag](const keymap::KeyPress& press) {
    if (!is_key_down(press, keymap::ToolkitKey::Escape)) return components::EventFlow::Continue;
    flag.try_set(false);
    return components::EventFlow::Stop;
  };
}

NoteKeyHandler escape_runs(std::function<void()> action) {
  return [action = std::move(action)](const keymap::KeyPress& press) {
    if (!is_key_down(press, keymap::ToolkitKey::Escape)) return components::EventFlow::Continue;
    if (action) action();
    return components::EventFlow::Stop;
  };
}

core::Date calendar_date(std::string_view text, core::Date today) {
  return parse_note_date(text, today).value_or(today);
}

bool open_web_link(std::shared_ptr<platform::Opener> opener, std::string_view target) {
  // The text is not trimmed first, so a leading space also makes this return false.
  if (!target.starts_with("http://") && !target.starts_with("https://")) return false;
  platform::open_external(std::move(opener), target);
  return true;
}

}  // namespace vek::app::notes
