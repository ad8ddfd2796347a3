/*
 * Builds the style records for the status area, its collapsed row, the open activity log and the
 * notices. Most text styles start from small_text and the two outer rows from full_row; a few then
 * build on another style and change one property. Colours are read from the active theme when a
 * function runs and are stored in the record, so styles have to be built again after a theme
 * change.
 */
#include "app/logic/kit/status/status_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::status {
namespace {

using core::theme::ThemeToken;
using theme::StyleRecord;

// The size is fixed unless the caller passes another one; the theme supplies just the colour here.
StyleRecord small_text(ThemeToken token, float size = 11.0F) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(token);
  return s;
}

// Shared by the collapsed row and the expanded header, so both keep the same padding and their
// contents don't shift when the area opens.
StyleRecord full_row(double gap) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(16, 8);
  s.column_gap = gap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

// Display::None takes the item out of the layout, so a hidden notice leaves no gap in its row. A
// shown one keeps the display value it came with.
StyleRecord hidden_unless(StyleRecord s, bool shown) {
  if (!shown) s.display = theme::Display::None;
  return s;
}

}  // namespace

StyleRecord status_area_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.background = theme::color(ThemeToken::BgSidebar);
  return s;
}

StyleRecord default_divider_style() {
  StyleRecord s;
  s.height = theme::Length::px(1);
  s.width = theme::Length::percent(100);
  s.background = theme::color(ThemeToken::BorderDefault);
  return s;
}

StyleRecord status_row_style() { return full_row(8); }
// The heading and the notices after it stand 8 apart, as in the collapsed row.
StyleRecord activity_header_style() { return full_row(8); }
StyleRecord status_text_style() { return small_text(ThemeToken::TextSecondary); }

// Shrinking needs both settings: flex_shrink lets the label give way, and a minimum width of 0
// lets it become narrower than its text, which is when the ellipsis appears.
StyleRecord connect_label_style(bool error) {
  StyleRecord s = small_text(error ? ThemeToken::TextNegative : ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

// Starts from the collapse toggle, so a change of size, colour or cursor there reaches both
// toggles.
StyleRecord expand_toggle_style() {
  StyleRecord s = collapse_toggle_style();
  s.padding.left = 8;
  return s;
}

StyleRecord collapse_toggle_style() {
  StyleRecord s = small_text(ThemeToken::TextSecondary, 10.0F);
  s.cursor = theme::Cursor::Pointer;
  return s;
}

StyleRecord activity_heading_style() {
  StyleRecord s = small_text(ThemeToken::TextPrimary, 12.0F);
  s.font_weight = 700;
  return s;
}

StyleRecord activity_note_style() {
  StyleRecord s = small_text(ThemeToken::TextSecondary);
  s.padding = theme::Edges{8, 8, 8, 16};
  return s;
}

// Has no size of its own; growing into the free width pushes the items after it to the far end of
// the row.
StyleRecord spacer_style() {
  StyleRecord s;
  s.flex_grow = 1;
  return s;
}

// The height is a maximum: a short log takes the room its rows need, a long one stops at 150.
StyleRecord entry_list_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_height = theme::Length::px(150);
  return s;
}

// The 16 at the sides lines the entries up with the contents of full_row, which has the same side
// padding.
StyleRecord entry_rows_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding.left = 16;
  s.padding.right = 16;
  return s;
}

StyleRecord entry_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.column_gap = 8;
  // A wrapped message's time and glyph stay on its first line.
  s.align_items = theme::AlignItems::Start;
  return s;
}

StyleRecord summary_row_style() {
  StyleRecord s;
  s.column_gap = 6;
  s.align_items = theme::AlignItems::Center;
  // Gives way to the row's other parts: a long message never widens the window.
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

// A minimum width keeps the messages aligned under each other while the times differ in length.
StyleRecord entry_time_style() {
  StyleRecord s = small_text(ThemeToken::TextSecondary);
  s.min_width = theme::Length::px(60);
  return s;
}

// The minimum width keeps the text after the glyph in place when the glyph changes, as from a
// spinner frame to a check mark.
StyleRecord entry_glyph_style(ThemeToken colour, double min_width) {
  StyleRecord s = small_text(colour);
  s.min_width = theme::Length::px(min_width);
  return s;
}

StyleRecord entry_message_style(bool failed) {
  // Cut to the room it has, the whole text in its tooltip: a failed fetch's raw error can
  // run to hundreds of characters.
  StyleRecord s = small_text(failed ? ThemeToken::TextNegative : ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

// Keeps the shrink settings of entry_message_style, which hold the text to the row's width, and
// replaces the ellipsis with wrapping so that the text breaks there instead.
StyleRecord entry_log_message_style(bool failed) {
  StyleRecord s = entry_message_style(failed);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

// With no shrink of its own the link keeps its full width, and the message beside it gives up the
// room.
StyleRecord entry_link_style() {
  StyleRecord s = small_text(ThemeToken::TextAccent);
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.flex_shrink = 0;
  s.cursor = theme::Cursor::Pointer;
  return s;
}

StyleRecord fx_notice_style(bool warning, bool shown) {
  StyleRecord s = small_text(warning ? ThemeToken::TextWarning : ThemeToken::TextSecondary);
  s.cursor = theme::Cursor::Pointer;
  return hidden_unless(std::move(s), shown);
}

StyleRecord demo_data_notice_style(bool demo) {
  StyleRecord s = small_text(ThemeToken::TextWarning);
  s.cursor = theme::Cursor::Pointer;
  return hidden_unless(std::move(s), demo);
}

StyleRecord saving_indicator_style(bool shown) {
  return hidden_unless(small_text(ThemeToken::TextSecondary), shown);
}

}  // namespace vek::app::status
