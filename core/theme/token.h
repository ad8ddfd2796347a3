#pragma once
// The 53 colour keys of a theme. Their order is fixed: it orders a theme's map and the
// list of names an unknown key is reported with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vek::core::theme {

enum class ThemeToken : uint8_t {
  BgPrimary,
  BgSidebar,
  BgSurface,
  BgHover,
  BgSelected,
  BgOverlay,
  BgSecondary,
  BgElevated,
  BgMuted,
  BgGain,
  BgLoss,
  BgWarning,
  BgDanger,
  BgBackdrop,
  TextPrimary,
  TextSecondary,
  TextTertiary,
  TextAccent,
  TextPositive,
  TextNegative,
  TextWarning,
  TextNeutral,
  TextInverse,
  BorderSubtle,
  BorderDefault,
  BorderStrong,
  BorderFocus,
  ChartGrid,
  ChartAxis,
  ChartCrosshair,
  ChartCandleUp,
  ChartCandleDown,
  ChartAreaFillStart,
  ChartAreaFillEnd,
  ChartBaselinePositive,
  ChartBaselineNegative,
  ChartCategoryCash,
  ChartCategoryEquity,
  ChartCategoryEtf,
  ChartCategoryFixedIncome,
  ChartCategoryOther,
  EventDividend,
  EventSplit,
  EventEarnings,
  EventNote,
  EventFiling,
  BrushWindow,
  BrushHandle,
  BrushOverviewFill,
  ShadowSoft,
  ShadowStrong,
  BarContrastDark,
  BarContrastLight,
};

inline constexpr size_t kThemeTokenCount = 53;

// Every key in order.
std::span<const ThemeToken> all_tokens();
// The key's name as theme files spell it ("BgPrimary").
std::string_view token_name(ThemeToken token);
// Exact, case-sensitive.
std::optional<ThemeToken> token_from_name(std::string_view name);

}  // namespace vek::core::theme
