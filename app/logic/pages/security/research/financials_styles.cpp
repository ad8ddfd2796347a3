/*
 * Builds the style records for the financials card's chips, rows, captions and year-over-year
 * cells. Each function returns a fresh record by value and keeps no state; those with colours or
 * scaled sizes look them up in the theme at the time of the call.
 */
#include "app/logic/pages/security/research/financials_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security::financials {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Only an unselected chip gets a hover colour; a selected one already has the primary text colour
// and keeps its look.
StyleRecord metric_chip_style(bool selected) {
  const auto& t = theme::current();
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 6;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.cursor = theme::Cursor::Pointer;
  s.set_padding(9, 3);
  s.radius = 6;
  if (selected) {
    s.color = theme::color(ThemeToken::TextPrimary);
    s.background = theme::color(ThemeToken::BgHover);
  } else {
    s.color = theme::color(ThemeToken::TextSecondary);
    s.hover.edit().color = theme::color(ThemeToken::TextPrimary);
  }
  return s;
}

StyleRecord chip_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

// The one gap goes to both axes, so it holds whichever way the children are laid out.
StyleRecord column_style(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord caption_10_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(ThemeToken::TextSecondary);
  return s;
}

// Starts from the caption style, so a change of size or colour there reaches the dates too.
StyleRecord yoy_date_style() {
  StyleRecord s = caption_10_style();
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Clip;
  return s;
}

// The tone comes from the written figure together with the sign of the change. Without a change
// the text is not consulted and the faint colour is used.
StyleRecord yoy_value_style(std::string_view value, const std::optional<core::Decimal>& change) {
  const auto& t = theme::current();
  StyleRecord s;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Clip;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color =
      theme::color(change ? theme::figure_tone(value, !change->is_negative()) : ThemeToken::TextTertiary);
  return s;
}

// Basis 0 with equal growth shares the row evenly whatever the texts measure: five cells in a row
// 500 wide with gaps of 10 get (500 - 40) / 5 = 92 each.
StyleRecord yoy_cell_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 2;
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord yoy_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.column_gap = 10;
  return s;
}

StyleRecord header_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 6;
  return s;
}

StyleRecord switch_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  return s;
}

}  // namespace vek::app::security::financials
