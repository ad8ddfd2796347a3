/*
 * Computes volume-based series in one pass with running totals: the volume-weighted price, the
 * mean volume, and a balance that rises and falls with the closes. The first two leave undefined
 * points empty; obv yields a number at each bar.
 */
#include <algorithm>
#include <cassert>

#include "core/chart/indicator_families.h"

namespace vek::core::indicator {

// The totals run from the first bar and are never reset. Closes 10 and 20 with volumes 100 and 300
// give 10, then 7000 / 400 = 17.5. Bars before the first traded volume are empty, and once the
// value sum overflows the rest of the line is too.
IndicatorLine vwap(std::span<const Decimal> closes, std::span<const uint64_t> volumes) {
  assert(closes.size() == volumes.size() && "prices and volumes must have equal length");
  const size_t n = std::min(closes.size(), volumes.size());
  IndicatorLine out;
  out.reserve(closes.size());
  std::optional<Decimal> value_sum = Decimal(0);
  uint64_t volume_sum = 0;
  for (size_t i = 0; i < n; ++i) {
    auto pv = closes[i].checked_mul(Decimal::from_u64(volumes[i]));
    value_sum = pv && value_sum ? value_sum->checked_add(*pv) : std::nullopt;
    volume_sum += volumes[i];
    if (volume_sum == 0 || !value_sum) {
      out.emplace_back();
      continue;
    }
    out.push_back(value_sum->checked_div(Decimal::from_u64(volume_sum)));
  }
  out.resize(closes.size());
  return out;
}

// The running sum is kept in integers and becomes a decimal just for the division. Volumes 10, 20,
// 60 with window 2 give an empty point, 15 and 40.
IndicatorLine volume_ma(std::span<const uint64_t> volumes, size_t window) {
  const size_t n = volumes.size();
  if (window < 1 || window > n) return empty_line(n);
  IndicatorLine out;
  out.reserve(n);
  const Decimal divisor = Decimal::from_u64(window);
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += volumes[i];
    if (i >= window) sum -= volumes[i - window];
    if (i + 1 < window) {
      out.emplace_back();
      continue;
    }
    out.push_back(Decimal::from_u64(sum).checked_div(divisor));
  }
  return out;
}

// Starts from the first bar's volume, adds on a higher close, subtracts on a lower one and carries
// on an equal one. Closes 5, 6, 6, 4 with volumes 10, 3, 7, 4 give 10, 13, 13, 9.
std::vector<Decimal> obv(std::span<const Decimal> closes, std::span<const uint64_t> volumes) {
  assert(closes.size() == volumes.size() && "closes and volumes must have equal length");
  const size_t n = std::min(closes.size(), volumes.size());
  std::vector<Decimal> out;
  out.reserve(n);
  if (n == 0) return out;
  Decimal value = Decimal::from_u64(volumes[0]);
  out.push_back(value);
  for (size_t i = 1; i < n; ++i) {
    const Decimal v = Decimal::from_u64(volumes[i]);
    std::optional<Decimal> next = value;
    if (closes[i] > closes[i - 1]) next = value.checked_add(v);
    if (closes[i] < closes[i - 1]) next = value.checked_sub(v);
    // A dense line needs a value: an overflowing step carries the last one.
    if (next) value = *next;
    out.push_back(value);
  }
  return out;
}

}  // namespace vek::core::indicator
