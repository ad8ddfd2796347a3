/*
 * Fills style records for the short-interest and note rows; the two row styles share centred_row
 * and differ in their gap.
 */
#include "app/logic/pages/security/research/body_styles.h"

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security::research {

using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

namespace {
// The gap applies on both axes, so wrapped lines would be spaced like neighbouring items.
StyleRecord centred_row(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}
}  // namespace

StyleRecord short_headline_row_style() { return centred_row(8); }

StyleRecord short_headline_style() {
  StyleRecord s = theme::caption_primary_style();
  s.text_overflow = theme::TextOverflow::Wrap;
  // A flex item by default does not shrink below its content's minimum width; zero lifts that
  // limit so the text can wrap.
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  return s;
}

StyleRecord short_since_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  return s;
}

StyleRecord note_header_row_style() { return centred_row(6); }

StyleRecord note_dot_style(core::theme::Color colour) { return components::color_dot_style(colour, 7); }

}  // namespace vek::app::security::research
