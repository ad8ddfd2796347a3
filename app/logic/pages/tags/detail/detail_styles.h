#pragma once
// The tag page's looks outside its module cards. Each reads the active theme when it runs,
// so a theme switch restyles the page without rebuilding it.

#include <cstddef>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/tags/detail/aggregates.h"
#include "core/records.h"

namespace vek::app::tags {

// Header: a column, full width, 4 px between the name row and the description, 8 px
// below and a BorderSubtle rule under it.
theme::StyleRecord detail_header_style();
// The name row: full width, centred, 12 px gaps.
theme::StyleRecord detail_header_row_style();
// The tag's colour dot, 14 across (the light table in a light theme).
theme::StyleRecord detail_dot_style(core::TagColor color);
// "Pin" and "Delete": centred, 8 px apart.
theme::StyleRecord detail_actions_style();
// Caption-size text, 12 × 6 padding, 1 px BorderSubtle, radius 6, BgSurface, BgHover while
// hovered, pointer; the danger button's text is TextNegative.
theme::StyleRecord toolbar_button_style();
theme::StyleRecord danger_button_style();
// The toolbar row: full width, centred, 8 px gaps.
theme::StyleRecord detail_toolbar_style();
// The summary strip: a bordered BgSurface row, 16 × 12 padding, 24 px gaps, radius 8,
// wrapping its figures onto a second line when the page is narrow.
theme::StyleRecord summary_strip_style();
// One figure: grows with its siblings, 3 px between caption and value.
theme::StyleRecord summary_stat_style();
// A figure beside its second one, 8 apart.
theme::StyleRecord summary_figure_row_style();
// The no-member card and its column (14 px gaps, centred).
theme::StyleRecord empty_card_style();
theme::StyleRecord add_security_column_style();
// The body: full width, 16 px between toolbar, summary and modules.
theme::StyleRecord detail_body_style();
// The loading bars' column: full width, 12 px gaps.
theme::StyleRecord detail_skeleton_style();

// The exposure module: the bar above the legend, 8 px apart.
theme::StyleRecord exposure_style();
// 14 px high, radius 4, BgHover under the segments.
inline constexpr double kExposureBarHeight = 14;
theme::StyleRecord exposure_bar_style();
// A share of the bar's measured width, `before` percent of it in: each segment places itself
// over the bar, so the segments never hold the bar (and the page) at a width it had before.
theme::StyleRecord exposure_segment_style(double before, double percent, size_t colour_index,
                                          double bar_width);
// Wrapping, 14 px between entries and lines.
theme::StyleRecord exposure_legend_style();
theme::StyleRecord exposure_entry_style();
// 8 × 8, radius 2, never shrunk.
theme::StyleRecord exposure_swatch_style(size_t colour_index);

// The tiles' wrapping row, 6 px apart.
theme::StyleRecord day_tiles_style();
// 96 × 64, padding 8, gap 2, radius 6, pointer, BorderSubtle (BorderFocus while hovered);
// BgGain or BgLoss with their alpha times the intensity, BgSurface when neutral.
theme::StyleRecord day_tile_style(const TileLook& look);
// Caption size in TextPositive, TextNegative or TextSecondary.
theme::StyleRecord day_tile_change_style(TileTone tone);

}  // namespace vek::app::tags
