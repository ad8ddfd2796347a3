#pragma once
// What the note list does to the window's note state: keyboard movement through the
// visible notes, "+ New", opening a row and the row's menu. Every selection ends new-note
// mode first and sets the selected id second.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/state/overlays.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// The signals the list writes; the owners keep them.
struct NoteListSignals {
  reactive::Signal<std::optional<core::UserEventId>> selected_note;
  reactive::Signal<bool> new_note;
  reactive::Signal<bool> reading_view;
  reactive::Signal<bool> list_visible;  // false hides the list
  reactive::Signal<bool> narrow;        // the page is narrower than 1100 px
  reactive::Signal<uint64_t> new_note_requests;
};

// Deletes a note and stores that; the row menu asks first.
using NoteDeleter = std::shared_ptr<const std::function<void(const core::UserEventId&)>>;

inline constexpr size_t kNoteListPageRows = 12;

// Selects the visible note at the position; nothing without one or past the end.
void select_visible_note(std::span<const core::UserEvent> visible, const NoteListSignals& s,
                         std::optional<size_t> position);

// Moves by a step, wrapping at both ends; from nothing selected a negative step takes the
// last note and any other the first.
void move_selection(std::span<const core::UserEvent> visible, const NoteListSignals& s, ptrdiff_t step);
// Moves by a fraction of a 12-row page, rounded half away from zero, clamped to the ends.
void page_selection(std::span<const core::UserEvent> visible, const NoteListSignals& s, double fraction);
void select_first(std::span<const core::UserEvent> visible, const NoteListSignals& s);
void select_last(std::span<const core::UserEvent> visible, const NoteListSignals& s);
// Opens the selected note, when it is visible, as a click on its row does (open_from_list).
void open_focused_note(std::span<const core::UserEvent> visible, const NoteListSignals& s);
void clear_selection(const NoteListSignals& s);

// The list's key handlers over the visible notes as they stand at each call.
components::table::NavHandle note_list_nav(std::function<std::vector<core::UserEvent>()> visible,
                                           NoteListSignals s,
                                           components::table::Handler<void()> focus_search);

// "+ New": clears the selection, starts a new note in the editor, leaves the reading view,
// asks for a fresh editor and, narrow, hides the list.
void start_new_note(const NoteListSignals& s);
// Selects the note, in the editor or the reading view; narrow, hides the list.
void open_from_list(const NoteListSignals& s, const core::UserEventId& id, bool reading);
// Clears the selection when it is this note, then asks the deleter.
void request_note_delete(const NoteListSignals& s, const core::UserEventId& id, const NoteDeleter& deleter);

// "Open", "Open in reading view" and, with a deleter, a separator and "Delete note", which puts
// the question of note_delete_question into the open `menu`.
std::vector<state::ContextMenuItem> note_row_menu(const NoteListSignals& s, const core::UserEventId& id,
                                                  const std::string& title, const NoteDeleter& deleter,
                                                  reactive::Signal<std::vector<state::ContextMenuItem>> menu);
// Asked in the menu as the palette's Delete Note asks it: "Cancel", which closes the menu, then
// "Delete “<title>”", which deletes the note (request_note_delete).
std::vector<state::ContextMenuItem> note_delete_question(const NoteListSignals& s,
                                                         const core::UserEventId& id,
                                                         const std::string& title,
                                                         const NoteDeleter& deleter);

}  // namespace vek::app::notes
