#pragma once
// Quick capture: a new note written from anywhere in the window (title, body, date, links),
// saved in one step or carried over to the full note editor. The dialog's state lives while
// the window's request holds a value; clearing the request closes it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/notes/note_commit.h"
#include "core/note.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

inline constexpr std::string_view kNoteSavedTitle = "Note saved";

// What the dialog edits, made when it opens.
struct QuickCapture {
  reactive::Signal<std::string> title;
  reactive::Signal<std::string> body;
  reactive::Signal<std::string> date_text;  // "YYYY-MM-DD" at first
  reactive::Signal<std::vector<core::NoteLinkTarget>> links;
  reactive::Signal<std::optional<std::string>> error;
  reactive::Signal<bool> asking_discard;  // the question before what was typed is dropped
  // What the links and the date opened with.
  std::vector<core::NoteLinkTarget> opened_links;
  std::string opened_date_text;
};

// Whether anything was typed or changed since the dialog opened.
bool capture_edited(const QuickCapture& capture);

// What quick capture carries over to the full note editor.
struct CaptureDraft {
  std::vector<core::NoteLinkTarget> links;
  std::string title;
  std::string body;
  core::Date date{};
  friend bool operator==(const CaptureDraft&, const CaptureDraft&) = default;
};

// What the dialog reaches of the window.
struct QuickCaptureHost {
  reactive::Signal<std::optional<state::QuickCaptureRequest>> request;
  // Opens the full note editor on a new note that starts as the draft.
  std::function<void(CaptureDraft)> open_editor;
  std::function<NoteSaver()> saver;  // read when saving: start-up may install it later
  std::shared_ptr<const data::Clock> clock;
};

// In the current reactive scope: empty fields, the date written out, and the request's links
// or, when it has none, the portfolio.
QuickCapture make_quick_capture(const std::vector<core::NoteLinkTarget>& links, core::Date date);

// Clears the request; the dialog and everything typed go with it.
void close_quick_capture(const QuickCaptureHost& host);

// Checks the fields and hands the note over; on success closes and raises "Note saved" and
// answers true. A message goes to the error line; without a saver "Note not saved" shows;
// either way the dialog stays with its text.
bool save_quick_capture(const QuickCapture& capture, const QuickCaptureHost& host);

// Closes and asks for the full editor on a new note with the typed title, body and links and
// the typed date (today when it does not read as one). Nothing is checked or stored.
void open_capture_in_editor(const QuickCapture& capture, const QuickCaptureHost& host);

}  // namespace vek::app::notes
