/*
 * Builds the security page's badge, title and link text styles on one helper, themed_text, which
 * takes pointers to members of the theme's fonts so that a style can name its size and weight. The
 * badge styles add padding, radius and background to that base. change_badge_style and
 * change_badge_text apply the same two-place zero test, so a badge's colours and its arrow agree
 * on what counts as no move.
 */
#include "app/logic/kit/security/shared_widgets.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"

namespace vek::app::security {

using core::theme::ThemeToken;
using theme::StyleRecord;

namespace {
using Fonts = core::theme::ThemeFonts;

// A theme size times the scale, a theme weight and the colour.
StyleRecord themed_text(double Fonts::*size, uint16_t Fonts::*weight, core::theme::Color colour) {
  // Read once, so size and weight come from the same theme; the colour was already chosen by the
  // caller.
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.*size);
  s.font_weight = t.fonts.*weight;
  s.color = colour;
  return s;
}
}  // namespace

StyleRecord tinted_badge_style(core::theme::Color colour) {
  StyleRecord s = themed_text(&Fonts::size_caption, &Fonts::weight_emphasis, colour);
  s.background = theme::fade(colour, 0.14);
  s.set_padding(8, 2);
  s.radius = 4;
  return s;
}

StyleRecord small_emphasis_style(core::theme::Color colour) {
  return themed_text(&Fonts::size_small, &Fonts::weight_emphasis, colour);
}

StyleRecord section_title_style() {
  return themed_text(&Fonts::size_caption, &Fonts::weight_strong, theme::color(ThemeToken::TextAccent));
}

StyleRecord change_badge_style(const core::Decimal& change) {
  // A change that reads 0% is neither a gain nor a loss.
  const bool flat = core::money_fmt::reads_zero(core::money_fmt::signed_pct_text(change, 2));
  // Also true for an exact zero, which has no effect because flat is tested before up in both
  // choices below.
  const bool up = !change.is_negative();
  StyleRecord s = themed_text(&Fonts::size_small, &Fonts::weight_strong,
                              theme::color(flat ? ThemeToken::TextSecondary
                                           : up ? ThemeToken::TextPositive
                                                : ThemeToken::TextNegative));
  s.set_padding(10, 4);
  s.radius = 6;
  s.background = theme::color(flat ? ThemeToken::BgSecondary : up ? ThemeToken::BgGain : ThemeToken::BgLoss);
  return s;
}

StyleRecord block_title_style() {
  return themed_text(&Fonts::size_caption, &Fonts::weight_strong, theme::color(ThemeToken::TextSecondary));
}

StyleRecord website_link_text_style() {
  return themed_text(&Fonts::size_small, &Fonts::weight_emphasis, theme::color(ThemeToken::TextAccent));
}

std::string change_badge_text(const core::Decimal& change) {
  // A change that reads 0.00% is no move: no arrow either way. Two places
  // always, as the period returns beside it.
  const std::string percent = core::money_fmt::signed_pct_text(change, 2);
  if (core::money_fmt::reads_zero(percent)) return percent;
  return std::string(change.is_negative() ? "\u2193 " : "\u2191 ") + percent;
}

StyleRecord stat_tile_row_style() {
  StyleRecord s;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_grow = 1;
  // With a zero basis and grow 1, such rows placed side by side share the width equally whatever
  // their content, and the 280 px minimum limits how narrow they get.
  s.flex_basis = theme::Length::px(0);
  s.min_width = theme::Length::px(280);
  s.width = theme::Length::percent(100);
  return s;
}

}  // namespace vek::app::security
