/*
 * Builds the style records for the reading view's boxes, starting most of them from one of two
 * private bases, a full-width box or a table cell, and then setting the fields that differ. Theme
 * colours, the mono family and the head cell's weight are looked up during the call, not stored
 * here.
 */
#include "app/logic/kit/markdown/reading_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::markdown {
namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

StyleRecord full_width() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

// A zero basis with grow 1 splits a row evenly whatever the cells hold: three cells in 600 px get
// 200 each. Rows are separate boxes, so this is what lines their columns up. The zero minimum
// keeps a long word from widening its cell.
StyleRecord shared_cell() {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.padding = {8, 8, 8, 8};
  return s;
}

}  // namespace

StyleRecord block_column_style() {
  StyleRecord s = full_width();
  s.row_gap = 8;
  return s;
}

StyleRecord heading_box_style(uint8_t level) {
  StyleRecord s = full_width();
  // Inside the block column this adds to the 8 gap, so a level 2 heading stands 26 below the block
  // before it.
  s.margin.top = level <= 1 ? 0 : 18;
  return s;
}

StyleRecord list_container_style() {
  StyleRecord s = full_width();
  s.row_gap = 6;
  s.padding.left = 8;
  return s;
}

StyleRecord list_item_row_style() {
  StyleRecord s = full_width();
  s.align_items = theme::AlignItems::Start;
  s.column_gap = 4;
  return s;
}

StyleRecord list_marker_style() {
  StyleRecord s;
  s.min_width = Length::px(22);
  s.font_size = 15;
  s.line_height = 1.6;
  s.color = theme::color(ThemeToken::TextSecondary);
  // Item content asks for the full width; without this the marker would be squeezed to make room.
  s.flex_shrink = 0;
  return s;
}

StyleRecord item_content_style() {
  StyleRecord s = full_width();
  s.row_gap = 4;
  s.flex_grow = 1;
  // Lets the content become narrower than its longest word beside the marker.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord code_block_style() {
  StyleRecord s = full_width();
  s.padding = {12, 12, 12, 12};
  s.row_gap = 2;
  s.radius = 6;
  s.background = theme::color(ThemeToken::BgSurface);
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  return s;
}

StyleRecord code_line_style() {
  StyleRecord s;
  s.font_family = theme::resolve_font_family(theme::current().fonts.mono, "monospace");
  s.font_size = 13;
  s.color = theme::color(ThemeToken::TextPrimary);
  return s;
}

StyleRecord table_style() { return full_width(); }

StyleRecord table_header_row_style() {
  StyleRecord s = full_width();
  s.border_bottom = {1, theme::color(ThemeToken::BorderDefault)};
  return s;
}

StyleRecord table_header_cell_style() {
  StyleRecord s = shared_cell();
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

StyleRecord table_body_row_style() {
  StyleRecord s = full_width();
  s.border_bottom = {1, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord table_body_cell_style() { return shared_cell(); }

StyleRecord rule_style() {
  StyleRecord s = full_width();
  s.height = Length::px(1);
  s.margin.top = 8;
  s.margin.bottom = 8;
  s.background = theme::color(ThemeToken::BorderSubtle);
  return s;
}

}  // namespace vek::app::markdown
