#pragma once
// Thinning of long time series before they are drawn or kept: Largest-Triangle-Three-
// Buckets keeps the points that shape the line most.

#include <cstddef>
#include <span>
#include <vector>

#include "app/logic/kit/geometry.h"

namespace vek::app::charts::downsample {

// Exactly `n` points, the first and last among them; one per bucket in between, the one
// spanning the largest triangle with the previous pick and the next bucket's mean (ties to
// the earliest). A copy when n <= 2 or n >= the input's length.
std::vector<Point> lttb(std::span<const Point> points, size_t n);

}  // namespace vek::app::charts::downsample
