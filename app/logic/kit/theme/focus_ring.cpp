#include "app/logic/kit/theme/focus_ring.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"

namespace vek::app::theme {

StyleRecord focus_ring(const StyleRecord& base) {
  constexpr double kRing = 1;
  // A focus mark must be seen: on a box filled near the ring's colour (a primary button in
  // the accent) the ring moves toward white or black until it stands out by 3:1.
  constexpr double kRingContrast = 3.0;
  core::theme::Color ring = color(core::theme::ThemeToken::BorderFocus);
  if (base.background && base.background->a >= 128) {
    const core::theme::Color fill = *base.background;
    ring = ensure_contrast(ring, fill, kRingContrast);
    // A fill of middle lightness may reach it only the other way.
    for (const core::theme::Color end :
         {core::theme::Color{0, 0, 0, ring.a}, core::theme::Color{255, 255, 255, ring.a}})
      if (contrast_ratio(ring, fill) < kRingContrast &&
          contrast_ratio(end, fill) > contrast_ratio(ring, fill))
        ring = end;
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
