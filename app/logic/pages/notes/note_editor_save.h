#pragma once
// How the window's note editor dialog stores a note: through the background save job,
// read when the note is saved (start-up may install it after the dialog opened); without
// one the user is told the note was not saved.

#include <functional>
#include <memory>

#include "core/note.h"

namespace vek::app::state {
struct SharedHandles;
}

namespace vek::app::notes {

std::function<void(core::UserEvent)> note_editor_save(std::shared_ptr<state::SharedHandles> shared);

}  // namespace vek::app::notes
