/*
 * Derives return and risk figures from series of doubles, keeping no state between calls. The
 * volatility forms its own returns through simple_returns, while the historical quantile expects
 * returns already formed; both give nullopt when the sample is too small.
 */
#include "core/perf_metrics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vek::core::perf_metrics {

std::vector<double> simple_returns(std::span<const double> values) {
  std::vector<double> out;
  for (size_t i = 1; i < values.size(); ++i) {
    // Skipped pairs make the result shorter than values.size() - 1, so positions need not match
    // the input.
    if (values[i - 1] == 0.0) continue;
    out.push_back(values[i] / values[i - 1] - 1);
  }
  return out;
}

std::optional<double> historical_var(std::span<const double> returns, double confidence) {
  // A NaN is no return at all (of either sign bit): it is left out, never reported.
  std::vector<double> sorted;
  sorted.reserve(returns.size());
  std::copy_if(returns.begin(), returns.end(), std::back_inserter(sorted),
               [](double r) { return !std::isnan(r); });
  if (sorted.size() < 10) return std::nullopt;
  double c = confidence;
  if (!(c >= 0.5)) c = 0.5;  // NaN too
  if (c > 0.999) c = 0.999;
  std::sort(sorted.begin(), sorted.end());
  // Rounding down picks an actual return without interpolating: 50 returns at 0.95 give 0.05 * 49
  // = 2.45, so index 2, the third lowest.
  const auto index = static_cast<size_t>(std::floor((1 - c) * static_cast<double>(sorted.size() - 1)));
  return sorted[index];
}

std::optional<double> annualized_volatility(std::span<const double> values) {
  const std::vector<double> r = simple_returns(values);
  if (r.size() < 2) return std::nullopt;
  double mean = 0;
  for (double x : r) mean += x;
  mean /= static_cast<double>(r.size());
  double sq = 0;
  for (double x : r) sq += (x - mean) * (x - mean);
  return std::sqrt(sq / static_cast<double>(r.size() - 1)) * 15.874507866387544;
}

}  // namespace vek::core::perf_metrics
