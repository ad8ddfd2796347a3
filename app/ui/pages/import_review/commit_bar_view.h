#pragma once
// The review's commit button (in the header) and the bar under the page: what a commit
// writes, what blocks it, and, read-only, the finished commit's line.

#include "app/logic/pages/import_review/close_discard.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* commit_button(const app::import_review::ImportReviewState& s,
                             const app::import_review::ReviewPageLocal& page);
toolkit::View* commit_bar(const app::import_review::ImportReviewState& s, bool read_only);

}  // namespace vek::app::ui::import_review
