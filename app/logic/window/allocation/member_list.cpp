/*
 * Builds the looks of the expanded member list, one fresh style record per call, with nothing
 * cached. Colours are therefore those of the theme current at that call, and a record kept across
 * a theme change holds the old ones. The three cell styles share one row: fixed widths at both
 * ends, and the middle takes what is left.
 */
#include "app/logic/window/allocation/member_list.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::allocation {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// The palette's own colour for the key, without the chain of related keys.
core::theme::Color palette(ThemeToken token) {
  return core::theme::token_color(theme::current(), token).value_or(theme::kFallbackGrey);
}
}  // namespace

theme::StyleRecord member_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.background = palette(ThemeToken::BgPrimary);
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.border_bottom.width = 1;
  s.border_bottom.color = palette(ThemeToken::BorderDefault);
  return s;
}

theme::StyleRecord member_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {4, 12, 4, 30};
  return s;
}

theme::StyleRecord member_lead_cell_style() {
  StyleRecord s;
  s.width = Length::px(60);
  s.font_size = 12;
  s.font_weight = 700;
  s.color = palette(ThemeToken::TextPrimary);
  return s;
}

theme::StyleRecord member_middle_cell_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // With a zero minimum this cell can shrink below its text's width, which the ellipsis depends
  // on.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.font_size = 12;
  s.color = theme::color(ThemeToken::TextSecondary);
  return s;
}

theme::StyleRecord member_end_cell_style() {
  StyleRecord s;
  s.font_size = 12;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.width = Length::px(56);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

}  // namespace vek::app::allocation
