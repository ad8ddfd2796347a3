#include "app/logic/pages/notes/note_editor_save.h"

#include <utility>
#include <vector>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/window/state/shared_handles.h"

namespace vek::app::notes {

std::function<void(core::UserEvent)> note_editor_save(std::shared_ptr<state::SharedHandles> shared,
                                                      std::optional<core::UserEvent> opened) {
  return [shared = std::move(shared), opened = std::move(opened)](core::UserEvent note) {
    // A note that was stored when the editor opened is saved over that copy only: another
    // program's text since is kept, and this text goes beside the note's file.
    if (opened && opened->id == note.id && shared)
      if (const auto& checked = shared->callbacks.jobs.notes.save_edited_note; checked && *checked) {
        (*checked)(note, std::vector<core::UserEvent>{*opened});
        return;
      }
    notes::hand_over_note(shared ? shared->callbacks.jobs.notes.save_note : nullptr, note);
  };
}

}  // namespace vek::app::notes
