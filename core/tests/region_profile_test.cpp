/*
 * Runs normalize_weights over small hand-made profiles and pins the result digit by digit. Weights
 * whose sum is positive and not one are divided by that sum. An empty list, or a sum that is zero,
 * negative or already one, comes back with its texts unchanged. Names, order and coverage must
 * survive in every case.
 */
#include <gtest/gtest.h>

#include "core/region_profile.h"

namespace vek::core::region {
namespace {

std::vector<RegionWeight> weights(std::initializer_list<std::pair<const char*, const char*>> items) {
  std::vector<RegionWeight> out;
  for (const auto& [name, w] : items) out.push_back({name, dec(w)});
  return out;
}

// Worked cases: 0.5 and 0.49 sum to 0.99, and 0.5 / 0.99 is cut to 28 places with the last digit
// rounded up to 1. 0.8 and -0.3 sum to 0.5, giving 1.6 and -0.6.
TEST(RegionWeights, Normalize) {
  struct Case {
    const char* name;
    std::vector<RegionWeight> in;
    std::vector<const char*> out;  // exact texts, scale included
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"all zero", weights({{"A", "0"}, {"B", "0.00"}}), {"0", "0.00"}},
      {"cancel out", weights({{"A", "0.5"}, {"B", "-0.5"}}), {"0.5", "-0.5"}},
      {"negative sum", weights({{"A", "-0.2"}, {"B", "0.1"}}), {"-0.2", "0.1"}},
      {"already one", weights({{"A", "0.6"}, {"B", "0.4"}}), {"0.6", "0.4"}},
      {"one with places", weights({{"A", "1.00"}}), {"1.00"}},
      {"rounded at the 28th place",
       weights({{"A", "0.5"}, {"B", "0.49"}}),
       {"0.5050505050505050505050505051", "0.4949494949494949494949494949"}},
      {"thirds",
       weights({{"A", "1"}, {"B", "1"}, {"C", "1"}}),
       {"0.3333333333333333333333333333", "0.3333333333333333333333333333",
        "0.3333333333333333333333333333"}},
      {"negative weights divide too", weights({{"A", "0.8"}, {"B", "-0.3"}}), {"1.6", "-0.6"}},
      {"percentages", weights({{"A", "60"}, {"B", "40"}}), {"0.6", "0.4"}},
  };
  for (const Case& c : cases) {
    RegionProfile p{c.in, Coverage::Partial};
    RegionProfile r = normalize_weights(p);
    // Stops here on a size mismatch, because the loop below indexes the result by the expected
    // count.
    ASSERT_EQ(r.weights.size(), c.out.size()) << c.name;
    EXPECT_EQ(r.coverage, Coverage::Partial) << c.name;
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(r.weights[i].weight.to_string(), c.out[i]) << c.name << " #" << i;
      EXPECT_EQ(r.weights[i].name, c.in[i].name) << c.name;
    }
  }
}

// The sum is 2 + 1 + 1 = 4, so the first entry becomes 0.5; merging the two equal names would give
// 0.75.
TEST(RegionWeights, DuplicatesKeepOrderAndOverflowLeavesProfile) {
  RegionProfile p{weights({{"Japan", "2"}, {"United States", "1"}, {"Japan", "1"}}), Coverage::Full};
  RegionProfile r = normalize_weights(p);
  ASSERT_EQ(r.weights.size(), 3u);
  EXPECT_EQ(r.weights[0].name, "Japan");
  EXPECT_EQ(r.weights[2].name, "Japan");
  EXPECT_EQ(r.weights[0].weight.to_string(), "0.5");
  // Huge opposite weights with a small positive sum cannot be divided: nothing changes.
  RegionProfile huge{
      weights(
          {{"A", "70000000000000000000000000000"}, {"B", "-70000000000000000000000000000"}, {"C", "0.1"}}),
      Coverage::Full};
  // The sum is 0.1, and 7e28 / 0.1 = 7e29 is beyond the decimal's maximum of about 7.9e28.
  // Comparing whole profiles also rules out a result where only some weights were divided.
  EXPECT_EQ(normalize_weights(huge), huge);
}

}  // namespace
}  // namespace vek::core::region
