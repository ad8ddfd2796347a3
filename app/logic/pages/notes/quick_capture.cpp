/*
 * Runs the quick capture dialog: it creates the edited fields as signals, tells whether they
 * differ from how they opened, and saves them or passes them to the full editor. Both ways out
 * read the fields first and then clear the host's request, which closes the dialog. A failed save
 * returns before that, leaving the text in place.
 */
#include "app/logic/pages/notes/quick_capture.h"

#include <chrono>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/notes/note_dates.h"
#include "app/logic/pages/notes/note_handlers.h"

namespace vek::app::notes {

namespace {
// The host's clock also serves utc_now, so the day and the instant used for a save come from one
// source; without it both fall back to the system's.
core::Date local_today(const QuickCaptureHost& host) {
  return host.clock ? data::local_calendar_date(host.clock->wall()) : data::local_today();
}

core::Instant utc_now(const QuickCaptureHost& host) {
  if (!host.clock) return core::now_utc();
  return std::chrono::time_point_cast<core::Instant::duration>(host.clock->wall());
}
}  // namespace

QuickCapture make_quick_capture(const std::vector<core::NoteLinkTarget>& links, core::Date date) {
  QuickCapture c;
  c.title = reactive::create_signal(std::string());
  c.body = reactive::create_signal(std::string());
  c.date_text = reactive::create_signal(core::format_date(date));
  c.links = reactive::create_signal(
      links.empty() ? std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::portfolio()} : links);
  c.error = reactive::create_signal(std::optional<std::string>());
  c.asking_discard = reactive::create_signal(false);
  // Taken from the signals after the portfolio default is applied. Comparing against the links
  // argument would make an untouched dialog that opened without links look edited.
  c.opened_links = c.links.get_untracked();
  c.opened_date_text = c.date_text.get_untracked();
  return c;
}

bool capture_edited(const QuickCapture& capture) {
  const auto differs = [](const auto& signal, const auto& opened) {
    // A signal that is gone counts as unchanged, so asking during teardown is allowed.
    return signal.is_alive() && signal.with_untracked([&](const auto& now) { return !(now == opened); });
  };
  return differs(capture.title, std::string()) || differs(capture.body, std::string()) ||
         differs(capture.links, capture.opened_links) || differs(capture.date_text, capture.opened_date_text);
}

void close_quick_capture(const QuickCaptureHost& host) {
  // The signal holds an optional and try_get adds another; value_or folds a vanished signal and an
  // empty request into the same answer, nothing to close.
  if (host.request.try_get().value_or(std::nullopt)) host.request.try_set(std::nullopt);
}

bool save_quick_capture(const QuickCapture& capture, const QuickCaptureHost& host) {
  NoteFields fields;
  fields.title = capture.title.get_untracked();
  fields.body = capture.body.get_untracked();
  fields.date_text = capture.date_text.get_untracked();
  fields.links = capture.links.get_untracked();
  const auto built = parse_date_range(fields, std::nullopt, local_today(host), utc_now(host));
  if (!built) {
    capture.error.try_set(built.error().fmt());
    return false;
  }
  // The saver is fetched at this moment, after the fields have passed, and a missing one is handed
  // on as null.
  if (!hand_over_note(host.saver ? host.saver() : nullptr, built.value())) return false;
  // Cleared before closing, because the dialog's signals may go with the request.
  capture.error.try_set(std::nullopt);
  close_quick_capture(host);
  toast::push(toast::ToastKind::Success, kNoteSavedTitle);
  return true;
}

void open_capture_in_editor(const QuickCapture& capture, const QuickCaptureHost& host) {
  CaptureDraft draft;
  // The draft copies everything before the close below, as the fields may not outlive the request.
  draft.links = capture.links.get_untracked();
  draft.title = capture.title.get_untracked();
  draft.body = capture.body.get_untracked();
  draft.date = calendar_date(capture.date_text.get_untracked(), local_today(host));
  close_quick_capture(host);
  if (host.open_editor) host.open_editor(std::move(draft));
}

}  // namespace vek::app::notes
