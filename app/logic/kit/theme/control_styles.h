#pragma once
// Surface styles of the shared controls that the theme owns: the switch's track and knob
// and the frame of a segmented control.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// 32 × 18, radius 9, pointer. On: accent fill and border, BorderFocus while hovered. Off:
// elevated fill, BorderStrong border, BgHover while hovered.
StyleRecord switch_track_style(bool on);
// A 14 px round knob placed absolutely 2 px from the top; left `on_left` when on, 2 when off.
StyleRecord switch_knob_style(bool on, double on_left);
// No gaps, padding 2, radius 6, BgSurface, 1 px BorderStrong.
StyleRecord segmented_group_style();

}  // namespace vek::app::theme
