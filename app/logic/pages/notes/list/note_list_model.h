#pragma once
// The note list's two memos: the visible notes and their rows under date headings. Each
// publishes only a list that differs, so an edit the search or filters hide wakes nothing.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/list/note_list_query.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

struct NoteListModel {
  reactive::Memo<std::vector<core::UserEvent>> visible;
  reactive::Memo<std::vector<NoteListItem>> rows;
};

// Created in the caller's scope; `today` is read on every recomputation of the rows.
NoteListModel note_list_model(reactive::Signal<std::vector<core::UserEvent>> notes,
                              reactive::Signal<std::string> query,
                              reactive::Signal<std::vector<core::NoteLinkTarget>> filters,
                              std::function<core::Date()> today);

}  // namespace vek::app::notes
