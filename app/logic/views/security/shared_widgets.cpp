/*
 * Builds style records and the change badge text for the security views. The text styles read the
 * current theme at each call and return plain values, so a caller has to ask again after a theme
 * change; the tile row style is layout only and reads no theme. Sizes go through
 * theme::scaled_size rather than being used raw.
 */
#include "app/logic/views/security/shared_widgets.h"

#include "app/logic/theme/colors.h"
#include "app/logic/theme/store.h"
#include "app/logic/theme/text_styles.h"
#include "core/money_fmt.h"

namespace vek::app::security {

using core::theme::ThemeToken;
using theme::StyleRecord;

StyleRecord tinted_badge_style(core::theme::Color colour) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = colour;
  // The fill is derived from the text colour, so one argument tints both.
  s.background = theme::fade(colour, 0.14);
  s.set_padding(8, 2);
  s.radius = 4;
  return s;
}

StyleRecord small_emphasis_style(core::theme::Color colour) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = colour;
  return s;
}

StyleRecord section_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, ThemeToken::TextAccent);
  return s;
}

// One flag picks the text and the background colour together, so the two cannot disagree; zero
// belongs to the gain side.
StyleRecord change_badge_style(bool non_negative) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.font_weight = t.fonts.weight_strong;
  s.set_padding(10, 4);
  s.radius = 6;
  s.color = theme::color(t, non_negative ? ThemeToken::TextPositive : ThemeToken::TextNegative);
  s.background = theme::color(t, non_negative ? ThemeToken::BgGain : ThemeToken::BgLoss);
  return s;
}

StyleRecord block_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, ThemeToken::TextSecondary);
  return s;
}

std::string change_badge_text(const core::Decimal& change) {
  // The arrow follows the sign of the full value, not of the rounded text: zero gets the up arrow,
  // and -0.001 still gets the down arrow.
  return std::string(change.is_negative() ? "\u2193 " : "\u2191 ") + core::money_fmt::signed_pct_2dp(change);
}

StyleRecord stat_tile_row_style() {
  StyleRecord s;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_grow = 1;
  // Growing from a zero basis shares out the width regardless of content, while min_width holds
  // 280 px.
  s.flex_basis = theme::Length::px(0);
  s.min_width = theme::Length::px(280);
  s.width = theme::Length::percent(100);
  return s;
}

}  // namespace vek::app::security
