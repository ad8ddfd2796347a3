// The window's allocation and the agent's over one stored book whose values land between
// cents: each slice's value and weight the one figure the window writes, in dollars and in
// euro, and an account that holds nothing in neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent/tools/allocation.h"
#include "agent/tools/record.h"
#include "app/logic/pages/overview_grid/allocation_widget.h"
#include "app/logic/tests/doors_fixture.h"
#include "data/tests/book_rows.h"

namespace vek::app::services::snapshot {
namespace {

using core::Currency;

struct AllocationDoors : DoorsFixture {
  void SetUp() override {
    DoorsFixture::SetUp();
    namespace rows = data::book_rows;
    // Cash of 100.606 and 50.207 rounds up to 150.82 against a total of 150.81 alone, and
    // 200.83 against 200.821 with a4's two stocks: the window writes a1's 100.60. a3 is empty.
    for (const std::string& sql : {
             rows::account("a1", "100.606", "USD"),
             rows::account("a2", "50.207", "USD"),
             rows::account("a3", "0", "USD"),
             rows::account("a4", "0", "USD"),
             rows::security("EQ", "USD", "Equity One"),
             rows::security("FIN", "USD", "Finance Two"),
             rows::holding("a4", "EQ", "1", "20", "USD"),
             rows::holding("a4", "FIN", "1", "30", "USD"),
             rows::quote("EQ", "20.004"),
             rows::quote("FIN", "30.004"),
             rows::rate("EUR", "2026-06-01", "1.10"),
         })
      exec(sql);
  }
};

// Each slice as "label value weight", sorted; by account the values alone, as the two doors name
// accounts each their own way.
std::vector<std::string> window_slices(const std::vector<allocation::AllocationSlice>& slices,
                                       bool labelled) {
  std::vector<std::string> out;
  for (const auto& s : slices)
    out.push_back((labelled ? s.label + " " : "") + s.value_text + " " + s.weight_text);
  std::sort(out.begin(), out.end());
  return out;
}

// The agent's values written as the window writes money, and as they stand in its answer;
// its weights as they stand, beside the window's weight texts.
std::vector<std::string> agent_slices(const agent::dto::AllocationDto& got, Currency base, bool labelled,
                                      std::vector<std::string>& numbers) {
  std::vector<std::string> out;
  for (const auto& s : got.slices) {
    out.push_back((labelled ? s.label + " " : "") + core::Money{s.value, base}.fmt() + " " +
                  agent::record::decimal_text(s.weight_pct) + "%");
    numbers.push_back(agent::record::decimal_text(s.value));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(AllocationDoors, EverySliceValueAndWeightIsTheFigureTheWindowWrites) {
  for (const Currency base : {Currency::USD, Currency::EUR}) {
    SCOPED_TRACE(std::string(core::code(base)));
    const state::PortfolioSnapshot s = window(base);
    const auto source = agent_source(base);
    overview_grid::AllocationOptions by_account;
    by_account.dim = "account";
    struct Door {
      const char* dimension;
      std::vector<allocation::AllocationSlice> slices;
    };
    const Door doors[] = {
        {"asset_class", allocation::asset_class_slices(s.allocation, {}, false, {}, base)},
        {"sector", allocation::sector_slices(s.allocation, s.sector_profiles, {}, false, base)},
        {"region", allocation::region_slices(s.allocation, {}, false, base)},
        {"account",
         overview_grid::widget_slices({s.allocation, s.accounts, &s.sector_profiles, base}, by_account)},
    };
    for (const Door& door : doors) {
      SCOPED_TRACE(door.dimension);
      const bool labelled = std::string_view(door.dimension) != "account";
      auto got = agent::tools::compute_allocation(source, door.dimension);
      ASSERT_TRUE(got) << got.error().message;
      std::vector<std::string> numbers;
      EXPECT_EQ(agent_slices(*got, base, labelled, numbers), window_slices(door.slices, labelled));
      // Rounded once, to the cent the window shows: no digit beyond it to be read otherwise.
      for (const std::string& n : numbers) EXPECT_EQ(n.size() - n.find('.'), 3u) << n;
    }
  }
  // The anchor: a1's 100.606 reads 100.60, so that the accounts add up to 200.82.
  auto got = agent::tools::compute_allocation(agent_source(Currency::USD), "account");
  ASSERT_TRUE(got) << got.error().message;
  std::vector<std::string> values;
  for (const auto& slice : got->slices) values.push_back(agent::record::decimal_text(slice.value));
  EXPECT_EQ(values, (std::vector<std::string>{"100.60", "50.21", "50.01"}));
}

}  // namespace
}  // namespace vek::app::services::snapshot
