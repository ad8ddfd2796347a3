/*
 * Builds the looks of a Baseline pane's anchor rows, each as a fresh record returned by value.
 * Theme colours and the scaled caption size are read when a function is called, so a record kept
 * across a theme change holds the old ones.
 */
#include "app/logic/pages/chart/anchor_inputs.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/charts/date_range_inputs.h"

namespace vek::app::chart_pane {

theme::StyleRecord anchor_row_style() {
  theme::StyleRecord s;
  s.row_gap = 6;
  s.column_gap = 6;
  s.align_items = theme::AlignItems::Center;
  s.padding.left = 10;
  s.padding.right = 10;
  s.padding.bottom = 4;
  return s;
}

theme::StyleRecord anchor_field_style() {
  // The date-range field's look, growing to fill the row.
  theme::StyleRecord s = date_range_inputs::date_input_style();
  // Drops any width of the borrowed look, leaving flex_grow to size the field.
  s.width.reset();
  s.hover.reset();
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord anchor_apply_style() {
  using T = theme::ThemeToken;
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.set_padding(8, 4);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextAccent);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

theme::StyleRecord anchor_refusal_style() {
  theme::StyleRecord s = theme::refusal_line_style();
  // Replaces the shared look's padding on all four sides; the 10 matches anchor_row_style.
  s.padding.top = 0;
  s.padding.left = 10;
  s.padding.right = 10;
  s.padding.bottom = 4;
  return s;
}

}  // namespace vek::app::chart_pane
