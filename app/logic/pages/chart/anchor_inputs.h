#pragma once
// A Baseline pane's anchor rows without a display: a typed date or value, applied by Enter
// or "Apply" through `chart_inputs::commit_date` and `commit_value`, and what a text that
// does not read says under its row.

#include <string_view>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::chart_pane {

inline constexpr std::string_view kAnchorDateRefusal =
    "No such date: type 2024-03-05 or 03/05/2024; the chart keeps its anchor";
inline constexpr std::string_view kAnchorValueRefusal =
    "Not a value: type a number such as 100.00 or -2.5; the chart keeps its anchor";

// The row (6 apart, centred, padded 10 at the sides and 4 below), its growing field and
// its "Apply" button.
theme::StyleRecord anchor_row_style();
theme::StyleRecord anchor_field_style();
theme::StyleRecord anchor_apply_style();
// The refusal under the row, inset as the row is.
theme::StyleRecord anchor_refusal_style();

}  // namespace vek::app::chart_pane
