/*
 * Computes the median, nearest-rank percentiles and the percentile rank of a list of decimals. The
 * first two sort a private copy, so the caller's order is kept; the rank only counts.
 */
#include "core/fundamentals/stats.h"

#include <algorithm>
#include <vector>

namespace vek::core::stats_detail {
namespace {

std::vector<Decimal> sorted_copy(std::span<const Decimal> values) {
  std::vector<Decimal> v(values.begin(), values.end());
  std::stable_sort(v.begin(), v.end());
  return v;
}

}  // namespace
}  // namespace vek::core::stats_detail

namespace vek::core::stats {

std::optional<Decimal> median(std::span<const Decimal> values) {
  if (values.empty()) return std::nullopt;
  if (values.size() == 1) return values.front();
  const std::vector<Decimal> v = stats_detail::sorted_copy(values);
  const size_t n = v.size();
  if (n % 2 == 1) return v[n / 2];
  // The sum is tried first, and halving each value is kept for when it overflows.
  if (auto sum = v[n / 2 - 1].checked_add(v[n / 2])) return *sum / Decimal(2);
  // Two halves when the sum would leave the decimal range.
  return v[n / 2 - 1] / Decimal(2) + v[n / 2] / Decimal(2);
}

std::optional<Decimal> percentile(std::span<const Decimal> values, uint32_t p) {
  if (values.empty()) return std::nullopt;
  const std::vector<Decimal> v = stats_detail::sorted_copy(values);
  const uint64_t n = v.size();
  // Integer form of rounding n·p/100 up: for n = 10 and p = 25, (250 + 99) / 100 = 3, so the third
  // smallest value is returned.
  const uint64_t k = (n * p + 99) / 100;
  const uint64_t index = k == 0 ? 0 : std::min(k, n) - 1;
  return v[index];
}

uint32_t percentile_rank(std::span<const Decimal> values, const Decimal& v) {
  if (values.empty()) return 0;
  const int64_t at_or_below =
      std::count_if(values.begin(), values.end(), [&](const Decimal& x) { return x <= v; });
  // Two of three values at or below v give 66.67, which rounds to 67.
  const Decimal rank =
      (Decimal(at_or_below * 100) / Decimal(static_cast<int64_t>(values.size()))).round_dp(0);
  const int64_t r = rank.to_i64().value_or(0);
  return static_cast<uint32_t>(std::clamp<int64_t>(r, 0, 100));
}

}  // namespace vek::core::stats
