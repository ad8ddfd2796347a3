#pragma once
// The onboarding's line icons on a 24-unit view box, drawn in the current text colour.

#include <string_view>

namespace vek::app::ui::onboarding::icons {

#define VEK_ONBOARDING_SVG(body)                                                                   \
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' " \
  "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" body "</svg>"

// Four rounded squares in a 2 x 2 grid.
inline constexpr std::string_view kOverview = VEK_ONBOARDING_SVG(
    "<rect x='3' y='3' width='7.5' height='7.5' rx='2'/><rect x='13.5' y='3' width='7.5' height='7.5' "
    "rx='2'/>"
    "<rect x='3' y='13.5' width='7.5' height='7.5' rx='2'/><rect x='13.5' y='13.5' width='7.5' height='7.5' "
    "rx='2'/>");
// A briefcase.
inline constexpr std::string_view kHoldings = VEK_ONBOARDING_SVG(
    "<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M8 7V5a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2'/>"
    "<path d='M3 13h18'/>");
// A rising zig-zag with an arrow head.
inline constexpr std::string_view kPerformance =
    VEK_ONBOARDING_SVG("<polyline points='3 17 9 11 13 15 21 7'/><polyline points='15 7 21 7 21 13'/>");
// Two axes with a zig-zag line.
inline constexpr std::string_view kCharts =
    VEK_ONBOARDING_SVG("<path d='M3 3v18h18'/><polyline points='7 15 11 10 14 13 19 7'/>");
// A tag outline with a dot.
inline constexpr std::string_view kTags = VEK_ONBOARDING_SVG(
    "<path d='M20.6 13.4 13.4 20.6a2 2 0 0 1-2.8 0L3 13V3h10l7.6 7.6a2 2 0 0 1 0 2.8z'/>"
    "<circle cx='7.5' cy='7.5' r='1.5' fill='currentColor'/>");
// A magnifying glass.
inline constexpr std::string_view kResearch =
    VEK_ONBOARDING_SVG("<circle cx='11' cy='11' r='7'/><path d='M21 21l-5-5'/>");
// Two arrows chasing each other round a circle.
inline constexpr std::string_view kRefresh = VEK_ONBOARDING_SVG(
    "<path d='M20 11a8 8 0 0 0-14.3-4.9L4 8'/><polyline points='4 3 4 8 9 8'/>"
    "<path d='M4 13a8 8 0 0 0 14.3 4.9L20 16'/><polyline points='20 21 20 16 15 16'/>");
// An arrow down onto a base line.
inline constexpr std::string_view kDownload =
    VEK_ONBOARDING_SVG("<path d='M12 3v12'/><polyline points='7 10 12 15 17 10'/><path d='M4 20h16'/>");
// A filled briefcase.
inline constexpr std::string_view kBriefcaseFilled =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='currentColor'>"
    "<path d='M9 3h6a2 2 0 0 1 2 2v2h3a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V9a2 2 0 0 1 2-2h3V5a2 "
    "2 0 0 "
    "1 2-2zm0 2v2h6V5z'/></svg>";

#undef VEK_ONBOARDING_SVG

}  // namespace vek::app::ui::onboarding::icons
