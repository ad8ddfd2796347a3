/*
 * Chains two memos: the notes, search text and link filters feed a filtered and sorted list, and
 * that list, with the current date, feeds the rows under their headings.
 */
#include "app/logic/pages/notes/list/note_list_model.h"

#include <utility>

namespace vek::app::notes {

NoteListModel note_list_model(reactive::Signal<std::vector<core::UserEvent>> notes,
                              reactive::Signal<std::string> query,
                              reactive::Signal<std::vector<core::NoteLinkTarget>> filters,
                              std::function<core::Date()> today) {
  NoteListModel m;
  m.visible = reactive::create_memo<std::vector<core::UserEvent>>([notes, query, filters] {
    const std::string q = query.get();
    return filters.with([&](const std::vector<core::NoteLinkTarget>& f) {
      return notes.with([&](const std::vector<core::UserEvent>& all) { return visible_notes(all, f, q); });
    });
  });
  // Captures a copy of the memo handle, since `m` is a local; calling `today()` inside the body
  // lets a later run use a new date.
  m.rows = reactive::create_memo<std::vector<NoteListItem>>([visible = m.visible, today = std::move(today)] {
    return visible.with([&](const std::vector<core::UserEvent>& v) { return date_group_label(v, today()); });
  });
  return m;
}

}  // namespace vek::app::notes
