/*
 * Thins a long series to 120 averaged points, in order.
 */
#include "app/logic/views/chart/brush.h"

#include <algorithm>

namespace vek::app::brush {

std::vector<BrushPoint> downsample_120(const std::vector<BrushPoint>& points) {
  constexpr size_t kBuckets = 120;
  const size_t n = points.size();
  if (n <= kBuckets) return points;
  std::vector<BrushPoint> out;
  out.reserve(kBuckets);
  for (size_t i = 0; i < kBuckets; ++i) {
    // Multiplying before dividing makes each bucket start where the one before ended. With 121
    // points, bucket 0 is point 0 alone and bucket 119 takes points 119 and 120.
    const size_t begin = n * i / kBuckets;
    const size_t end = std::min(n, std::max(n * (i + 1) / kBuckets, begin + 1));
    // Summed wide so a long bucket of large times cannot overflow.
    __int128 times = 0;
    double values = 0;
    for (size_t k = begin; k < end; ++k) {
      times += points[k].first;
      values += points[k].second;
    }
    const auto count = static_cast<__int128>(end - begin);
    out.emplace_back(static_cast<int64_t>(times / count), values / static_cast<double>(end - begin));
  }
  return out;
}

}  // namespace vek::app::brush
