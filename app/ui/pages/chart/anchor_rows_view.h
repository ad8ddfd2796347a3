#pragma once
// A Baseline pane's anchor rows: a field and "Apply" for an exact date ("YYYY-MM-DD" or
// month/day/year) or a typed value. Enter in the field is Apply; a text that does not
// read stays as typed, changes nothing and says why under the row until it is edited.

#include "app/logic/pages/chart/chart_inputs.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/chart/chart_type.h"

namespace vek::app::ui::chart {

using AnchorCommit = app::chart_inputs::Commit<core::ChartType>;

toolkit::View* anchor_date_row(AnchorCommit commit);
toolkit::View* anchor_value_row(AnchorCommit commit);

}  // namespace vek::app::ui::chart
