/*
 * Gives names to theme kinds, looks up single colours in a theme and builds the default dark
 * theme. Colours are written as packed numbers and pass through rgba on their way into the token
 * map and the chart palette. token_color reads that same map and leaves the handling of an absent
 * colour to its caller. Apart from constant tables nothing is shared, so each call stands alone.
 */
#include "core/theme/theme.h"

#include <array>
#include <utility>

namespace vek::core::theme {

namespace {

// theme_kind_name uses the enum value as an index, so the order here must follow ThemeKind.
constexpr std::array<std::string_view, 3> kThemeKindNames = {"Dark", "Light", "HighContrast"};

}  // namespace

// The array lives as long as the program, so the span and the names in it stay valid.
std::span<const std::string_view> theme_kind_names() { return kThemeKindNames; }

// There is no range check: kind has to be one of the three values with a name, 0 to 2.
std::string_view theme_kind_name(ThemeKind kind) { return kThemeKindNames[static_cast<size_t>(kind)]; }

std::optional<Color> token_color(const Theme& theme, ThemeToken token) {
  auto it = theme.tokens.find(token);
  if (it == theme.tokens.end()) return std::nullopt;
  // An entry may hold something other than a Color. That gives an empty result, just like a
  // missing token.
  if (const Color* c = std::get_if<Color>(&it->second)) return *c;
  return std::nullopt;
}

Theme built_in_default() {
  using T = ThemeToken;
  // The last two digits are the alpha: 0x50c8781c becomes red 80, green 200, blue 120 and alpha
  // 28, a faint tint, while ff is opaque.
  static constexpr std::pair<ThemeToken, uint32_t> kColours[] = {
      {T::BgPrimary, 0x1e1e1eff},
      {T::BgSidebar, 0x252526ff},
      {T::BgSurface, 0x2d2d30ff},
      {T::BgHover, 0x37373aff},
      {T::BgSelected, 0x414146ff},
      {T::BgOverlay, 0x28282bff},
      {T::BgSecondary, 0x222224ff},
      {T::BgElevated, 0x343438ff},
      {T::BgMuted, 0x323236ff},
      {T::BgGain, 0x50c8781c},
      {T::BgLoss, 0xf050501c},
      {T::BgWarning, 0xf0be3c24},
      {T::BgDanger, 0xf0505024},
      {T::BgBackdrop, 0x000000a0},
      {T::TextPrimary, 0xe4e4e4ff},
      {T::TextSecondary, 0xbebebeff},
      {T::TextTertiary, 0xadadadff},
      {T::TextAccent, 0x96aedcff},
      {T::TextPositive, 0x87b897ff},
      {T::TextNegative, 0xe09b9bff},
      {T::TextWarning, 0xd2af64ff},
      {T::TextNeutral, 0xb4b4b9ff},
      {T::TextInverse, 0x141416ff},
      {T::BorderSubtle, 0x323236ff},
      {T::BorderDefault, 0x3c3c41ff},
      {T::BorderStrong, 0x8c8c8fff},
      {T::BorderFocus, 0x7696d2ff},
      {T::ChartGrid, 0x2a2a2eff},
      {T::ChartAxis, 0x6e6e76ff},
      {T::ChartCrosshair, 0xa0a0a8ff},
      {T::ChartCandleUp, 0x6eaa82ff},
      {T::ChartCandleDown, 0xd26e6eff},
      {T::ChartAreaFillStart, 0x7696d246},
      {T::ChartAreaFillEnd, 0x7696d20a},
      // No baseline fills: they resolve to the opaque positive and negative text colours.
      {T::ChartCategoryCash, 0x5c8cb4ff},
      {T::ChartCategoryEquity, 0x6eaa82ff},
      {T::ChartCategoryEtf, 0x7696d2ff},
      {T::ChartCategoryFixedIncome, 0xc8965fff},
      {T::ChartCategoryOther, 0xaa82beff},
      {T::EventDividend, 0xc8965fff},
      {T::EventSplit, 0xaa82beff},
      {T::EventEarnings, 0x8c96dcff},
      {T::EventNote, 0xd2af64ff},
      {T::EventFiling, 0x5fafafff},
      {T::BrushWindow, 0xffffff0e},
      {T::BrushHandle, 0x7696d2ff},
      {T::BrushOverviewFill, 0x7696d228},
      {T::ShadowSoft, 0x0000002e},
      {T::ShadowStrong, 0x00000047},
      {T::BarContrastDark, 0x141820e6},
      {T::BarContrastLight, 0xf5f7faf0},
  };
  // The order is kept in chart_palette, so moving an entry changes which index gets which colour.
  static constexpr uint32_t kPalette[] = {0x7696d2ff, 0x6eaa82ff, 0xd26e6eff, 0xc8aa64ff,
                                          0xaa82beff, 0xdc965aff, 0x6eb4b4ff, 0xbe82aaff};

  // Built afresh and returned by value, so a caller can change its theme without affecting later
  // calls.
  Theme t;
  t.name = "One Dark Vek";
  t.kind = ThemeKind::Dark;
  for (const auto& [token, value] : kColours) t.tokens.emplace(token, rgba(value));
  for (uint32_t value : kPalette) t.chart_palette.push_back(rgba(value));
  t.fonts.ui = "Inter";
  t.fonts.mono = "JetBrains Mono";
  t.fonts.size_base = 13.0;
  t.fonts.size_small = 12.0;
  t.fonts.size_large = 18.0;
  return t;
}

}  // namespace vek::core::theme
