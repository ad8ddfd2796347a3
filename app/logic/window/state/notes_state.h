#pragma once
// The window state of the notes page.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/ids.h"
#include "core/note.h"

namespace vek::app::state {

// The notes page's flags and the one-shot commands its editor takes.
struct NotesState {
  Signal<bool> reading_view;
  Signal<bool> list_visible;
  Signal<NotesEditorCommand> editor_command;
  Signal<std::optional<core::UserEventId>> selected_note;
  Signal<std::optional<core::UserEventId>> pending_editor_target;  // a note to open in the editor
  Signal<bool> new_note;                                           // the editor holds a new note
  Signal<std::vector<core::NoteLinkTarget>> new_note_links;        // the links a new note starts with
  Signal<std::string> query;                                       // the note list's search text
  Signal<std::vector<NoteSaveOutcome>> save_outcomes;              // the last delivery's, in order
  // The notes the person deleted in this window, newest last: their files going is no
  // change from outside, and nothing saves them again.
  Signal<std::vector<core::UserEventId>> deleted_here;
};

}  // namespace vek::app::state
