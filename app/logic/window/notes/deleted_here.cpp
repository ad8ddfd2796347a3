#include "app/logic/window/notes/deleted_here.h"

#include <algorithm>

#include "reactive/reactive.h"

namespace vek::app::notes {

void close_deleted_note(const state::NotesState& notes, const core::UserEventId& id) {
  // A save the editor hands over later, even in the same turn, must already see the mark.
  notes.deleted_here.update([&](std::vector<core::UserEventId>& ids) {
    constexpr size_t kKept = 16;
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    if (ids.size() > kKept) ids.erase(ids.begin(), ids.end() - kKept);
  });
  if (notes.selected_note.get_untracked() != id) return;
  reactive::batch([&] {
    notes.reading_view.set(false);
    notes.new_note.set(false);
    notes.selected_note.set(std::nullopt);
  });
}

bool deleted_here(std::span<const core::UserEventId> deleted, const core::UserEventId& id) {
  return std::find(deleted.begin(), deleted.end(), id) != deleted.end();
}

}  // namespace vek::app::notes
