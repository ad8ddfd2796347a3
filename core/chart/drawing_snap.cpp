#include "core/chart/drawing_snap.h"

#include <algorithm>

namespace vek::core::drawing_snap {

std::optional<Instant> nearest_bar(std::span<const Instant> bars, Instant target) {
  if (bars.empty()) return std::nullopt;
  const auto later = std::upper_bound(bars.begin(), bars.end(), target);
  if (later == bars.begin()) return bars.front();
  if (*(later - 1) == target || later == bars.end()) return *(later - 1);
  // In 128 bits: two instants far apart can differ by more than 64 bits hold.
  using i128 = __int128;
  const i128 t = target.time_since_epoch().count();
  const i128 after = i128(later->time_since_epoch().count()) - t;
  const i128 before = t - i128((later - 1)->time_since_epoch().count());
  return after < before ? *later : *(later - 1);
}

}  // namespace vek::core::drawing_snap
