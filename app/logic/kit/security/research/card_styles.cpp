/*
 * Builds the layout records for the margins and analyst estimates cards. Most are pure geometry;
 * only range_end_label_style asks the theme for a colour, and the swatch takes its colour from the
 * caller.
 */
#include "app/logic/kit/security/research/card_styles.h"

#include "app/logic/kit/theme/colors.h"

namespace vek::app::security::research {

using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

StyleRecord stack_style(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord legend_row_style() {
  StyleRecord s;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

StyleRecord trend_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // Lets the column shrink below its contents' width instead of pushing the card wider.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord margin_row_style() {
  // Builds on the column's style, so a width change there reaches the rows too.
  StyleRecord s = trend_column_style();
  s.align_items = AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding.top = 5;
  s.padding.bottom = 5;
  return s;
}

StyleRecord margin_swatch_style(core::theme::Color colour) {
  StyleRecord s;
  s.width = Length::px(3);
  s.height = Length::px(14);
  s.radius = 2;
  s.background = colour;
  s.flex_shrink = 0;
  return s;
}

StyleRecord label_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord headline_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

StyleRecord range_end_label_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  return s;
}

StyleRecord range_bar_style() {
  StyleRecord s;
  // Makes the bar the origin for the absolutely placed dot and tick, whose offsets count from its
  // top left corner.
  s.position = theme::Position::Relative;
  s.width = Length::percent(100);
  s.height = Length::px(10);
  s.padding.top = kRangeTrackTop;
  return s;
}

}  // namespace vek::app::security::research
