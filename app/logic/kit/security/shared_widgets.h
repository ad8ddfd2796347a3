#pragma once
// The security page's shared pieces: the change badge and its text, the titled row of
// statistics, and the five text styles its views share. Sizes are the theme's times its
// scale; every style reads the active theme.

#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "core/decimal.h"
#include "core/theme/color.h"

namespace vek::app::security {

// Caption, emphasis, the colour on itself at 14 % of its alpha, padding 8 by 2, radius 4.
theme::StyleRecord tinted_badge_style(core::theme::Color colour);
// Small, emphasis, the colour.
theme::StyleRecord small_emphasis_style(core::theme::Color colour);
// Caption, strong, TextAccent.
theme::StyleRecord section_title_style();
// Small, strong, padding 10 by 4, radius 6; TextPositive on BgGain, or TextNegative on BgLoss,
// or TextSecondary on BgSecondary for a change that reads 0% (the change is a fraction).
theme::StyleRecord change_badge_style(const core::Decimal& change);
// Caption, strong, TextSecondary.
theme::StyleRecord block_title_style();
// Small, emphasis, TextAccent: the website pill's words.
theme::StyleRecord website_link_text_style();

// "↑ +1.23%" from zero up, "↓ -3.21%" below (the change is a fraction).
std::string change_badge_text(const core::Decimal& change);

// A titled row of statistics: gaps 8, grows from a zero basis, at least 280 px, full width.
theme::StyleRecord stat_tile_row_style();

}  // namespace vek::app::security
