/*
 * Turns theme keys into the names theme files use and back, through one table indexed by the
 * enum's value; the enum, the table and kThemeTokenCount have to change together.
 */
#include "core/theme/token.h"

#include <array>

namespace vek::core::theme {

namespace {

// Entry i must name the enumerator of value i. One entry too many does not compile, but a
// forgotten one leaves an empty name at the end, and swapped entries build unnoticed.
constexpr std::array<std::string_view, kThemeTokenCount> kTokenNames = {
    "BgPrimary",
    "BgSidebar",
    "BgSurface",
    "BgHover",
    "BgSelected",
    "BgOverlay",
    "BgSecondary",
    "BgElevated",
    "BgMuted",
    "BgGain",
    "BgLoss",
    "BgWarning",
    "BgDanger",
    "BgBackdrop",
    "TextPrimary",
    "TextSecondary",
    "TextTertiary",
    "TextAccent",
    "TextPositive",
    "TextNegative",
    "TextWarning",
    "TextNeutral",
    "TextInverse",
    "BorderSubtle",
    "BorderDefault",
    "BorderStrong",
    "BorderFocus",
    "ChartGrid",
    "ChartAxis",
    "ChartCrosshair",
    "ChartCandleUp",
    "ChartCandleDown",
    "ChartAreaFillStart",
    "ChartAreaFillEnd",
    "ChartBaselinePositive",
    "ChartBaselineNegative",
    "ChartCategoryCash",
    "ChartCategoryEquity",
    "ChartCategoryEtf",
    "ChartCategoryFixedIncome",
    "ChartCategoryOther",
    "EventDividend",
    "EventSplit",
    "EventEarnings",
    "EventNote",
    "EventFiling",
    "BrushWindow",
    "BrushHandle",
    "BrushOverviewFill",
    "ShadowSoft",
    "ShadowStrong",
    "BarContrastDark",
    "BarContrastLight",
};

constexpr std::array<ThemeToken, kThemeTokenCount> make_all_tokens() {
  std::array<ThemeToken, kThemeTokenCount> out{};
  for (size_t i = 0; i < kThemeTokenCount; ++i) out[i] = static_cast<ThemeToken>(i);
  return out;
}

constexpr std::array<ThemeToken, kThemeTokenCount> kAllTokens = make_all_tokens();

// BarContrastLight is 52, and 52 + 1 gives 53. A key inserted before it breaks the build until the
// count is raised; one added after it must be named here instead.
static_assert(static_cast<size_t>(ThemeToken::BarContrastLight) + 1 == kThemeTokenCount);

}  // namespace

std::span<const ThemeToken> all_tokens() { return kAllTokens; }

std::string_view token_name(ThemeToken token) { return kTokenNames[static_cast<size_t>(token)]; }

// Tries the names in enum order; an empty or unknown name matches none.
std::optional<ThemeToken> token_from_name(std::string_view name) {
  for (size_t i = 0; i < kThemeTokenCount; ++i) {
    if (kTokenNames[i] == name) return static_cast<ThemeToken>(i);
  }
  return std::nullopt;
}

}  // namespace vek::core::theme
