#pragma once
// The looks the two picker overlays share (the 520 px card whose top margin follows the
// window's height, the search field, the key hints and their row, a list row), the small
// fixed styles several tag views use, and the one rule of when a measured height is kept.

#include <optional>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::tags {

inline constexpr double kPickerCardWidth = 520;
inline constexpr double kPickerListMaxHeight = 420;

// max(0.18 × height, 48).
double picker_card_top_margin(double overlay_height);
// The stored height, unless the new one differs by more than 1 px.
std::optional<double> changed_height(double stored, double measured);

// Backdrop over the window at z 100: BgBackdrop while shown, not displayed otherwise.
theme::StyleRecord picker_backdrop_style(bool shown);
theme::StyleRecord picker_card_style(double overlay_height);
// The header above the field: caption size, TextSecondary, 1 px BorderSubtle below.
theme::StyleRecord picker_header_style();
theme::StyleRecord picker_search_field_style();
theme::StyleRecord key_chip_style();
theme::StyleRecord key_hint_style();
theme::StyleRecord hint_row_style();
// Full width, padding 10, gaps 8, centred, pointer; BgSelected when selected, BgHover under
// the pointer.
theme::StyleRecord picker_row_style(bool selected);
// The scrolled list: full width, at most 420 high.
theme::StyleRecord picker_list_style();
// A colour dot of `size` px, fully rounded, that never shrinks.
theme::StyleRecord picker_dot_style(double size, core::theme::Color colour);

// Small fixed looks of the tag views.
theme::StyleRecord tag_card_icon_style();                           // 14 × 14, TextTertiary
theme::StyleRecord label_dot_style(core::theme::Color colour);      // 7 × 7, radius 3.5
theme::StyleRecord module_icon_style();                             // 16 × 16, TextSecondary
theme::StyleRecord coloured_icon_style(core::theme::Color colour);  // 12 × 12
theme::StyleRecord label_row_style();                               // centred, gap 2
theme::StyleRecord coloured_small_text_style(core::theme::Color colour);
// 100 % wide, gaps 16; `start` aligns children at the start, `wrap` wraps as well.
theme::StyleRecord content_column_style(bool start = false, bool wrap = false);
theme::StyleRecord tag_chart_area_style();  // 100 % × 220, never shrinks
// A range pill of the chart's range row: 11 px unscaled, padding 10/4, radius 4, pointer;
// active TextAccent on BgSelected, else TextSecondary on nothing.
theme::StyleRecord range_pill_style(bool active);

}  // namespace vek::app::tags
