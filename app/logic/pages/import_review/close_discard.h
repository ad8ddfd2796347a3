#pragma once
// Leaving the review without committing: the header's Cancel (or Close, read-only), the
// confirmation that protects changed decisions, the close that drops the staged import and
// goes back to where the import started, and the cancel requests the keys raise, each of
// which closes one thing: an open picker, then the confirmation, then the page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"

namespace vek::app::import_review {

inline constexpr std::string_view kDiscardTitle = "Discard this import?";
inline constexpr std::string_view kDiscardText =
    "Nothing has been written yet. Closing the page drops the plan and the decisions you changed.";
inline constexpr std::string_view kKeepReviewingLabel = "Keep reviewing";
inline constexpr std::string_view kDiscardImportLabel = "Discard import";

// What one build of the page owns and drops with it.
struct ReviewPageLocal {
  state::Signal<bool> discard_dialog_open;
  state::Signal<uint32_t> cancel_seen;  // the last cancel request this page handled
  bool read_only = false;
  CommitCallback commit_callback;  // none read-only
};
// In the current scope: the dialog closed, and every request made so far counted as seen.
ReviewPageLocal make_page_local(const ImportReviewState& s, bool read_only, CommitCallback commit_callback);

// The status line a close leaves when it drops a staged import no commit has taken up
// ("Import of x.csv cancelled; nothing was written"); none otherwise.
std::optional<std::string> dropped_import_line(const std::optional<state::StagedImport>& staged,
                                               bool committing);

// Drops the staged import, clears the flags and the notice, and goes to the staged
// import's return page; without one, back as the history goes (Overview when it is empty).
// The decisions and the committed import are kept; the status bar is told what was dropped.
void close_review(const ImportReviewState& s);

// The header's button: closes at once read-only or without changes; else asks first.
void request_close(const ImportReviewState& s, const ReviewPageLocal& page);

enum class CancelOutcome : uint8_t { ClosedPicker, ClosedDialog, ClosedReview, AskedToDiscard };
// One cancel request, the first step that applies: an open picker (the stored-security
// search before the account assignment), the confirmation, the read-only page, changed
// decisions (the confirmation opens), else the page.
CancelOutcome handle_cancel_request(const ImportReviewState& s, const ReviewPageLocal& page);
// In the current scope: one request handled for every change of the counter that differs
// from the last one seen; requests from before the page was built are never handled.
void install_cancel_request_effect(const ImportReviewState& s, const ReviewPageLocal& page);

// The dialog's buttons; the backdrop and Escape keep reviewing too.
void keep_reviewing(const ReviewPageLocal& page);
void discard_import(const ImportReviewState& s, const ReviewPageLocal& page);

// Looks: the card's column, the title, the text (at most 420 wide) and the button row.
theme::StyleRecord discard_column_style();
theme::StyleRecord discard_title_style();
theme::StyleRecord discard_text_style();
theme::StyleRecord discard_buttons_style();

}  // namespace vek::app::import_review
