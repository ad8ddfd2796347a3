#pragma once
// A note deleted in the window: the delete closes it where it is open, so its file going is
// never taken for an outside change and no save writes it back.

#include <span>
#include <vector>

#include "app/logic/window/state/notes_state.h"
#include "core/ids.h"

namespace vek::app::notes {

// Remembers the id (the last few are kept) and, when it is the selected note, closes it.
void close_deleted_note(const state::NotesState& notes, const core::UserEventId& id);

bool deleted_here(std::span<const core::UserEventId> deleted, const core::UserEventId& id);

}  // namespace vek::app::notes
