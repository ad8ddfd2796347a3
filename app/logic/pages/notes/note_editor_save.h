#pragma once
// How the window's note editor dialog (and a page's panel editor) stores a note: through the
// background save job, read when the note is saved (start-up may install it after the dialog
// opened); without one the user is told the note was not saved. A stored note is saved over
// the copy the editor opened: a row another program changed since is left as it is.

#include <functional>
#include <memory>
#include <optional>

#include "core/note.h"

namespace vek::app::state {
struct SharedHandles;
}

namespace vek::app::notes {

// `opened`: the note as the editor opened it; none for a new note.
std::function<void(core::UserEvent)> note_editor_save(std::shared_ptr<state::SharedHandles> shared,
                                                      std::optional<core::UserEvent> opened = std::nullopt);

}  // namespace vek::app::notes
