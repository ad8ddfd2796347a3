/*
 * Picks a sector's colour, turns it into the look of its chip, and builds the website pill. Sector
 * text is parsed to a kind, the kind gives a colour, and that colour is both the chip's tint and
 * the starting point for its text. The text is then adjusted against the opaque fills that the
 * tint produces over the theme's surfaces.
 */
#include "app/logic/kit/security/shared_views.h"

#include <array>
#include <cmath>

#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security {

using core::theme::Color;
using core::theme::ThemeToken;
using theme::StyleRecord;

Color sector_color(const core::theme::Theme& theme, core::Sector sector) {
  // Indexed by the number of the sector kind, so a kind without its own case below must lie in 0
  // to 10, and the entries must keep the enum's order.
  static constexpr std::array<Color, 11> kFixed = {
      Color{0x50, 0x91, 0xD7, 255}, Color{0x4A, 0xA5, 0xA7, 255}, Color{0xE8, 0x86, 0xA1, 255},
      Color{0x62, 0xC8, 0xDC, 255}, Color{0xB4, 0xA8, 0xDC, 255}, Color{0x78, 0xBC, 0x78, 255},
      Color{0xE8, 0xAF, 0x5C, 255}, Color{0x9B, 0xC8, 0x6E, 255}, Color{0xDC, 0x91, 0x91, 255},
      Color{0xE1, 0xC8, 0x6E, 255}, Color{0x96, 0x82, 0xD7, 255},
  };
  switch (sector.kind) {
    case core::Sector::Cash: return theme::color(theme, ThemeToken::ChartCategoryCash);
    case core::Sector::FixedIncome: return theme::color(theme, ThemeToken::ChartCategoryFixedIncome);
    case core::Sector::Unclassified: return theme::color(theme, ThemeToken::ChartCategoryOther);
    default: return kFixed[sector.kind];
  }
}

Color sector_text_color(const core::theme::Theme& theme, std::string_view sector) {
  return sector_color(theme, core::Sector::parse(sector));
}

namespace {
// Must equal the fade in tinted_badge_style, which sets the chip's real background; otherwise
// contrast is measured against a fill the chip does not show.
constexpr double kChipTint = 0.14;
constexpr double kChipTextContrast = theme::kSmallTextContrast;
}  // namespace

Color sector_chip_fill(Color sector, Color surface) {
  // The sector's own alpha scales the tint. For an opaque sector a is 0.14, so a channel of 145
  // over 255 gives 20.3 + 219.3 = 239.6, stored as 240.
  const double a = kChipTint * sector.a / 255.0;
  auto mix = [a](uint8_t top, uint8_t under) {
    return static_cast<uint8_t>(std::lround(top * a + under * (1.0 - a)));
  };
  return Color{mix(sector.r, surface.r), mix(sector.g, surface.g), mix(sector.b, surface.b), 255};
}

std::array<Color, 3> sector_chip_surfaces(const core::theme::Theme& theme) {
  return {theme::color(theme, ThemeToken::BgPrimary), theme::color(theme, ThemeToken::BgSurface),
          theme::elevated_background(theme)};
}

StyleRecord sector_chip_style(const core::theme::Theme& theme, std::string_view sector) {
  const Color colour = sector_text_color(theme, sector);
  StyleRecord s = tinted_badge_style(colour);
  // The sector's pastel reads on a dark page but not on its own pale tint over
  // a light one.
  Color text = colour;
  // Each call starts from the text the previous one returned, while the fill keeps using the
  // unadjusted colour. The second pass tests the earlier surfaces again, since a later one may
  // have moved the text.
  for (int pass = 0; pass < 2; ++pass)
    for (const Color surface : sector_chip_surfaces(theme))
      text = theme::ensure_contrast(text, sector_chip_fill(colour, surface), kChipTextContrast);
  s.color = text;
  return s;
}

StyleRecord website_link_style() {
  const Color accent = theme::color(ThemeToken::TextAccent);
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.set_padding(12, 6);
  s.set_border(1, theme::fade(accent, 0.6));
  s.radius = 6;
  s.background = theme::fade(accent, 0.06);
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.set_border(1, accent);
  hover.background = theme::fade(accent, 0.12);
  return s;
}

}  // namespace vek::app::security
