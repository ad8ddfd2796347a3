/*
 * Computes two measures of price spread, both resting on sma: bollinger puts bands around the
 * average close, and atr averages the range of each bar. Where a value cannot be formed the point
 * is left empty, so lines stay aligned with the bars.
 */
#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/chart/indicator_families.h"

namespace vek::core::indicator {

// The variance divides by `window`, not window - 1. For closes 1 and 3, window 2 and num_std 2,
// the middle is 2, the variance (1 + 1) / 2 = 1, and the bands are 4 and 0. If the bands overflow,
// the middle point still stands.
IndicatorOutput bollinger(std::span<const Decimal> closes, size_t window, const Decimal& num_std) {
  const size_t n = closes.size();
  IndicatorOutput out;
  out.kind = IndicatorOutput::Kind::Bands;
  out.middle = sma(closes, window);
  out.upper.reserve(n);
  out.lower.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::optional<Decimal>& mid = out.middle[i];
    if (!mid) {
      out.upper.emplace_back();
      out.lower.emplace_back();
      continue;
    }
    std::optional<Decimal> sq = Decimal(0);
    // A defined middle point implies i + 1 >= window, so this subtraction cannot wrap.
    for (size_t j = i + 1 - window; j <= i && sq; ++j) {
      auto d = closes[j].checked_sub(*mid);
      auto d2 = d ? d->checked_mul(*d) : std::nullopt;
      sq = d2 ? sq->checked_add(*d2) : std::nullopt;
    }
    auto variance = sq ? sq->checked_div(Decimal::from_u64(window)) : std::nullopt;
    const double root = variance ? std::sqrt(variance->to_double()) : NAN;
    if (!std::isfinite(root)) {
      out.upper.emplace_back();
      out.lower.emplace_back();
      continue;
    }
    const Decimal dev = Decimal::from_double_exact(root).value_or(Decimal(0));
    auto spread = num_std.checked_mul(dev);
    out.upper.push_back(spread ? mid->checked_add(*spread) : std::nullopt);
    out.lower.push_back(spread ? mid->checked_sub(*spread) : std::nullopt);
  }
  return out;
}

// A bar's range is the largest of high - low and the distances of high and low from the previous
// close: high 12, low 10 and previous close 9 give 3. Bar 0 has no previous close, so the first
// value is at index `period`.
IndicatorLine atr(std::span<const Decimal> highs, std::span<const Decimal> lows,
                  std::span<const Decimal> closes, size_t period) {
  assert(highs.size() == lows.size() && "highs and lows must have equal length");
  assert(highs.size() == closes.size() && "highs and closes must have equal length");
  const size_t n = std::min({highs.size(), lows.size(), closes.size()});
  if (n == 0 || period < 1) return empty_line(closes.size());
  std::vector<Decimal> ranges;
  ranges.reserve(n);
  std::vector<bool> broken(n, false);
  for (size_t k = 1; k < n; ++k) {
    auto a = highs[k].checked_sub(lows[k]);
    auto b = highs[k].checked_sub(closes[k - 1]);
    auto c = lows[k].checked_sub(closes[k - 1]);
    if (!a || !b || !c) {
      // An overflowing range cannot be averaged: its windows come out empty.
      broken[k] = true;
      // The zero just holds the place, so that ranges[k] keeps belonging to bar k + 1; `broken`,
      // indexed by bar, later blanks the averages that include it.
      ranges.push_back(Decimal(0));
      continue;
    }
    ranges.push_back(std::max({*a, b->abs(), c->abs()}));
  }
  IndicatorLine out;
  out.reserve(closes.size());
  out.emplace_back();
  const IndicatorLine avg = sma(ranges, period);
  for (size_t k = 0; k < avg.size(); ++k) {
    bool clean = true;
    // Average k covers ranges up to k, which are bars up to k + 1, hence the shift in the lookup.
    // During warm-up the start is held at 0 to avoid unsigned wrap.
    for (size_t j = k + 1 >= period ? k + 1 - period : 0; j <= k && clean; ++j) clean = !broken[j + 1];
    out.push_back(clean ? avg[k] : std::nullopt);
  }
  out.resize(closes.size());
  return out;
}

}  // namespace vek::core::indicator
