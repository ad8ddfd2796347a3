#pragma once
// Layout-only styles that views of many pages attach as they are: growing, stacking with a
// fixed gap, centring. None reads the theme, so a binding of one runs once.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// Row and column gaps of `gap`, nothing else.
StyleRecord gap_style(double gap);
// Flex grow 1.
StyleRecord grow_style();
// Height 0.
StyleRecord zero_height_style();
// Basis 0, grow 1, minimum width 0: shares the row's room and may shrink below its content.
StyleRecord shrinkable_grow_style();
// The small accent text of in-text links (reads the theme).
StyleRecord accent_link_style();
// Rows of segment chips: gaps 2, items centred.
StyleRecord chip_row_style();
// Full-width columns with gaps of 4, 8, 10 or 14.
StyleRecord column_4_style();
StyleRecord column_8_style();
StyleRecord column_10_style();
StyleRecord column_14_style();
// Items centred, gaps 0.
StyleRecord centered_row_style();
// Full width, items centred.
StyleRecord full_centered_style();
// Full width when `fill`, else grow 1 with minimum width 0.
StyleRecord fill_or_grow_style(bool fill);
// Padding 6 below.
StyleRecord pad_bottom_6_style();

}  // namespace vek::app::theme
