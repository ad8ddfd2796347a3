#pragma once
// Risk and return figures of value series in floating point; results are fractions
// (0.2 means 20 %).

#include <optional>
#include <span>
#include <vector>

namespace vek::core::perf_metrics {

// b / a − 1 for each neighbouring pair; a pair whose first value is exactly zero is skipped.
std::vector<double> simple_returns(std::span<const double> values);
// The return at the (1 − confidence) quantile of at least 10 returns (negative for a
// loss). The confidence is held within 0.5 to 0.999.
std::optional<double> historical_var(std::span<const double> returns, double confidence);
// Sample standard deviation of the daily simple returns times √252; needs 2 returns.
std::optional<double> annualized_volatility(std::span<const double> values);

}  // namespace vek::core::perf_metrics
