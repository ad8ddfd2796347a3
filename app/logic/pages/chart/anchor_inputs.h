#pragma once
// A Baseline pane's anchor rows without a display: a typed date or value, applied by Enter
// or "Apply" through `chart_inputs::commit_date` and `commit_value`.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::chart_pane {

// The row (6 apart, centred, padded 10 at the sides and 4 below), its growing field and
// its "Apply" button.
theme::StyleRecord anchor_row_style();
theme::StyleRecord anchor_field_style();
theme::StyleRecord anchor_apply_style();

}  // namespace vek::app::chart_pane
