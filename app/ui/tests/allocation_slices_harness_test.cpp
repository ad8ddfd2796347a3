// The allocation schemes over the real window's inputs: Vek started on the seeded S
// portfolio, and after the first snapshot every scheme built from the allocation inputs it
// delivered adds up: weights to 100 % within the cut digits, value texts to one total within
// a cent per bucket, and no Cash bucket anywhere with cash excluded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/pages/allocation/slices.h"
#include "app/logic/pages/allocation/table.h"
#include "app/tests/vek_harness.h"

namespace vek::app::testing {
namespace {

namespace lc = app::allocation;

double weight_sum(const std::vector<lc::AllocationSlice>& slices) {
  double sum = 0;
  for (const auto& s : slices) sum += std::stod(s.weight_text);
  return sum;
}

core::Decimal value_sum(const std::vector<lc::AllocationSlice>& slices) {
  core::Decimal sum;
  for (const auto& s : slices) {
    auto v = lc::parse_amount_text(s.value_text);
    EXPECT_TRUE(v) << s.value_text;
    if (v) sum += *v;
  }
  return sum;
}

TEST(AllocationSlicesEndToEnd, EverySchemeOfTheSeededPortfolioAddsUp) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(
        app.wait_until([&] { return !s.portfolio.portfolio_snapshot.get_untracked().allocation.empty(); }));
    const state::PortfolioSnapshot snap = s.portfolio.portfolio_snapshot.get_untracked();
    const core::Currency base = snap.base_currency;
    const auto& rows = snap.allocation;
    const lc::SectorProfiles& profiles = snap.sector_profiles;

    core::Decimal positive_total;
    for (const auto& r : rows)
      if (r.value.is_positive()) positive_total += r.value;
    ASSERT_TRUE(positive_total.is_positive());

    for (bool exclude_cash : {false, true}) {
      SCOPED_TRACE(exclude_cash ? "cash excluded" : "cash included");
      struct Scheme {
        const char* name;
        std::vector<lc::AllocationSlice> slices;
        bool sums_values;
      };
      const std::vector<Scheme> schemes{
          {"asset class", lc::asset_class_slices(rows, {}, exclude_cash, {}, base), true},
          {"sector", lc::sector_slices(rows, profiles, {}, exclude_cash, base), false},
          {"region", lc::region_slices(rows, {}, exclude_cash, base), false},
          {"account type", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeAccountType, base), true},
          {"custom", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeCustom, base), true},
          {"currency", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeCurrency, base), true},
      };
      std::optional<core::Decimal> total;
      for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        ASSERT_FALSE(scheme.slices.empty());
        const double weights = weight_sum(scheme.slices);
        EXPECT_LE(weights, 100.0 + 1e-9);
        EXPECT_GT(weights, 100.0 - 0.1 * static_cast<double>(scheme.slices.size()) - 1e-9);
        if (exclude_cash) {
          for (const auto& slice : scheme.slices) EXPECT_NE(slice.label, "Cash");
        }
        if (!scheme.sums_values) continue;
        const core::Decimal sum = value_sum(scheme.slices);
        if (!total) total = sum;
        const core::Decimal cents =
            core::dec("0.01") * core::Decimal(static_cast<int64_t>(scheme.slices.size()));
        EXPECT_LE((sum - *total).abs(), cents) << sum.to_string() << " against " << total->to_string();
        if (!exclude_cash) {
          EXPECT_LE((sum - positive_total).abs(), cents) << sum.to_string();
        }
      }
    }
  });
  ASSERT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
