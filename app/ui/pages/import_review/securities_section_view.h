#pragma once
// The rail's SECURITIES and SKIPPED sections: a row per security the plan would create or
// skip (its choice select, identification and status), the matched ones folded into one
// disclosure, and the reader's warnings with links into the Raw file.

#include <QWidget>

#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* security_row(const app::import_review::ImportReviewState& s,
                            const core::import::ImportPlan& plan, core::import::PlannedSecurity security);
QWidget* securities_section(const app::import_review::ImportReviewState& s,
                            const core::import::ImportPlan& plan, bool read_only);
// Nothing at all without warnings.
QWidget* skipped_section(const app::import_review::ImportReviewState& s, const core::import::ImportPlan& plan,
                         bool read_only);

}  // namespace vek::app::ui::import_review
