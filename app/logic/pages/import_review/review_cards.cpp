/*
 * Builds the style records and the masked cell text that the review's sections share. No state is
 * kept here: each style function returns a new record by value, so a caller can adjust its copy
 * without changing another's. A label and a value style are made to sit together in one field row,
 * the label fixed and the value flexible.
 */
#include "app/logic/pages/import_review/review_cards.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"

namespace vek::app::import_review {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;
}  // namespace

theme::StyleRecord full_width_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord review_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{kCardInset, kCardInset, kCardInset, kCardInset};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(T::BgSurface);
  return s;
}

theme::StyleRecord field_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  return s;
}

// Only the cross alignment differs from the field row: a value may wrap onto several lines, and
// centring would drop the label to their middle.
theme::StyleRecord field_fact_row_style() {
  StyleRecord s = field_row_style();
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord field_label_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.width = Length::px(kFieldLabelWidth);
  // Equal width and minimum with no shrinking keep the label column fixed however long the value
  // is, so values in stacked rows start at the same place, 76 + 8 = 84 px in.
  s.min_width = Length::px(kFieldLabelWidth);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord field_value_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // Without the zero minimum, a long unbroken value could hold the row wider than the rail.
  s.min_width = Length::px(0);
  // A fact is read whole ("USD (base currency; the file names none)"): it wraps in a
  // narrow rail rather than ending in an ellipsis.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

std::string masked_cell_text(std::string_view text) { return visibility::mask_amount(text); }

theme::StyleRecord masked_cell_style(const components::table::ColumnLook& column, theme::Color colour) {
  return components::table::plain_cell_style({}, column, colour);
}

}  // namespace vek::app::import_review
