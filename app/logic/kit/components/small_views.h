#pragma once
// Styles of the small shared views: the caption label, the vertical rule, the card and the
// floating card of tooltips and popovers, the full-window overlay, the tight row, boxes whose
// size follows a reactive value and the column that follows a measured width.

#include <memory>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// What a sized box follows: the caller's shared data (a sparkline's series and colour),
// which the box never looks at, and the sizes it takes.
struct BoxFrame {
  std::shared_ptr<const void> data;
  float width = 0;
  float height = 0;
};

// Fixed 10 px (the scale is not read), strong tertiary text, margins 2 left and 4 right.
theme::StyleRecord caption_label_style();
// 1 × 18, margins 6 left and right, BorderSubtle, never shrunk.
theme::StyleRecord vertical_rule_style();
// The card look added to the caller's style: BgSurface, 1 px BorderSubtle, radius 10.
theme::StyleRecord card_style(theme::StyleRecord style);
// The floating card added to the caller's style: caption size, padding 8/4, the elevated
// background, primary text raised to contrast 7 on it, 1 px BorderSubtle, radius 4, z 2000.
theme::StyleRecord popover_card_style(theme::StyleRecord style);
// The text of a hint tooltip: the floating card on its own, on one line up to 480 wide and
// wrapped at spaces past that, so a long text (a message cut in its row) shows whole inside
// the window instead of running past its edge.
inline constexpr double kHintTooltipMaxWidth = 480;
theme::StyleRecord hint_tooltip_style();
// The plain tooltip look: caption size, primary text on BgElevated, padding 8/4,
// 1 px BorderSubtle, radius 5.
theme::StyleRecord tooltip_text_style();
// Gaps 2, children centred, never shrunk.
theme::StyleRecord tight_row_style();
// The sparkline frame's width and height.
theme::StyleRecord sized_box_style(float width, float height);
// A column (the view is built as one) as wide as the measured width and never narrower.
theme::StyleRecord column_width_style(double width);

}  // namespace vek::app::components
