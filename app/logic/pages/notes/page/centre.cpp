/*
 * Picks the note the centre shows, from the list or the editor's snapshot, and the view to show it
 * in.
 */
#include "app/logic/pages/notes/page/centre.h"

namespace vek::app::notes {

namespace {
const core::UserEvent* find(std::span<const core::UserEvent> notes, const core::UserEventId& id) {
  for (const core::UserEvent& n : notes)
    if (n.id == id) return &n;
  return nullptr;
}
}  // namespace

CentreNote resolve_centre_note(const CentreKey& key, std::span<const core::UserEvent> notes,
                               const std::optional<core::UserEvent>& snapshot) {
  if (!key.selected) return {};
  const core::UserEvent* listed = find(notes, *key.selected);
  if (snapshot && snapshot->id == *key.selected) {
    // Equal stamps go to the list. With the list at 10:00 and the snapshot at 10:01 the snapshot
    // wins, so a late list does not bring back older text.
    if (listed && listed->updated_at >= snapshot->updated_at) return {*listed, true};
    return {*snapshot, false};
  }
  if (listed) return {*listed, false};
  return {};
}

CentreView choose_centre_view(bool found, bool new_note, bool reading_view) {
  if (!found) return new_note ? CentreView::NewNote : CentreView::Empty;
  // A new note stays in the editor once it is found, even with the reading view on.
  if (new_note || !reading_view) return CentreView::Editor;
  return CentreView::Reading;
}

}  // namespace vek::app::notes
