#pragma once
// The computations of each indicator family, called by indicator::compute.

#include <cstdint>
#include <span>

#include "core/chart/indicator.h"

namespace vek::core::indicator {

// Trend: averages of closes, drawdown and rolling correlation.
IndicatorLine wma(std::span<const Decimal> values, size_t window);
IndicatorLine drawdown(std::span<const Decimal> closes);
IndicatorLine rolling_correlation(std::span<const Decimal> closes, std::span<const Decimal> companion,
                                  size_t window);

// Momentum.
IndicatorLine rsi(std::span<const Decimal> closes, size_t period);
IndicatorOutput macd(std::span<const Decimal> closes, size_t fast, size_t slow, size_t signal);

// Volatility.
IndicatorOutput bollinger(std::span<const Decimal> closes, size_t window, const Decimal& num_std);
IndicatorLine atr(std::span<const Decimal> highs, std::span<const Decimal> lows,
                  std::span<const Decimal> closes, size_t period);

// Volume.
IndicatorLine vwap(std::span<const Decimal> closes, std::span<const uint64_t> volumes);
IndicatorLine volume_ma(std::span<const uint64_t> volumes, size_t window);
std::vector<Decimal> obv(std::span<const Decimal> closes, std::span<const uint64_t> volumes);

// A line of n empty points.
inline IndicatorLine empty_line(size_t n) { return IndicatorLine(n); }

}  // namespace vek::core::indicator
