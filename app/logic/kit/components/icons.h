#pragma once
// The SVG documents of the built-in pictures: trend arrows, disclosure chevrons and the two
// variants of the application's mark (drawn dark for light themes, light for the others).
// Every document uses the 24 × 24 view box; arrows and chevrons draw in currentColor.

#include <string_view>

#include "core/theme/theme.h"

namespace vek::app::components {

std::string_view trend_arrow_svg(bool up);
std::string_view chevron_svg(bool expanded);
// Two opposed horizontal arrows: what a dashboard card shows while it can be dragged.
std::string_view swap_icon_svg();

enum class MarkVariant : uint8_t { ForLight, ForDark };
// Light themes take the dark drawing; dark and high-contrast themes the light one.
MarkVariant mark_variant(core::theme::ThemeKind kind);
std::string_view brand_mark_svg(MarkVariant variant);
// The side the mark is stored at before it is scaled into its box.
inline constexpr int kBrandMarkSide = 256;

}  // namespace vek::app::components
