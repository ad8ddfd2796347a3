#pragma once
// The review's rows table: the plan's transactions or holdings in the data table, its
// columns by the panel's width mode, rows derived again at every change of the plan, and
// the row menu in the editable review.

#include <QWidget>

#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/pages/import_review/rows_table.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* rows_table(const app::import_review::ImportReviewState& s, bool holdings,
                          app::import_review::PanelWidthMode mode, bool read_only);

}  // namespace vek::app::ui::import_review
