#include "app/logic/kit/theme/focus_ring.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"

namespace vek::app::theme {

StyleRecord focus_ring(const StyleRecord& base) {
  constexpr double kRing = 1;
  // A focus mark must be seen: on a box filled near the ring's colour (a primary button in
  // the accent) the ring moves toward white or black until it stands out by 3:1. It lies on
  // the box's edge, so it must stand out from what lies around the box as well: a black ring
  // round an accent button on a dark page reads as no ring at all.
  constexpr double kRingContrast = 3.0;
  core::theme::Color ring = color(core::theme::ThemeToken::BorderFocus);
  if (base.background && base.background->a >= 128) {
    const core::theme::Color fill = *base.background;
    const core::theme::Color page = color(core::theme::ThemeToken::BgPrimary);
    const core::theme::Color card = color(core::theme::ThemeToken::BgSurface);
    const auto seen = [&](core::theme::Color c) {
      return std::min({contrast_ratio(c, fill), contrast_ratio(c, page), contrast_ratio(c, card)});
    };
    // The theme's ring where it is seen; else the one of these seen best.
    if (seen(ring) < kRingContrast)
      for (const core::theme::Color c :
           {ensure_contrast(ring, fill, kRingContrast), core::theme::Color{0, 0, 0, ring.a},
            core::theme::Color{255, 255, 255, ring.a}})
        if (seen(c) > seen(ring)) ring = c;
  }
  StyleRecord s;
  const auto side = [&](const BorderSide& border, const std::optional<double>& padding,
                        BorderSide& out_border, std::optional<double>& out_padding) {
    const double width = border.width.value_or(0);
    out_border = BorderSide{std::max(width, kRing), ring};
    if (width < kRing) out_padding = std::max(0.0, padding.value_or(0) - (kRing - width));
  };
  side(base.border_top, base.padding.top, s.border_top, s.padding.top);
  side(base.border_right, base.padding.right, s.border_right, s.padding.right);
  side(base.border_bottom, base.padding.bottom, s.border_bottom, s.padding.bottom);
  side(base.border_left, base.padding.left, s.border_left, s.padding.left);
  return s;
}

}  // namespace vek::app::theme
