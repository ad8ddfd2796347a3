/*
 * Builds the style records of the positions editor, its rows, the drawer that holds it and the
 * snapshot histories. A few local helpers give the base looks (text at a theme size, a centred
 * row, a pinned width, an input box), and the public functions lay their differences on top, so an
 * assignment made after a helper call replaces what the helper set. Font sizes are read from the
 * current theme on each call, so a record has to be built again to pick up a theme change. Column
 * cells take their widths from the constants in the header, which keeps titles and fields aligned.
 */
#include "app/logic/pages/accounts/dated_positions_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/theme/theme.h"

namespace vek::app::accounts {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

StyleRecord caption(T token) { return theme::scaled_text(theme::current().fonts.size_caption, token); }
StyleRecord body(T token) { return theme::scaled_text(theme::current().fonts.size_body, token); }

// The gap is set on both axes, so it holds whichever way the children are laid out.
StyleRecord row(double gap) {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// Pins a width: with the minimum equal to it and shrinking off, a crowded row cannot squeeze the
// cell. Taking the record by value lets callers wrap a text or row style in one expression; a
// width already in it is overwritten.
StyleRecord fixed(StyleRecord s, double width) {
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  s.flex_shrink = 0;
  return s;
}

// The shared box of the text fields. Padding and the shrink rule are left out on purpose of this
// base: each caller adds its own, tighter in the position rows than in the single fields.
StyleRecord input(double width) {
  StyleRecord s = body(T::TextPrimary);
  s.width = Length::px(width);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 6;
  s.background = theme::color(T::BgElevated);
  return s;
}
}  // namespace

theme::StyleRecord positions_panel_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 14;
  s.column_gap = 14;
  // The side padding is part of the column sum: 480 less 2 × 16 leaves the 448 that kColumnsWidth
  // needs. With 20 here only 440 would be left, and the rows would no longer fit.
  s.padding = theme::Edges{16, 16, 16, 16};
  return s;
}

theme::StyleRecord editor_header_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Start;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord editor_title_column_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // Lets the column get narrower than its text, so a long account name gives way instead of
  // pushing out the close glyph, which does not shrink.
  s.min_width = Length::px(0);
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

theme::StyleRecord close_glyph_style() {
  StyleRecord s = body(T::TextSecondary);
  s.padding = theme::Edges{6, 6, 6, 6};
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  // Hover changes colours only, never size or padding, so nothing moves under the pointer.
  s.hover.edit().background = theme::color(T::BgHover);
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord dated_positions_row_style() { return row(12); }

theme::StyleRecord field_caption_style() { return fixed(caption(T::TextSecondary), 96); }

theme::StyleRecord as_of_input_style(bool valid) {
  StyleRecord s = input(140);
  s.flex_shrink = 0;
  s.padding = theme::Edges{5, 8, 5, 8};
  // Replaces the border from input(). The width is 1 in both cases, so the field keeps its size
  // while a half-typed date turns valid or invalid.
  s.set_border(1, theme::color(valid ? T::BorderDefault : T::TextNegative));
  return s;
}

theme::StyleRecord toggle_card_style() {
  StyleRecord s = row(12);
  s.width = Length::percent(100);
  s.padding = theme::Edges{10, 12, 10, 12};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(T::BgSurface);
  return s;
}

theme::StyleRecord toggle_label_style() {
  StyleRecord s = caption(T::TextPrimary);
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord toggle_chips_style() { return row(2); }

theme::StyleRecord full_width_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

// A caption line across the form that wraps, hidden while it has nothing to say.
static StyleRecord positions_wrapped_line(T tone, bool shown) {
  StyleRecord s = caption(tone);
  s.width = Length::percent(100);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  // Leaving the layout altogether, rather than being drawn empty, also spares the parent's gap
  // around the line.
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord positions_error_style(bool shown) {
  return positions_wrapped_line(T::TextNegative, shown);
}

theme::StyleRecord amounts_hidden_hint_style(bool shown) {
  return positions_wrapped_line(T::TextSecondary, shown);
}

theme::StyleRecord button_row_style() {
  StyleRecord s = row(12);
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord single_balance_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord value_input_style(bool refused) {
  StyleRecord s = input(160);
  s.flex_shrink = 0;
  s.padding = theme::Edges{5, 8, 5, 8};
  if (refused) s.set_border(1, theme::color(T::TextNegative));
  return s;
}

theme::StyleRecord holding_columns_style() {
  // Starts from the single-balance column for its full width and gaps of 8, so a change there
  // shows here too.
  StyleRecord s = single_balance_style();
  s.min_width = Length::px(kColumnsWidth);
  return s;
}

theme::StyleRecord column_header_row_style() {
  // This gap must equal the one in position_row_style and the 8 counted four times in
  // kColumnsWidth; otherwise the titles drift away from their fields.
  StyleRecord s = row(8);
  s.width = Length::percent(100);
  s.padding.bottom = 4;
  s.border_bottom = theme::BorderSide{1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord column_header_text_style(double width) {
  return fixed(theme::scaled_text(theme::current().fonts.size_small, T::TextSecondary), width);
}

theme::StyleRecord position_rows_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord position_list_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.max_height = Length::px(560);
  return s;
}

theme::StyleRecord add_row_link_style() {
  StyleRecord s = caption(T::TextAccent);
  s.padding = theme::Edges{4, 0, 4, 0};
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord position_row_style() {
  StyleRecord s = row(8);
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord ticker_cell_style() {
  // The 132 holds a 96 wide ticker input, the gap of 4 and the 28 wide picker trigger: 128, with 4
  // to spare.
  StyleRecord s = fixed(row(4), kTickerWidth);
  return s;
}

theme::StyleRecord compact_input_style(double width, bool refused) {
  StyleRecord s = input(width);
  // Minimum and width agree, as in fixed(), so the field stays as wide as its column title.
  s.min_width = Length::px(width);
  s.flex_shrink = 0;
  s.padding = theme::Edges{4, 6, 4, 6};
  // Only the colour differs from the normal border, so marking a refused field does not shift the
  // row.
  if (refused) s.set_border(1, theme::color(T::TextNegative));
  return s;
}

theme::StyleRecord picker_trigger_style() {
  StyleRecord s = fixed(body(T::TextSecondary), 28);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.padding = theme::Edges{4, 0, 4, 0};
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 6;
  s.background = theme::color(T::BgElevated);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord value_cell_style() { return fixed(body(T::TextSecondary), kValueWidth); }

theme::StyleRecord remove_glyph_style() {
  StyleRecord s = fixed(body(T::TextTertiary), kRemoveWidth);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(T::TextNegative);
  return s;
}

theme::StyleRecord snapshot_history_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding.top = 12;
  s.border_top = theme::BorderSide{1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord snapshot_history_title_style() {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_small, T::TextSecondary);
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

theme::StyleRecord saved_positions_empty_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord saved_positions_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord snapshot_row_style() {
  StyleRecord s = row(8);
  s.width = Length::percent(100);
  s.padding = theme::Edges{4, 0, 4, 0};
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord snapshot_date_style() { return fixed(body(T::TextSecondary), 110); }

theme::StyleRecord snapshot_title_style() {
  // Fixed date and title widths line the amounts up from row to row; a label too long for 100 is
  // cut with an ellipsis instead of widening its column.
  StyleRecord s = fixed(body(T::TextPrimary), 100);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord drawer_slide_style(double progress, bool visible) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.right = 0;
  s.inset.top = 0;
  s.inset.bottom = 0;
  s.width = Length::px(kPositionsDrawerWidth);
  s.z_index = kPositionsDrawerZ;
  // Progress runs from 0 (pushed out by the full 480) to 1 (in place); 0.25 gives a shift of 360.
  // A hidden drawer gets no shift, as it is not laid out at all.
  if (visible)
    s.translate_x = (1.0 - progress) * kPositionsDrawerWidth;
  else
    s.display = theme::Display::None;
  return s;
}

theme::StyleRecord holding_history_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

}  // namespace vek::app::accounts
