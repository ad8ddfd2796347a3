#pragma once
// The looks of the overview widgets' small pieces: row and cell texts, the stat tile, chips
// and chip rows, option panel blocks, bars, swatches and the layout boxes of the allocation
// body, and the session dot. Each reads the active theme, so a binding that calls it
// restyles its element alone when the theme changes. Sizes are fixed pixels unless a style
// says it scales with the theme.

#include <optional>

#include "app/logic/kit/theme/style_record.h"
#include "core/chart/time_range.h"
#include "core/theme/color.h"
#include "core/theme/token.h"

namespace vek::app::overview_grid {

using theme::StyleRecord;
using Token = core::theme::ThemeToken;

// --- list rows and their cells --------------------------------------------------------

// One row of a widget's list: full width, items centred, gaps 10, padding 4 / 2, at least
// 28 high, a BorderSubtle rule below.
StyleRecord widget_list_row_style();
// The clickable security row: the list row, radius 5, the pointing hand, BgHover on hover.
StyleRecord security_row_style();
// The row's amount: monospace 11.5, primary.
StyleRecord row_amount_style();
// A fixed-width monospace 11.5 cell in the tone, right-aligned, never shrunk (change cells).
StyleRecord mono_cell_end_style(Token tone, double width);
// The bold fixed-width symbol cell.
StyleRecord mono_symbol_cell_style(double width);
// A row's secondary text: 11, secondary, filling the room left and cut with an ellipsis.
StyleRecord widget_secondary_label_style();
// The message of an empty widget body: the theme's small size (scaled), secondary, 12 above
// and below, wrapped where the card is narrower than it.
StyleRecord widget_empty_label_style();
// The caption above an option control: 10.5, tertiary, no padding.
StyleRecord option_caption_style();

// --- value texts ----------------------------------------------------------------------

StyleRecord stat_caption_style();
StyleRecord stat_value_style(Token tone);
StyleRecord mono_value_11_end_style();
StyleRecord mono_value_10_5_end_secondary_style();
StyleRecord label_10_5_strong_secondary_style();
StyleRecord mono_10_5_secondary_style();
StyleRecord mono_pill_style();
StyleRecord mono_link_10_style();
// A risk tile's value: strong monospace at the tile's size, in its tone.
StyleRecord mono_value_sized_style(Token tone, float size);
// The theme's monospace family (else "monospace") at a fixed size, in the tone.
StyleRecord mono_text_style(float size, Token tone);

// --- lists, arrows and chips ----------------------------------------------------------

// A square icon control of `size` px (an eye toggle, a close cross): secondary, primary on
// hover, the pointing hand, never shrunk.
StyleRecord icon_control_style(double size);

// The "↑" and "↓" of a reorderable list: 13 wide, 10, tertiary, accent on hover.
StyleRecord reorder_arrow_style();
// A list label filling the width left: 11, secondary, ellipsis.
StyleRecord secondary_fill_label_style();
StyleRecord primary_12_label_style();
// The chip standing for the hidden rest of a legend, as high as the caller's rows.
StyleRecord more_chip_style(double height);
// A toggle or range chip of the card frame; `selected` when the chip's value is the
// current one (for ranges, custom ones compare their dates too).
StyleRecord toggle_chip_style(bool selected);
StyleRecord range_chip_style(const core::TimeRange& selected, const core::TimeRange& chip);

// --- option panel blocks --------------------------------------------------------------

StyleRecord note_row_style();
StyleRecord option_chip_style();
StyleRecord stat_cell_style();
StyleRecord suggestions_column_style();
// One suggestion of the symbols option: a full-width line, 11 secondary, BgSelected and
// primary while hovered.
StyleRecord suggestion_line_style();

// --- boxes the widget bodies size from captured values --------------------------------

StyleRecord fixed_height_style(double height);
StyleRecord square_style(double side);
// Takes the room left in its row: grows, no minimum width.
StyleRecord filler_style();
StyleRecord small_icon_style(core::theme::Color colour);
// A bar's fill: full height, radius 2, the colour; its width is the span's.
StyleRecord bar_fill_style(core::theme::Color colour);
// Where a bar's fill sits in its track, in percent of the track's width.
struct BarSpan {
  double left = 0;
  double width = 0;
  friend bool operator==(const BarSpan&, const BarSpan&) = default;
};
// From the left edge, `percent` wide (clamped to 0 .. 100).
BarSpan bar_fill_span(double percent);
// A signed value's bar from the middle: a non-negative one starts there, a negative one
// ends there (−30 spans 20 to 50); the width is clamped to the half it grows into.
BarSpan diverging_bar_span(double percent);
StyleRecord bar_list_box_style();
StyleRecord donut_side_legend_row_style();
StyleRecord donut_band_style(double height);
StyleRecord legend_below_style();

// The widget gallery's scroll area, also the options popover's cap: full width, at most
// the panel height less 54, never below 80.
StyleRecord gallery_max_height_style(double panel_height);

// --- the market session ---------------------------------------------------------------

// A 6 px dot: positive while the session is open, else tertiary.
StyleRecord market_session_dot_style(bool open);
// The session line beside it: 10.5, secondary.
StyleRecord market_session_text_style();

}  // namespace vek::app::overview_grid
