#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/logic/views/chart/brush.h"

namespace vek::app {
namespace {
namespace brush_test {

using brush::BrushPoint;

std::vector<BrushPoint> ramp(size_t n, int64_t t0 = 1'700'000'000, int64_t step = 86'400) {
  std::vector<BrushPoint> out;
  for (size_t i = 0; i < n; ++i) out.emplace_back(t0 + static_cast<int64_t>(i) * step, static_cast<double>(i));
  return out;
}

TEST(BrushDownsample120, KeepsShortSeriesAndAveragesLongOnesInto120Buckets) {
  EXPECT_TRUE(brush::downsample_120({}).empty());
  const auto exact = ramp(120);
  EXPECT_EQ(brush::downsample_120(exact), exact);

  // 121 points: the first 119 buckets hold one point each, the last two.
  const auto in = ramp(121);
  const auto out = brush::downsample_120(in);
  ASSERT_EQ(out.size(), 120u);
  for (size_t i = 0; i < 119; ++i) EXPECT_EQ(out[i], in[i]) << i;
  EXPECT_EQ(out[119].first, (in[119].first + in[120].first) / 2);
  EXPECT_DOUBLE_EQ(out[119].second, 119.5);
}

TEST(BrushDownsample120, MeanTimeTruncatesTowardZeroAndSurvivesLargeSums) {
  // Two points a second apart average to the earlier second, also before 1970.
  std::vector<BrushPoint> neg = ramp(240, -1'000'001, 1);
  auto out = brush::downsample_120(neg);
  ASSERT_EQ(out.size(), 120u);
  EXPECT_EQ(out[0].first, -1'000'000);  // (-1000001 + -1000000) / 2 = -1000000.5, toward zero
  EXPECT_DOUBLE_EQ(out[0].second, 0.5);

  // Times whose bucket sum passes 64 bits still average to their own scale.
  const int64_t big = INT64_MAX / 2;
  std::vector<BrushPoint> large = ramp(600, big, 1);
  out = brush::downsample_120(large);
  ASSERT_EQ(out.size(), 120u);
  EXPECT_EQ(out[0].first, big + 2);  // mean of big .. big+4
  EXPECT_EQ(out[119].first, big + 597);
}

}  // namespace brush_test
}  // namespace
}  // namespace vek::app
