#pragma once
// The review page of a staged import (or, read-only, of the last committed one): the header
// with the file's identity and the Cancel or Close and Commit buttons, the notice strip, the
// body, the commit bar, and the discard dialog over the window. The page owns its dialog
// flag and its count of cancel requests seen; both go with it.

#include "app/logic/pages/import_review/close_discard.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

// `commit_callback` is ignored read-only.
toolkit::View* review_page(const app::import_review::ImportReviewState& s,
                           app::import_review::CommitCallback commit_callback, bool read_only);

toolkit::View* review_header(const app::import_review::ImportReviewState& s,
                             const app::import_review::ReviewPageLocal& local);

}  // namespace vek::app::ui::import_review
