/*
 * Builds the style records for the small tables, each function filling a fresh StyleRecord and
 * returning it by value. Fields a function does not set keep the record's defaults, so a caller
 * can adjust its copy without touching other rows or cells.
 */
#include "app/logic/kit/security/table_cells.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::security {

using core::theme::ThemeToken;
using theme::StyleRecord;

StyleRecord lot_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding.top = 5;
  s.padding.bottom = 5;
  s.border_bottom = {1.0, theme::direct_color(ThemeToken::BorderDefault)};
  return s;
}

StyleRecord lot_cell_style(bool end, float weight) {
  StyleRecord s;
  s.flex_grow = weight;
  // With a zero basis the weights divide the whole row rather than what the contents leave over:
  // cells of weight 1 and 2 in a 308 px row with one 8 px gap get 100 and 200 px when their
  // contents fit.
  s.flex_basis = theme::Length::px(0);
  s.justify_content = end ? theme::JustifyContent::End : theme::JustifyContent::Start;
  return s;
}

StyleRecord lot_text_label_style(core::theme::Color colour) {
  StyleRecord s;
  s.font_size = 11;
  s.color = colour;
  return s;
}

StyleRecord empty_note_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.padding.top = 8;
  s.padding.bottom = 8;
  return s;
}

}  // namespace vek::app::security
