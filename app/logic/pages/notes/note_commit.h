#pragma once
// The note editor's one save routine and its hand-over: the title to store, the checked
// note, the editor's error line and dirty flag, and the save status ("Saving", then after
// 220 ms "Saved" with the note's file name and the UTC time). The editor panel installs
// the triggers; a save context is the record every trigger calls it with.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/pages/notes/outside_edit.h"
#include "app/logic/window/state/records.h"
#include "core/note.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

inline constexpr std::chrono::milliseconds kSavedDelay{220};
// A save that failed is tried again this long after its outcome.
inline constexpr std::chrono::milliseconds kSaveRetryDelay{3000};
// Under autosave an edit is saved this long after the last one.
inline constexpr std::chrono::milliseconds kAutosaveDelay{800};

// The two waits above as this process takes them. Tests of a locked database pin shorter
// ones, so the same paths run without seconds of idle.
struct SaveWaits {
  std::chrono::milliseconds autosave = kAutosaveDelay;
  std::chrono::milliseconds retry = kSaveRetryDelay;
};
SaveWaits save_waits();
// For saves scheduled from now on; SaveWaits{} puts back the defaults.
void pin_save_waits(SaveWaits waits);

// The last save of a note and what is known of it; the page keeps it across the editors it
// builds for the note (its first save rebuilds the editor). Only the last save's outcome
// counts: it holds the newest text.
struct SaveWait {
  std::optional<core::UserEventId> id;
  core::Instant updated_at{};  // the last save's stamp
  bool stored = false;
  bool delay_over = false;  // its 220 ms passed
  std::string label;        // its file name
  uint64_t seen = 0;        // the last outcome sequence looked at
  uint32_t misses = 0;      // failed outcomes since the last stored one: the retry waits longer
};
// A failed save is tried again after kSaveRetryDelay, twice that after a second failure in a
// row, and so on up to this: a folder that stays read-only is not written at every turn.
inline constexpr std::chrono::milliseconds kLongestSaveRetry{60000};
// The wait before the retry after `misses` failures in a row (1 for the first).
std::chrono::milliseconds retry_wait(std::chrono::milliseconds first, uint32_t misses);
inline constexpr std::string_view kNoteNotSavedTitle = "Note not saved";
inline constexpr std::string_view kNoDataDirBody = "No data directory is available yet.";
// "Note saved as “Plan”", when leaving kept the note under another title.
std::string saved_as_title(std::string_view title);

// One open note's editing state, shared by every trigger of its editor.
struct NoteSaveContext {
  core::UserEventId note_id;              // the stored note's, or minted when a new note opened
  std::optional<core::UserEvent> stored;  // as opened; none for a new note
  bool existing = false;
  reactive::Signal<bool> dirty;
  reactive::Signal<std::string> title;
  reactive::Signal<std::string> body;
  reactive::Signal<std::string> date_text;
  reactive::Signal<std::string> end_date_text;
  reactive::Signal<bool> has_end_date;
  reactive::Signal<std::optional<uint8_t>> color;  // index into the eight tag colours
  reactive::Signal<std::vector<core::NoteLinkTarget>> links;
  reactive::Signal<std::vector<core::NoteAttachment>> attachments;
  reactive::Signal<std::optional<std::string>> error;
  std::optional<reactive::Signal<status::SaveStatus>> save_status;  // the page's, when it has one
  // The page's question about an outside change: while it is open for this note nothing saves.
  std::optional<reactive::Signal<std::optional<OutsideEdit>>> outside;
  // The window's save outcomes, when the host has them: "Saved" then waits for a stored
  // outcome, and a failure says "Not saved", leaves the editor dirty and saves again.
  std::optional<reactive::Signal<std::vector<state::NoteSaveOutcome>>> save_outcomes;
  std::shared_ptr<SaveWait> wait = std::make_shared<SaveWait>();
  std::function<void(core::UserEvent)> on_save;
  std::shared_ptr<animation::Scheduler> scheduler;  // the 220 ms "Saved"
  std::shared_ptr<const data::Clock> clock;         // "today" and the stamps
};

// The title a note is stored under: the trimmed title, else the first non-blank body line
// without its markup, else "Untitled"; at most 120 characters.
std::string title_to_store(std::string_view title, std::string_view body);

// Sets the status to "Saved" with `text` and the clock's UTC now; a status gone does nothing.
void stamp_message(const reactive::Signal<status::SaveStatus>& status, std::string text,
                   const data::Clock& clock);

// Why a save runs: the person is at the note, or its editor is going away (another note,
// another page, a quit) and takes nothing typed with it.
enum class SaveCause : uint8_t { Editing, Leaving };

// The title a note whose typed title the name rule refuses is kept under: the typed title
// cleaned (core::name_rule::clean), else the title from the body, else "Untitled".
std::string accepted_title(std::string_view title, std::string_view body);

// Builds the note and hands it to `on_save`. Without `force` only a dirty editor saves; a new
// note with blank title and body is never stored; a message goes to the error line and
// leaves the editor dirty. Nothing saves while an outside change waits for the person.
// Leaving, a refused title gives way to the accepted one, and a date that does not read to
// the note's stored dates (today for a new note), so the text is kept; a toast says so.
void save_from_editor(const NoteSaveContext& ctx, bool force, SaveCause cause = SaveCause::Editing);

// Each new outcome of this editor's last save: a failure sets "Not saved · why", marks the
// editor dirty and schedules a save; a success after the save's 220 ms sets "Saved".
void watch_save_outcomes(std::shared_ptr<const NoteSaveContext> ctx);

// The automatic trigger's callback: an unforced save while `enabled`, else nothing.
std::function<void()> autosave_hook(std::shared_ptr<const NoteSaveContext> ctx, bool enabled);
// The same for an editor going away: the save as it leaves (SaveCause::Leaving).
std::function<void()> leaving_hook(std::shared_ptr<const NoteSaveContext> ctx, bool enabled);

// Hands a built note to the background save and returns at once; without a saver (no data
// directory yet) raises "Note not saved" instead and answers false.
using NoteSaver = std::shared_ptr<const std::function<void(const core::UserEvent&)>>;  // jobs.notes.save_note
bool hand_over_note(const NoteSaver& saver, const core::UserEvent& note);

}  // namespace vek::app::notes
