/*
 * Stores an open note dialog's typed work without asking, by mending the texts and then running
 * the dialog's own save. Both entry points return true early when nothing was edited or a new note
 * is blank. Otherwise they snapshot the signals into a TypedNote, mend it, and write the changed
 * fields back before saving, because the save reads the dialog's fields and not the snapshot.
 */
#include "app/logic/pages/notes/keep_at_quit.h"

#include <memory>
#include <utility>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/pages/notes/note_dates.h"
#include "core/records.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::notes {

namespace {
bool rule_takes(std::string_view title) {
  return core::name_rule::check(title, "note title", core::UserEvent::kMaxTitleChars).ok();
}

template <class T>
T read_or(const reactive::Signal<T>& signal, T fallback) {
  // A field that yields no value counts as the fallback, so the quit goes on with empty text
  // instead of stopping.
  auto v = signal.try_get();
  return v ? std::move(*v) : std::move(fallback);
}

// Writes only what the mending changed: the dialog's other fields stay as they are.
template <class T>
void set_if_changed(const reactive::Signal<T>& signal, const T& before, const T& now) {
  if (!(before == now)) signal.try_set(now);
}

// Nothing in the title or the body: no note to keep, as a blank new note is never stored.
bool blank(const TypedNote& t) {
  return core::unicode::trim(t.title).empty() && core::unicode::trim(t.body).empty();
}

core::Date today_of(const std::shared_ptr<const data::Clock>& clock) {
  return clock ? data::local_calendar_date(clock->wall()) : data::local_today();
}
}  // namespace

TypedNote mended_for_quit(TypedNote t, const std::optional<core::UserEvent>& stored, core::Date today) {
  // The name a new note gets: its first written line, else "Untitled".
  t.title = title_to_store(t.title, t.body);
  // Each later name is tried only when the rule refused the one before: the typed title, then the
  // body's first line, then the name for a note with neither, which is taken unchecked.
  if (!rule_takes(t.title)) {
    t.title = title_to_store("", t.body);
    if (!rule_takes(t.title)) t.title = title_to_store("", "");
  }
  // The start is settled first because the end is compared with it. A date that reads keeps the
  // spelling it was typed in; only an unreadable one is rewritten.
  auto start = parse_note_date(t.date_text, today);
  if (!start) {
    start = stored ? stored->event_date : today;
    t.date_text = core::format_date(*start);
  }
  if (t.has_end_date && !core::unicode::trim(t.end_date_text).empty()) {
    const auto end = parse_note_date(t.end_date_text, today);
    if (!end || *end < *start) {
      // The stored end comes back only if it still fits the start just settled. With a start of 10
      // May and a typed end of 8 May, a stored end of 12 May is restored, while one of 9 May is
      // dropped and the end date switched off.
      const bool kept_end = stored && stored->end_date && *stored->end_date >= *start;
      t.has_end_date = kept_end;
      t.end_date_text = kept_end ? core::format_date(*stored->end_date) : std::string();
    }
  }
  return t;
}

bool keep_editor_at_quit(const NoteEditorState& st, const std::function<void(core::UserEvent)>& store,
                         const KeptNote& kept) {
  if (!st.save || !edited_since_open(st)) return true;
  // A copy, so the callbacks and scheduler replaced below stay as they were in the dialog's own
  // context.
  NoteSaveContext ctx = *st.save;
  const TypedNote typed{read_or(ctx.title, std::string()), read_or(ctx.body, std::string()),
                        read_or(ctx.date_text, std::string()), read_or(ctx.end_date_text, std::string()),
                        read_or(ctx.has_end_date, false)};
  // Only a new note is dropped for being blank; clearing an existing note is an edit and goes on
  // to the save.
  if (!ctx.existing && blank(typed)) return true;
  const TypedNote mended = mended_for_quit(typed, ctx.stored, today_of(ctx.clock));
  set_if_changed(ctx.title, typed.title, mended.title);
  set_if_changed(ctx.date_text, typed.date_text, mended.date_text);
  set_if_changed(ctx.end_date_text, typed.end_date_text, mended.end_date_text);
  set_if_changed(ctx.has_end_date, typed.has_end_date, mended.has_end_date);
  // Stored at once: no "Saved" follows, and nothing waits for a turn of the event loop.
  ctx.save_status.reset();
  ctx.save_outcomes.reset();
  ctx.scheduler = nullptr;
  ctx.on_save = [store, kept](core::UserEvent note) {
    // Runs before the store, which takes the note by move.
    if (kept) kept(note);
    if (store) store(std::move(note));
  };
  save_from_editor(ctx, true);
  return !read_or(ctx.error, std::optional<std::string>()).has_value();
}

bool keep_capture_at_quit(const QuickCapture& capture, const QuickCaptureHost& host, const KeptNote& kept) {
  if (!capture_edited(capture)) return true;
  const TypedNote typed{read_or(capture.title, std::string()), read_or(capture.body, std::string()),
                        read_or(capture.date_text, std::string()), std::string(), false};
  if (blank(typed)) return true;
  // A capture has no stored note to fall back on, so an unreadable date becomes today.
  const TypedNote mended = mended_for_quit(typed, std::nullopt, today_of(host.clock));
  set_if_changed(capture.title, typed.title, mended.title);
  set_if_changed(capture.date_text, typed.date_text, mended.date_text);
  QuickCaptureHost quitting = host;
  // The dialog stays as it is: the window goes with it.
  quitting.request = {};
  // The host's saver is a factory, so its wrapper is one too. An empty saver is passed through as
  // it is, so the save still sees that there is none; a real one is held by the new closure, which
  // keeps it alive as long as it may be called.
  quitting.saver = [saver = host.saver, kept]() -> NoteSaver {
    NoteSaver inner = saver ? saver() : nullptr;
    if (!inner || !*inner) return inner;
    return std::make_shared<const std::function<void(const core::UserEvent&)>>(
        [inner, kept](const core::UserEvent& note) {
          if (kept) kept(note);
          (*inner)(note);
        });
  };
  return save_quick_capture(capture, quitting);
}

}  // namespace vek::app::notes
