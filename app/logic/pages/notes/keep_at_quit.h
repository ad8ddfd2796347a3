#pragma once
// A quit never drops a note dialog's typed work and never asks: the note is stored as "Save"
// would store it. What Save would refuse gives way, so the text is stored all the same: a
// title the name rule refuses takes the name a new note gets (the body's first line, else
// "Untitled"), a date that does not read the note's own dates (today for a new note). A new
// note with nothing typed in its title and body stays unsaved, as it does on the Notes page.

#include <functional>
#include <optional>
#include <string>

#include "app/logic/pages/notes/editor/note_editor.h"
#include "app/logic/pages/notes/quick_capture.h"
#include "core/datetime.h"
#include "core/note.h"

namespace vek::app::notes {

// The texts a dialog's save reads.
struct TypedNote {
  std::string title;
  std::string body;
  std::string date_text;
  std::string end_date_text;
  bool has_end_date = false;
  friend bool operator==(const TypedNote&, const TypedNote&) = default;
};

// The texts a quit stores, mended as above; `stored` is the note as the dialog opened it.
TypedNote mended_for_quit(TypedNote typed, const std::optional<core::UserEvent>& stored, core::Date today);

// Each stores through the dialog's own save path once its fields are mended, and hands the
// stored note to `kept`; nothing when nothing changed since the dialog opened. False when
// the save still refused it (its error line says why).
using KeptNote = std::function<void(const core::UserEvent&)>;
bool keep_editor_at_quit(const NoteEditorState& st, const std::function<void(core::UserEvent)>& store,
                         const KeptNote& kept);
bool keep_capture_at_quit(const QuickCapture& capture, const QuickCaptureHost& host, const KeptNote& kept);

}  // namespace vek::app::notes
