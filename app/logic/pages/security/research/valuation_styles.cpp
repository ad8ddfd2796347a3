/*
 * Builds the style records for two pieces: the rows that draw a multiple against its history, and
 * the expandable-looking card of enterprise-value lines. Each function returns a fresh record,
 * mostly a gap style with sizes and paddings set on top. The bar and track styles depend on each
 * other's numbers and on the constants in the header, so their heights and paddings change
 * together.
 */
#include "app/logic/pages/security/research/valuation_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security::research {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

StyleRecord history_row_style() {
  StyleRecord s = theme::gap_style(12);
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.padding.top = 6;
  s.padding.bottom = 6;
  return s;
}

StyleRecord history_name_column_style() {
  StyleRecord s = theme::gap_style(2);
  // Wide enough for the longest name and peer line, so the rows' bars line up.
  s.min_width = Length::px(124);
  // Without this a narrow row would squeeze the names, and the bars would no longer start at one
  // edge.
  s.flex_shrink = 0;
  return s;
}

StyleRecord history_peer_line_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(ThemeToken::TextSecondary);
  return s;
}

StyleRecord history_bar_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // The zero basis lets the bar grow into the space the name column leaves, rather than start from
  // the full width.
  s.flex_basis = Length::px(0);
  s.width = Length::percent(100);
  s.position = theme::Position::Relative;
  s.height = Length::px(10);
  // 2 above and the 6 px track leave 2 below in the 10 px height, which centres the track.
  s.padding.top = kHistoryTrackTop;
  s.padding.left = kHistoryBarSide;
  s.padding.right = kHistoryBarSide;
  return s;
}

StyleRecord history_track_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(6);
  // Half the track's height, so its ends are fully round.
  s.radius = 3;
  s.background = theme::color(ThemeToken::BorderSubtle);
  return s;
}

StyleRecord ev_card_style() {
  StyleRecord s = theme::gap_style(4);
  s.width = Length::percent(100);
  s.set_padding(12, 12);
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = 8;
  return s;
}

StyleRecord ev_header_style() {
  StyleRecord s = theme::gap_style(8);
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.cursor = theme::Cursor::Pointer;
  s.padding.top = 2;
  s.padding.bottom = 2;
  StyleRecord hover;
  hover.background = theme::color(ThemeToken::BgHover);
  // Only the background is set for hovering; the rest of the header keeps its normal look.
  s.hover = hover;
  return s;
}

StyleRecord ev_chevron_box_style() {
  StyleRecord s;
  s.width = Length::px(20);
  s.height = Length::px(20);
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 4;
  s.flex_shrink = 0;
  return s;
}

StyleRecord ev_title_style() {
  StyleRecord s = theme::caption_secondary_style();
  // Only the weight differs from the secondary caption; it is read from the theme current at the
  // call.
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

StyleRecord ev_row_style() {
  StyleRecord s = theme::gap_style(8);
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.padding.top = 3;
  s.padding.bottom = 3;
  return s;
}

StyleRecord ev_name_column_style() {
  StyleRecord s = theme::gap_style(1);
  // Takes the row's spare width, so whatever follows the names sits at the far end.
  s.flex_grow = 1;
  return s;
}

StyleRecord ev_rows_style() {
  StyleRecord s = theme::gap_style(2);
  s.width = Length::percent(100);
  s.padding.top = 8;
  return s;
}

}  // namespace vek::app::security::research
