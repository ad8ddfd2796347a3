/*
 * Computes a weighted average, the fall from the running peak, and the correlation of two series.
 * wma and drawdown stay in decimals and leave a point empty on overflow; rolling_correlation works
 * in doubles because it needs square roots.
 */
#include <algorithm>
#include <cmath>

#include "core/chart/indicator_families.h"

namespace vek::core::indicator {

// Weights run from 1 for the oldest value to `window` for the newest, and the divisor is their
// sum. For 1, 2, 3 and window 3 that is (1 + 4 + 9) / 6, about 2.33. Each window is summed afresh,
// so an overflow affects just the windows that hit it.
IndicatorLine wma(std::span<const Decimal> values, size_t window) {
  const size_t n = values.size();
  if (window < 1 || window > n) return empty_line(n);
  IndicatorLine out;
  out.reserve(n);
  const Decimal divisor = Decimal::from_u64(static_cast<uint64_t>(window) * (window + 1) / 2);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < window) {
      out.emplace_back();
      continue;
    }
    std::optional<Decimal> sum = Decimal(0);
    const size_t first = i + 1 - window;
    for (size_t j = first; j <= i && sum; ++j) {
      auto term = values[j].checked_mul(Decimal::from_u64(j - first + 1));
      sum = term ? sum->checked_add(*term) : std::nullopt;
    }
    out.push_back(sum ? sum->checked_div(divisor) : std::nullopt);
  }
  return out;
}

// Gives percent below the highest close so far: 100, 120, 90 yields 0, 0, -25. A zero peak has no
// ratio, so that point is empty.
IndicatorLine drawdown(std::span<const Decimal> closes) {
  IndicatorLine out;
  out.reserve(closes.size());
  if (closes.empty()) return out;
  Decimal peak = closes[0];
  for (const Decimal& close : closes) {
    peak = std::max(peak, close);
    if (peak.is_zero()) {
      out.emplace_back();
      continue;
    }
    auto below = close.checked_sub(peak);
    auto ratio = below ? below->checked_div(peak) : std::nullopt;
    out.push_back(ratio ? ratio->checked_mul(Decimal(100)) : std::nullopt);
  }
  return out;
}

IndicatorLine rolling_correlation(std::span<const Decimal> closes, std::span<const Decimal> companion,
                                  size_t window) {
  // Here the result has no points at all, rather than one empty point per bar, so a caller must
  // check its size before indexing by bar.
  if (companion.size() != closes.size() || window < 1) return {};
  const size_t n = closes.size();
  if (n < window) return empty_line(n);
  IndicatorLine out;
  out.reserve(n);
  std::vector<double> x(n);
  std::vector<double> y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = closes[i].to_double();
    y[i] = companion[i].to_double();
  }
  const double w = static_cast<double>(window);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < window) {
      out.emplace_back();
      continue;
    }
    const size_t first = i + 1 - window;
    double sx = 0;
    double sy = 0;
    for (size_t j = first; j <= i; ++j) {
      sx += x[j];
      sy += y[j];
    }
    const double mx = sx / w;
    const double my = sy / w;
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (size_t j = first; j <= i; ++j) {
      const double dx = x[j] - mx;
      const double dy = y[j] - my;
      sxy += dx * dy;
      sxx += dx * dx;
      syy += dy * dy;
    }
    // A series that is flat over the window has no defined correlation, and dividing would give
    // NaN. A window of 1 always ends here, as its one deviation is 0.
    if (sxx == 0 || syy == 0) {
      out.emplace_back();
      continue;
    }
    // Taking the roots separately keeps the product of two large sums from overflowing, and the
    // clamp removes rounding that lands just outside -1 to 1.
    const double r = std::clamp(sxy / (std::sqrt(syy) * std::sqrt(sxx)), -1.0, 1.0);
    out.push_back(Decimal::from_double_exact(r));
  }
  return out;
}

}  // namespace vek::core::indicator
