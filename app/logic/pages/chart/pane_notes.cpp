/*
 * Carries out the answer to a note row's delete question through shared signals; either answer
 * ends by clearing the pending question and stopping the event.
 */
#include "app/logic/pages/chart/pane_notes.h"

namespace vek::app::pane_notes {

components::EventFlow confirm_delete(const DeleteQuestion& q, const std::string& note_id) {
  if (q.delete_note && *q.delete_note) (*q.delete_note)(std::string(note_id));
  // Only this note's editor closes.
  if (q.edited_note.get_untracked() == note_id) {
    q.editor_open.set(false);
    q.edited_note.set(std::nullopt);
  }
  q.pending_delete.set(std::nullopt);
  return components::EventFlow::Stop;
}

components::EventFlow cancel_delete(const DeleteQuestion& q) {
  q.pending_delete.set(std::nullopt);
  return components::EventFlow::Stop;
}

}  // namespace vek::app::pane_notes
