// The allocation schemes over the real window's inputs: Vek started on the seeded S
// portfolio, and after the first snapshot every scheme built from the allocation inputs it
// delivered adds up: values to one total in every scheme (the funds' unprofiled shares
// counted as unclassified), and no Cash bucket anywhere with cash excluded; every weight, a
// bucket's and each member's, is its own exact share rounded once, every value its own amount
// as the money formatter writes it, and cash reads alike in every scheme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/allocation/table.h"
#include "app/logic/window/allocation/slices.h"
#include "app/tests/vek_harness.h"
#include "core/money.h"

namespace vek::app::testing {
namespace {

namespace lc = app::allocation;

// What a weight text reads, in tenths: "<0.1%" and ">-0.1%" are a share there but written as
// none.
int64_t tenths(const std::string& weight) {
  if (weight.starts_with('<') || weight.starts_with('>')) return 0;
  const std::string text = weight.substr(0, weight.size() - 1);
  return core::dec(text).checked_mul(core::Decimal(10))->to_i64().value_or(0);
}

// What the weight texts read together, in tenths.
int64_t weight_tenths(const std::vector<lc::AllocationSlice>& slices) {
  int64_t sum = 0;
  for (const auto& s : slices) sum += tenths(s.weight_text);
  return sum;
}

core::Decimal value_sum(const std::vector<lc::AllocationSlice>& slices) {
  core::Decimal sum;
  for (const auto& s : slices) sum += s.value;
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
      };
      const std::vector<Scheme> schemes{
          {"asset class", lc::asset_class_slices(rows, {}, exclude_cash, {}, base)},
          {"sector", lc::sector_slices(rows, profiles, {}, exclude_cash, base)},
          {"region", lc::region_slices(rows, {}, exclude_cash, base)},
          {"account type", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeAccountType, base)},
          {"custom", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeCustom, base)},
          {"currency", lc::grouped_slices(rows, {}, exclude_cash, lc::kSchemeCurrency, base)},
      };
      std::optional<core::Decimal> total;
      std::optional<std::string> cash_weight;
      for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        ASSERT_FALSE(scheme.slices.empty());
        // Each rounded on its own, the weights read 100.0% give or take half a tenth a row.
        EXPECT_LE(std::abs(weight_tenths(scheme.slices) - 1000), static_cast<int64_t>(scheme.slices.size()))
            << "the weights read about 100.0% together";
        for (const auto& slice : scheme.slices) {
          EXPECT_EQ(slice.weight_text, lc::weight_text(slice.weight)) << slice.label;
          EXPECT_EQ(slice.value_text, (core::Money{slice.value, base}.fmt())) << slice.label;
          // The members listed under a bucket each read their own share; cash reads alike in
          // every table that has it.
          const core::Decimal grand = value_sum(scheme.slices);
          for (const auto& m : slice.holdings)
            EXPECT_EQ(m.weight, lc::weight_text(m.value / grand * core::Decimal(100)))
                << slice.label << " " << m.lead;
          if (slice.label != "Cash") continue;
          if (!cash_weight) cash_weight = slice.weight_text;
          EXPECT_EQ(slice.weight_text, *cash_weight);
        }
        if (exclude_cash) {
          for (const auto& slice : scheme.slices) EXPECT_NE(slice.label, "Cash");
        }
        // The look-through parts are products of exact decimals: a hair of rounding at most.
        const core::Decimal sum = value_sum(scheme.slices);
        if (!total) total = sum;
        EXPECT_LE((sum - *total).abs(), core::dec("0.000001"))
            << sum.to_string() << " against " << total->to_string();
        if (!exclude_cash) {
          EXPECT_LE((sum - positive_total).abs(), core::dec("0.000001")) << sum.to_string();
        }
      }
    }
  });
  ASSERT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
