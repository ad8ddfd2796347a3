#pragma once
// The open note changed under the editor (its file edited, replaced or deleted by another
// program): a clean editor takes the stored text; an editor with an unsaved change
// overwrites nothing and asks the person, "Keep mine" or "Take theirs", while the unsaved
// text waits in a copy beside the note's file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/status/status_text.h"
#include "app/logic/services/jobs/failed_note_saves.h"
#include "core/note.h"
#include "data/repo/notes.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// The question to the person about the open note.
struct OutsideEdit {
  core::UserEventId id;
  std::optional<core::UserEvent> theirs;  // none: the note's file was deleted
  // Another program wrote (or deleted) the note's row in the database, not the note's file.
  bool in_database = false;
  friend bool operator==(const OutsideEdit&, const OutsideEdit&) = default;
};

enum class OpenNoteChange : uint8_t {
  None,     // the list holds what the centre loaded or last saved
  Reload,   // changed elsewhere, nothing unsaved: take the stored note
  Ask,      // changed elsewhere with an unsaved change
  AskGone,  // gone from the list: the editor's text is the only copy left
};

// Everything a person edits the same: title, body, dates, colour, links, attachments (the
// stamps aside, which a round trip through the database may round).
bool same_note_content(const core::UserEvent& a, const core::UserEvent& b);

// `loaded` is the note as the centre loaded or last saved it; `was_listed` whether an
// earlier list held it (a new note's first save is not yet listed, and not gone). `unsaved`:
// the editor holds text not stored yet, typed since its last save or in a save not stored
// (still running, or failed).
OpenNoteChange open_note_change(const std::optional<core::UserEvent>& loaded, bool was_listed,
                                const core::UserEvent* listed, bool unsaved);

// The notes the open editor handed to the save, newest last (a few, of one note). A list read
// between two of its saves holds the earlier one: its own text, not a change from elsewhere.
struct HandedSaves {
  std::vector<core::UserEvent> notes;
};
void note_handed(HandedSaves& saves, const core::UserEvent& note);
// Whether `listed` holds one of them that a later one followed.
bool handed_earlier(const HandedSaves& saves, const core::UserEvent& listed);

struct OpenNoteSignals {
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<std::optional<core::UserEventId>> selected;
  reactive::Signal<std::optional<core::UserEvent>> loaded;
  reactive::Signal<std::optional<core::UserEvent>> snapshot;  // the editor's last saved copy
  reactive::Signal<bool> dirty;                               // the open editor's unsaved change
  reactive::Signal<std::optional<OutsideEdit>> outside;
  reactive::Signal<uint64_t> reloads;
  // Whether the note's last save was handed over and not stored yet; none counts as stored.
  std::function<bool(const core::UserEventId&)> save_unsettled;
  std::shared_ptr<const HandedSaves> handed;  // none: every change is taken as from elsewhere
  // The notes deleted in this window: one of them gone from the list just closes.
  std::optional<reactive::Signal<std::vector<core::UserEventId>>> deleted_here;
  // Whether the list was read after the vault took in notes' files edited outside; false: the
  // change came through the database (a script, a sync client, the agent, a refused save).
  // None: every change is taken as the file's.
  std::optional<reactive::Signal<bool>> notes_from_files;
  // The editor's status line: a reload says why the text changed (kReloadedFromFileDetail).
  std::optional<reactive::Signal<status::SaveStatus>> save_status;
};

// Every later notes list: a reload, a close, or the question, as open_note_change says (a note
// deleted in this window closes without one). While
// a question is open only its "theirs" follows the list. A list that holds the open note as
// the one before did changes nothing: it was read before the editor's save was stored.
void watch_open_note(const OpenNoteSignals& s);
// "Take theirs" on the page: the stored note loaded again, or a deleted one closed.
void take_stored_note(const OpenNoteSignals& s, const OutsideEdit& edit);

// After "Not saved · " while the question is open.
inline constexpr std::string_view kChangedOutsideDetail = jobs::kEditedOutsideError;
inline constexpr std::string_view kChangedInDatabaseDetail = data::repo::kNoteChangedElsewhere;
inline constexpr std::string_view kDeletedOutsideDetail = "the file was deleted outside Vek";
inline constexpr std::string_view kDeletedInDatabaseDetail = data::repo::kNoteDeletedElsewhere;
// After "Reloaded · " when a clean editor took the changed note.
inline constexpr std::string_view kReloadedFromFileDetail = "its file changed outside Vek";
inline constexpr std::string_view kReloadedFromDatabaseDetail = "the note was changed elsewhere";
// "This note's file changed outside Vek …" (or "Another program changed this note in Vek's
// database …") with where the unsaved text is kept.
std::string outside_edit_text(const OutsideEdit& edit, const std::optional<std::string>& copy_name);
inline constexpr std::string_view kKeepMineLabel = "Keep mine";
inline constexpr std::string_view kTakeTheirsLabel = "Take theirs";
// The same answers when the file was deleted.
inline constexpr std::string_view kKeepAsNewLabel = "Keep as a new note";
inline constexpr std::string_view kCloseGoneLabel = "Close";

// The person's answer, for the editor to carry out. Keep mine: the question goes, the copy
// goes, and the editor's text is saved over the note (a deleted note comes back). Take
// theirs: the question and the copy go, nothing unsaved stays, and `take` loads the stored
// note (or closes a deleted one).
struct OutsideAnswer {
  reactive::Signal<std::optional<OutsideEdit>> outside;
  reactive::Signal<bool> dirty;
  std::function<void()> remove_copy;
  std::function<void()> save_mine;  // a forced save
  std::function<void(const OutsideEdit&)> take;
};
void keep_mine(const OutsideAnswer& a);
void take_theirs(const OutsideAnswer& a);

}  // namespace vek::app::notes
