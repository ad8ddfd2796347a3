#pragma once
// One open note's editor without a display: what its fields start from, the signals it
// edits them in (lent to the properties and the body), the one-line summary of the
// properties, and the numbers of the full layout (body margins and wrap width).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/pages/notes/kept_copies.h"
#include "app/logic/pages/notes/note_commit.h"
#include "core/datetime.h"
#include "core/note.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// A request to the open editor from outside: each request has its own sequence number.
struct NoteEditorCommand {
  enum Kind : uint8_t { Save = 0, Properties = 1, AddLink = 2 };
  uint64_t sequence = 0;
  uint8_t kind = Save;
  friend bool operator==(const NoteEditorCommand&, const NoteEditorCommand&) = default;
};
using CommandSignal = reactive::Signal<std::optional<NoteEditorCommand>>;

// What the notes page lends its editor; a host without them passes none.
struct NoteEditorHost {
  std::optional<reactive::Signal<bool>> readable_width;
  std::optional<reactive::Signal<bool>> properties_open;
  std::optional<reactive::Signal<bool>> link_picker_open;
  std::optional<reactive::Signal<std::string>> live_title;
  std::optional<reactive::Signal<status::SaveStatus>> save_status;
  std::optional<CommandSignal> command;
  std::optional<reactive::Signal<state::View>> current_view;
  bool autosave = false;
  // The page's: the editor's unsaved-change flag, the question about an outside change, and
  // what answers it (the stored note loaded again, the unsaved text kept beside the file).
  std::optional<reactive::Signal<bool>> dirty;
  std::optional<reactive::Signal<std::vector<state::NoteSaveOutcome>>> save_outcomes;
  std::shared_ptr<SaveWait> save_wait;
  std::optional<reactive::Signal<std::optional<OutsideEdit>>> outside;
  std::function<void(const OutsideEdit&)> take_theirs;
  // `own`: the copy it kept before for this question, written over as the person types on.
  std::function<std::optional<std::filesystem::path>(const core::UserEvent& note, const std::string& text,
                                                     const std::optional<std::filesystem::path>& own)>
      keep_unsaved;
  // The texts kept beside this note's file (read as the editor opens), what discards one, and
  // what opens the editor again on the copy it saved last (after "Add to note").
  std::function<std::vector<KeptCopy>(const core::UserEvent& note)> read_kept;
  std::function<void(const KeptCopy&)> discard_kept;
  std::function<void()> reopen;
  // Filled by the editor: stores its unsaved change at once (under autosave). The host runs it
  // before it builds the editor's successor, which starts from the stored note.
  std::shared_ptr<std::function<void()>> flush;
};

// What a new note starts with.
struct NewNoteDefaults {
  std::optional<std::vector<core::NoteLinkTarget>> links;
  std::optional<std::string> title;
  std::optional<std::string> body;
  core::Date date{};
  std::optional<core::Date> end_date;
};

struct InitialFields {
  std::string title;
  std::string body;
  std::string date_text;
  std::string end_date_text;
  bool has_end_date = false;
  std::optional<uint8_t> color;  // index into the eight tag colours; none is "Auto"
  std::vector<core::NoteLinkTarget> links;
  std::vector<core::NoteAttachment> attachments;
  friend bool operator==(const InitialFields&, const InitialFields&) = default;
};

// The note's own fields, or the defaults for a new note; never without a link (the
// portfolio stands in), an unknown colour text reads as "Auto".
InitialFields initial_fields(const std::optional<core::UserEvent>& note, const NewNoteDefaults& defaults);

// The editor's signals, made in the current scope. `save` is the one record every save
// trigger calls the save routine with.
struct NoteEditorState {
  std::shared_ptr<NoteSaveContext> save;
  reactive::Signal<std::string> url_text;
  reactive::Signal<bool> url_entry_open;
  reactive::Signal<bool> properties_open;   // the host's, else the editor's own
  reactive::Signal<bool> link_picker_open;  // the host's, else the editor's own
  reactive::Signal<bool> confirming_delete;
  reactive::Signal<uint64_t> generation;
  reactive::Signal<double> width;
  reactive::Signal<std::optional<double>> wrap_width;
  bool compact = false;
  bool autosave = false;  // the host asked for it and the layout is the full one
  reactive::Signal<std::optional<std::filesystem::path>> unsaved_copy;  // while a question is open
  InitialFields initial;                                                // what the fields opened with
  reactive::Signal<bool> asking_discard;                // the question before typed work is dropped
  reactive::Signal<std::vector<KeptCopy>> kept_copies;  // oldest first; the first is shown
};

// Whether a field differs from what it opened with: what closing without a save would drop.
bool edited_since_open(const NoteEditorState& state);

struct EditorSetup {
  std::optional<core::UserEvent> note;
  NewNoteDefaults defaults;
  bool compact = false;
  std::function<void(core::UserEvent)> on_save;
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock;
};
NoteEditorState make_editor_state(const EditorSetup& setup, const NoteEditorHost& host);

// "2024-03-01 → 2024-03-05  ·  AAPL, Portfolio  ·  2 attachments": the date (with the end
// date while the range is on and it is not blank), the link labels, the attachment count.
std::string properties_summary(const std::string& date_text, const std::string& end_date_text,
                               bool has_end_date, const std::vector<core::NoteLinkTarget>& links,
                               std::span<const core::Tag> tags,
                               const std::vector<std::pair<std::string, std::string>>& account_names,
                               size_t attachments);
// The same read from the editor's signals, tracked.
std::string properties_summary(const NoteEditorState& state,
                               const reactive::Signal<std::vector<core::Tag>>& tags,
                               const reactive::Signal<std::vector<core::Account>>& accounts);

// A question about an outside change of this note: the editor's text goes into the copy
// beside the note (once per question). The answer, with the copy removed.
void watch_outside_edit(const NoteEditorState& state, const NoteEditorHost& host);
void answer_outside_edit(const NoteEditorState& state, const NoteEditorHost& host, bool keep);

// The texts kept beside the open note, read into `kept_copies`: the editor does so once it is
// laid out, so the notice lays out at its width as the question does.
void load_kept_copies(const NoteEditorState& state, const NoteEditorHost& host);
// "Add to note": the first kept copy's text after the body, saved at once, the copy to the
// trash, and the editor opened again on the saved text. "Discard copy": the copy to the trash.
void add_kept_copy(const NoteEditorState& state, const NoteEditorHost& host);
void discard_kept_copy(const NoteEditorState& state, const NoteEditorHost& host);

// "▾" open, "▸" closed.
std::string_view disclosure_arrow(bool open);

// The full layout's body margins for a panel `width` wide: readable (or no switch) centres
// an 860 px column, L = max((W − 860) / 2, 0) + 28 and R = 0; not readable, 28 and 28.
struct BodyPadding {
  double left = 28;
  double right = 28;
  friend bool operator==(const BodyPadding&, const BodyPadding&) = default;
};
BodyPadding body_padding(double width, bool readable);
// The header column's maximum width: 860 while readable, none otherwise.
std::optional<double> header_max_width(bool readable);

}  // namespace vek::app::notes
