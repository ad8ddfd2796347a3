/*
 * Interpolates linearly between a plot's domain and its pixel edges, with values taken to
 * logarithms first when is_log holds.
 */
#include "app/logic/kit/charts/scale.h"

#include <cmath>

namespace vek::app::charts {

bool is_log(const ChartScale& s) { return s.log && s.y_min > 0 && s.y_max > 0; }

double x_of(const ChartScale& s, double t) {
  if (std::abs(s.x_max - s.x_min) < 1e-9) return (s.left + s.right) / 2;
  return s.left + (t - s.x_min) / (s.x_max - s.x_min) * (s.right - s.left);
}

double y_of(const ChartScale& s, double v) {
  double lo = s.y_min;
  double hi = s.y_max;
  if (is_log(s)) {
    v = std::log(v);
    lo = std::log(lo);
    hi = std::log(hi);
  }
  // Tested after the logarithms, so on a log axis the limit applies to the log span.
  if (std::abs(hi - lo) < 1e-9) return static_cast<float>((s.top + s.bottom) / 2);
  return static_cast<float>(s.bottom - (v - lo) / (hi - lo) * (s.bottom - s.top));
}

// Not clamped: a pixel outside the plot gives a time outside the domain.
double t_of(const ChartScale& s, double x) {
  if (std::abs(s.right - s.left) < 1e-9) return s.x_min;
  return s.x_min + (x - s.left) / (s.right - s.left) * (s.x_max - s.x_min);
}

}  // namespace vek::app::charts
