#pragma once
// The review body, rebuilt when its layout changes: under 860 the decisions summary alone
// (its Decisions tab holds the rail), else the rail in a scrolling left pane of 280
// (320 from 1240) beside the summary.

#include <QWidget>

#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* review_body(const app::import_review::ImportReviewState& s, bool read_only);

}  // namespace vek::app::ui::import_review
