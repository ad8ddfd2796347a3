/*
 * Builds layout records that set just the fields they need and leave the others at StyleRecord's
 * defaults. The full-width columns share one helper and differ only in their gap.
 */
#include "app/logic/kit/theme/layout_styles.h"

#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::theme {

namespace {

StyleRecord full_width_column(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

}  // namespace

StyleRecord gap_style(double gap) {
  StyleRecord s;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord grow_style() {
  StyleRecord s;
  s.flex_grow = 1;
  return s;
}

StyleRecord zero_height_style() {
  StyleRecord s;
  s.height = Length::px(0);
  return s;
}

// With a zero basis, items share the row by growth alone: two in a 300 px row without gaps get 150
// each, whatever they contain. The zero minimum width lets long content shrink.
StyleRecord shrinkable_grow_style() {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

// Forwards to a text style that depends on the theme, unlike its neighbours here.
StyleRecord accent_link_style() { return small_accent_style(); }

StyleRecord chip_row_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord column_4_style() { return full_width_column(4); }
StyleRecord column_8_style() { return full_width_column(8); }
StyleRecord column_10_style() { return full_width_column(10); }
StyleRecord column_14_style() { return full_width_column(14); }

StyleRecord centered_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 0;
  s.column_gap = 0;
  return s;
}

StyleRecord full_centered_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord fill_or_grow_style(bool fill) {
  StyleRecord s;
  if (fill) {
    s.width = Length::percent(100);
  } else {
    // The basis stays unset here, unlike in shrinkable_grow_style.
    s.flex_grow = 1;
    s.min_width = Length::px(0);
  }
  return s;
}

StyleRecord pad_bottom_6_style() {
  StyleRecord s;
  s.padding.bottom = 6;
  return s;
}

}  // namespace vek::app::theme
