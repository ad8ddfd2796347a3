#include "app/logic/pages/security/tiles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "core/money_fmt.h"

namespace vek::app::security {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

StyleRecord token_text(float size, ThemeToken token, bool strong = false) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = size;
  if (strong) s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, token);
  return s;
}

}  // namespace

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// A long value (an industry's name) wraps between words: a tile is a third of a narrow
// drawer and its one-line width would widen the drawer's column past its edge.
StyleRecord stat_tile_value_style() {
  StyleRecord s = token_text(14, ThemeToken::TextPrimary, true);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord stat_tile_caption_style() { return token_text(11, ThemeToken::TextSecondary); }

StyleRecord grid_filler_style() {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord grid_tile_style() {
  StyleRecord s = grid_filler_style();
  s.row_gap = 2;
  s.column_gap = 2;
  s.padding = {6, 8, 6, 0};
  return s;
}

StyleRecord grid_row_style() {
  StyleRecord s = theme::gap_style(8);
  s.width = Length::percent(100);
  return s;
}

StyleRecord grid_style() {
  StyleRecord s = theme::gap_style(6);
  s.width = Length::percent(100);
  return s;
}

size_t grid_fillers(size_t tiles) { return (3 - tiles % 3) % 3; }

StyleRecord compact_tile_style(float width) {
  StyleRecord s = theme::gap_style(2);
  s.min_width = Length::px(width);
  s.flex_basis = Length::px(width);
  s.flex_grow = 1;
  s.padding = {6, 12, 6, std::nullopt};
  return s;
}

StyleRecord compact_tiles_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

ReturnText return_tile_text(const std::optional<core::Decimal>& percent) {
  if (!percent) return {"\u2014", ThemeToken::TextSecondary};
  // Two places always, so the tiles and lines side by side read alike ("+4.50%"
  // by "+12.34%").
  const core::money_fmt::SignedPercent shown = core::money_fmt::signed_percent(*percent, 2);
  return {shown.text, theme::change_tone(shown.sign)};
}

StyleRecord return_label_style() { return token_text(10, ThemeToken::TextSecondary); }

StyleRecord return_value_style(ThemeToken token) { return token_text(14, token, true); }

StyleRecord titled_block_style() {
  StyleRecord s = theme::gap_style(4);
  s.width = Length::percent(100);
  return s;
}

StyleRecord titled_block_title_style() { return token_text(11, ThemeToken::TextSecondary, true); }

StyleRecord titled_header_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord data_age_style() { return token_text(10, ThemeToken::TextSecondary); }

}  // namespace vek::app::security
