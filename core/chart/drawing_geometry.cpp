#include "core/chart/drawing_geometry.h"

#include <cmath>

namespace vek::core::drawing_geometry {

std::optional<PanePoint> project_point(const PaneTransform& pane, Instant at, const Decimal& value) {
  if (pane.width == 0 || pane.height == 0 || pane.time_start == pane.time_end) return std::nullopt;
  if (pane.price_min == pane.price_max) return std::nullopt;

  const int64_t secs = std::chrono::floor<std::chrono::seconds>(at).time_since_epoch().count();
  // Differences in 128 bits: far-apart ends must not overflow.
  using i128 = __int128;
  const double span = static_cast<double>(i128(pane.time_end) - i128(pane.time_start));
  const double offset = static_cast<double>(i128(secs) - i128(pane.time_start));
  const double x = offset / span * pane.width;

  double v = value.to_double();
  double lo = pane.price_min.to_double();
  double hi = pane.price_max.to_double();
  if (pane.log_scale && pane.price_min.is_positive() && pane.price_max.is_positive()) {
    if (!value.is_positive()) return std::nullopt;
    v = std::log(v);
    lo = std::log(lo);
    hi = std::log(hi);
  }
  const double h = pane.height;
  const double y = std::fabs(hi - lo) < 1e-9 ? h * 0.5 : h - (v - lo) / (hi - lo) * h;
  return PanePoint{x, y};
}

}  // namespace vek::core::drawing_geometry
