#pragma once
// When an open editor saves: "Save" always; under autosave (the notes page's full layout)
// also 800 ms after the last edit, when the title or the body loses the focus, when the
// window leaves Notes, when the panel goes away, and on an outside save command. The
// automatic ones save only an edited note; all go through the one save routine.

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/notes/editor/note_editor.h"

namespace vek::app::notes {

// Every edit of a field marks the note dirty and, 800 ms later, saves unless a newer edit
// came meanwhile; the title is mirrored into `live_title` on every run, the first included:
// as typed, or, while it is blank and the body has a written line, the title that line gives
// the stored note (title_to_store), which the list shows and the file is named by.
void editor_autosave(const NoteEditorState& state,
                     const std::optional<reactive::Signal<std::string>>& live_title);
// A command with a new sequence number: Save saves (forced), Properties and AddLink open the
// properties with the link picker. The first run only records what is there.
void editor_command_watch(const NoteEditorState& state, const CommandSignal& command);
// Going from Notes to another page saves an edited note.
void save_on_leaving_notes(const NoteEditorState& state, const reactive::Signal<state::View>& view);
// The three above, each where the host has its signal; nothing without autosave.
void install_save_triggers(const NoteEditorState& state, const NoteEditorHost& host);

// "Save": a forced save, also of an unedited note.
void save_now(const NoteEditorState& state);
// The body's focus-out listener: saves as above and lets the event go on.
components::EventFlow body_focus_lost(const NoteEditorState& state);

}  // namespace vek::app::notes
