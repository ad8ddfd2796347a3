#pragma once
// The containers and small texts of the margins card and the analyst estimates card. Each
// reads the active theme on every run, so a bound style follows a theme switch in place.

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::security::research {

// Full width, the given gaps.
theme::StyleRecord stack_style(double gap);
// The legend: wrapping, centred, gaps 12.
theme::StyleRecord legend_row_style();
// The trend rows' column: full width, minimum width 0.
theme::StyleRecord trend_column_style();
// A trend row: full width, minimum width 0, centred, gaps 10, padding 5 above and below.
theme::StyleRecord margin_row_style();
// 3 × 14, radius 2, the margin's colour, never shrunk.
theme::StyleRecord margin_swatch_style(core::theme::Color colour);
// A full-width row of centred children (the label rows under the range bars).
theme::StyleRecord label_row_style();
// The headline row of the recommendation: centred, gaps 8.
theme::StyleRecord headline_row_style();
// The end labels under a range bar: 10 px fixed, TextSecondary.
theme::StyleRecord range_end_label_style();
// The range bar: full width, 10 high, the track 3 px down so the tick's ends (3 px past
// the track) stay inside it.
theme::StyleRecord range_bar_style();
inline constexpr double kRangeTrackTop = 3;

}  // namespace vek::app::security::research
