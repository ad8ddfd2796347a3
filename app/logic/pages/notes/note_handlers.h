#pragma once
// Small handlers the note views share: Escape and Enter on a field (logical keys only, so
// Shift+Enter is Enter), the day a date field's calendar opens on, and opening a link of a
// note in the desktop's browser.

#include <functional>
#include <memory>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace vek::app::platform {
class Opener;
}

namespace vek::app::notes {

// A key-down handler: Stop when it took the key.
using NoteKeyHandler = std::function<components::EventFlow(const keymap::KeyPress&)>;

// Escape runs `cancel`, Enter `confirm`; both stop there.
NoteKeyHandler escape_enter_keys(std::function<void()> cancel, std::function<void()> confirm);
// Escape sets the flag to false (a field that closes itself) and stops.
NoteKeyHandler escape_clears_flag(reactive::Signal<bool> flag);
// Escape runs the callback and stops.
NoteKeyHandler escape_runs(std::function<void()> action);

// The day the field's text names: "today" in any letter case, or "YYYY-MM-DD", white space
// around either ignored; anything else (empty, an impossible date) is today.
core::Date calendar_date(std::string_view text, core::Date today);

// Opens an address that starts with "http://" or "https://" written in lower case, through
// the opener off the window's thread; true when it was handed over. Anything else (another
// case of the scheme, mail links, bare domains) is left alone.
bool open_web_link(std::shared_ptr<platform::Opener> opener, std::string_view target);

}  // namespace vek::app::notes
