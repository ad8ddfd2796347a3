#include "app/logic/pages/notes/note_editor_save.h"

#include <utility>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/window/state/shared_handles.h"

namespace vek::app::notes {

std::function<void(core::UserEvent)> note_editor_save(std::shared_ptr<state::SharedHandles> shared) {
  return [shared = std::move(shared)](core::UserEvent note) {
    notes::hand_over_note(shared ? shared->callbacks.jobs.notes.save_note : nullptr, note);
  };
}

}  // namespace vek::app::notes
