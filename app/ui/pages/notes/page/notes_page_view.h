#pragma once
// The notes page: the note list (or, collapsed in a wide page, a 28 px rail), and beside it
// the header, the centre (the editor, the reading view or an empty state) and the status
// bar. Below 1100 px either the list or the note is shown.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/logic/kit/status/status_text.h"
#include "app/logic/pages/notes/page/page_trackers.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/datetime.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::ui::notes {

// Where a picture starts the page off: the save state its status bar shows for the note
// selected at the start, and the clock the bar reads the save's age against.
struct NotesPageStart {
  std::optional<app::status::SaveStatus> save_status;
  std::function<core::Instant()> now;  // none: the system clock
};

// `write` stores the two switches (unless given, the user settings file through the
// window's config writer).
toolkit::View* notes_page(const state::AppState& s, app::notes::SettingWriter write = nullptr,
                          NotesPageStart start = {});

}  // namespace vek::app::ui::notes
