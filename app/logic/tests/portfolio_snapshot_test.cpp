#include <gtest/gtest.h>

#include <memory>

#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::state {
namespace {

// The window's signal drops an equal snapshot, so two rebuilds of the same picture must
// compare equal even when each made its own sparkline map.
TEST(PortfolioSnapshotRecord, SparklinesCompareByContent) {
  PortfolioSnapshot a, b;
  a.sparklines = std::make_shared<const SparklineMap>(SparklineMap{{"VTI", {{1, 2.5}}}});
  b.sparklines = std::make_shared<const SparklineMap>(SparklineMap{{"VTI", {{1, 2.5}}}});
  EXPECT_EQ(a, b);
  b.sparklines = std::make_shared<const SparklineMap>(SparklineMap{{"VTI", {{1, 2.75}}}});
  EXPECT_NE(a, b);
  b.sparklines = nullptr;
  a.sparklines = std::make_shared<const SparklineMap>();
  EXPECT_EQ(a, b);
  a.series_fingerprint = 1;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vek::app::state
