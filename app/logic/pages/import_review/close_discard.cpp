/*
 * Ends a review without a commit, through one shared close that clears the staged import and
 * chooses the next view. The button and the cancel requests both ask first when an editable page
 * has changed decisions, and confirming the dialog runs that same close. Requests arrive as a
 * counter compared with the last value the page handled, so the page local must exist before the
 * effect is installed.
 */
#include "app/logic/pages/import_review/close_discard.h"

#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "data/clock.h"

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/command_bar.h"
#include "reactive/reactive.h"

namespace vek::app::import_review {

std::optional<std::string> dropped_import_line(const std::optional<state::StagedImport>& staged,
                                               bool committing) {
  if (!staged || committing) return std::nullopt;
  // The tests run left to right, so a missing plan or statement is never dereferenced; either one,
  // or an empty source name, gives "the statement".
  const std::string file =
      staged->plan && staged->plan->statement && !staged->plan->statement->source_name.empty()
          ? staged->plan->statement->source_name
          : std::string("the statement");
  return "Import of " + file + " cancelled; nothing was written";
}

ReviewPageLocal make_page_local(const ImportReviewState& s, bool read_only, CommitCallback commit_callback) {
  ReviewPageLocal p;
  p.discard_dialog_open = reactive::create_signal(false);
  // With the counter at 3 when the page is built, 3 is already seen and the effect's first run
  // does nothing. The untracked read keeps the building scope from depending on the counter.
  p.cancel_seen = reactive::create_signal(s.cancel_requests.get_untracked());
  p.read_only = read_only;
  if (!read_only) p.commit_callback = std::move(commit_callback);
  return p;
}

void close_review(const ImportReviewState& s) {
  reactive::batch([&] {
    // Read before the resets below: afterwards the return view would be lost, and a running commit
    // would look idle.
    const std::optional<state::View> back_to = s.staged_import.with_untracked(
        [](const auto& staged) { return staged ? staged->return_view : std::nullopt; });
    // A commit already running still writes; only a review closed before it wrote nothing.
    if (auto line = dropped_import_line(s.staged_import.get_untracked(), s.committing.get_untracked())) {
      // Logged before the entry below takes the text by move.
      activity::log_activity(activity::ActivityKind::Import, false, *line);
      auto entry = activity::activity_entry_with_outcome(activity::ActivityKind::Import, activity::kSucceeded,
                                                         std::move(*line), *data::SystemClock::shared());
      s.activity.update([&](auto& list) { activity::append_trimmed(list, std::move(entry)); });
    }
    s.staged_import.set(std::nullopt);
    s.show_last_import.set(false);
    s.committing.set(false);
    s.review_notice.set(std::nullopt);
    if (back_to) {
      s.nav.current_view.set(*back_to);
    } else if (s.nav.back_history.with_untracked([](const auto& h) { return h.empty(); })) {
      s.nav.current_view.set(state::View::Overview);
    } else {
      window::history_step(s.nav, window::HistoryDirection::Back);
    }
  });
}

void request_close(const ImportReviewState& s, const ReviewPageLocal& page) {
  if (page.read_only || !s.decisions.with_untracked(has_changes)) {
    close_review(s);
    return;
  }
  page.discard_dialog_open.set(true);
}

CancelOutcome handle_cancel_request(const ImportReviewState& s, const ReviewPageLocal& page) {
  // Each step returns, so one request closes one layer. With changed decisions on an editable
  // page, repeated requests only open and close the dialog in turn; leaving then takes
  // discard_import.
  if (s.map_target.get_untracked()) {
    s.map_target.set(std::nullopt);
    return CancelOutcome::ClosedPicker;
  }
  if (s.assign_target.get_untracked()) {
    s.assign_target.set(std::nullopt);
    return CancelOutcome::ClosedPicker;
  }
  if (page.discard_dialog_open.get_untracked()) {
    page.discard_dialog_open.set(false);
    return CancelOutcome::ClosedDialog;
  }
  if (!page.read_only && s.decisions.with_untracked(has_changes)) {
    page.discard_dialog_open.set(true);
    return CancelOutcome::AskedToDiscard;
  }
  close_review(s);
  return CancelOutcome::ClosedReview;
}

void install_cancel_request_effect(const ImportReviewState& s, const ReviewPageLocal& page) {
  reactive::create_effect([s, page] {
    const uint32_t requests = s.cancel_requests.get();
    if (!page.cancel_seen.is_alive() || requests == page.cancel_seen.get_untracked()) return;
    // Marked as seen before handling, because handling can close the review this page belongs to.
    // A jump from 3 to 5 between two runs is handled once.
    page.cancel_seen.set(requests);
    // Untracked, so the counter stays the effect's only dependency and a change to the pickers,
    // dialog or decisions does not count as a request.
    reactive::untrack([&] { handle_cancel_request(s, page); });
  });
}

void keep_reviewing(const ReviewPageLocal& page) { page.discard_dialog_open.set(false); }

void discard_import(const ImportReviewState& s, const ReviewPageLocal& page) {
  page.discard_dialog_open.set(false);
  close_review(s);
}

theme::StyleRecord discard_column_style() {
  theme::StyleRecord s;
  s.row_gap = 12;
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord discard_title_style() { return theme::large_strong_primary_style(); }

theme::StyleRecord discard_text_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.max_width = theme::Length::px(420);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord discard_buttons_style() {
  theme::StyleRecord s;
  s.column_gap = 8;
  s.margin.top = 8;
  s.justify_content = theme::JustifyContent::End;
  // The full width gives the row free space, which End needs to push the buttons to its far edge.
  s.width = theme::Length::percent(100);
  return s;
}

}  // namespace vek::app::import_review
