#pragma once
// Surface styles of the shared controls that the theme owns: the switch's track and knob,
// the tooltip text box, the frame of a segmented control and the secondary caption.

#include "app/logic/theme/style_record.h"

namespace vek::app::theme {

// 32 × 18, radius 9, pointer. On: accent fill and border, BorderFocus while hovered. Off:
// elevated fill, BorderDefault border, BgHover while hovered.
StyleRecord switch_track_style(bool on);
// A 14 px round knob placed absolutely 2 px from the top; left `on_left` when on, 2 when off.
StyleRecord switch_knob_style(bool on, double on_left);
// Caption size, primary text raised to contrast 7 on the elevated background, padding 8/4,
// 1 px BorderSubtle border, radius 5.
StyleRecord tooltip_text_style();
// No gaps, padding 2, radius 6, BgSurface, 1 px BorderDefault.
StyleRecord segmented_group_style();
// Caption size in TextSecondary.
StyleRecord caption_secondary_style();

}  // namespace vek::app::theme
