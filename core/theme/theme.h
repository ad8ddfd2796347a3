#pragma once
// A theme: its name and kind, the colour keys it sets, the series palette, two alphas of
// the chart views and the fonts. A plain value, copied wherever it is read.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/theme/color.h"
#include "core/theme/token.h"

namespace vek::core::theme {

// Only Light is told apart by the colour rules; HighContrast is dark there.
enum class ThemeKind : uint8_t { Dark, Light, HighContrast };

std::span<const std::string_view> theme_kind_names();  // "Dark", "Light", "HighContrast"
std::string_view theme_kind_name(ThemeKind kind);

// What a key holds. Only colours are read; the other kinds are kept untouched.
struct TokenPixels {
  double value = 0;
  friend bool operator==(const TokenPixels&, const TokenPixels&) = default;
};
struct TokenNumber {
  double value = 0;
  friend bool operator==(const TokenNumber&, const TokenNumber&) = default;
};
struct TokenText {
  std::string value;
  friend bool operator==(const TokenText&, const TokenText&) = default;
};
using TokenValue = std::variant<Color, TokenPixels, TokenNumber, TokenText>;

// Families, sizes in points and weights. The defaults are those a theme file may leave out;
// families and the first three sizes it must give.
struct ThemeFonts {
  std::string ui;
  std::string mono;
  double size_base = 0;
  double size_small = 0;
  double size_large = 0;
  double size_caption = 11.0;
  double size_body = 13.0;
  double size_subtitle = 15.0;
  double size_page_title = 24.0;
  double size_hero = 32.0;
  double scale = 1.0;  // the text styles multiply every size by it
  uint16_t weight_normal = 400;
  uint16_t weight_emphasis = 500;
  uint16_t weight_strong = 600;
  uint16_t weight_title = 700;

  friend bool operator==(const ThemeFonts&, const ThemeFonts&) = default;
};

struct Theme {
  std::string name;  // chooses the theme from the `ui.theme` setting; sorts user themes
  ThemeKind kind = ThemeKind::Dark;
  std::map<ThemeToken, TokenValue> tokens;  // any key may be absent
  std::vector<Color> chart_palette;         // may be empty
  uint8_t series_fill_alpha = 30;
  uint8_t crosshair_alpha = 76;
  ThemeFonts fonts;

  friend bool operator==(const Theme&, const Theme&) = default;
};

// The colour the key holds; none when it is absent or holds another kind of value.
std::optional<Color> token_color(const Theme& theme, ThemeToken token);

// The theme the window starts with and falls back to before the active theme is installed:
// "One Dark Vek" built in code, which differs a little from the built-in file of that name
// (base size 13, no baseline fills, shadows and bar-contrast colours set). A new value on
// every call.
Theme built_in_default();

}  // namespace vek::core::theme
