// The window's allocation and the agent's over one stored book whose values land between
// cents: each slice's value and weight the one figure the window writes, in dollars and in
// euro, and an account that holds nothing in neither; and a book held in several currencies
// grouped by them, in dollars, euro and yen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "agent/tools/allocation.h"
#include "agent/tools/record.h"
#include "app/logic/pages/allocation/page_state.h"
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
  // The anchor: a1's 100.606 reads 100.61, as the Accounts page writes it, though the three
  // then read a cent over their total of 200.82; shared out it gave up that cent and read 100.60.
  auto got = agent::tools::compute_allocation(agent_source(Currency::USD), "account");
  ASSERT_TRUE(got) << got.error().message;
  std::vector<std::string> values;
  for (const auto& slice : got->slices) values.push_back(agent::record::decimal_text(slice.value));
  EXPECT_EQ(values, (std::vector<std::string>{"100.61", "50.21", "50.01"}));
}

// The Allocation page narrowed to one account reads the account's own value: the figure the
// Accounts page and the comparison card show, and the agent's account slice: each its own
// amount rounded once (a1's 100.606 reads 100.61 at every door).
TEST_F(AllocationDoors, ANarrowedPageTotalIsTheAccountsValue) {
  const state::PortfolioSnapshot s = window(Currency::USD);
  auto got = agent::tools::compute_allocation(agent_source(Currency::USD), "account");
  ASSERT_TRUE(got) << got.error().message;
  std::map<std::string, std::string> shown;
  for (const state::AccountSummary& a : s.accounts) {
    const std::string total = allocation::shown_total(*s.texts.total_value, s.totals.value, s.allocation,
                                                      false, Currency::USD, {a.account_id});
    EXPECT_EQ(total, a.value_text) << a.display_name;
    shown[a.account_id] = total;
  }
  EXPECT_EQ(shown, (std::map<std::string, std::string>{
                       {"a1", "$100.61"}, {"a2", "$50.21"}, {"a3", "$0.00"}, {"a4", "$50.01"}}));
  // The agent names accounts its own way: its values, largest first, beside a1, a2 and a4.
  std::vector<std::string> agent_values;
  for (const auto& slice : got->slices) agent_values.push_back(core::Money{slice.value, Currency::USD}.fmt());
  EXPECT_EQ(agent_values, (std::vector<std::string>{shown["a1"], shown["a2"], shown["a4"]}));
}

// Cash and holdings in dollars, euro and pounds whose values land between cents, and a franc
// holding no rate converts: it is in no slice of either door.
struct CurrencyDoors : DoorsFixture {
  void SetUp() override {
    DoorsFixture::SetUp();
    namespace rows = data::book_rows;
    for (const std::string& sql : {
             rows::account("a1", "100.606", "USD"),
             rows::account("a2", "40.205", "EUR"),
             rows::account("a3", "0", "USD"),
             rows::security("EQ", "USD", "Equity One"),
             rows::security("SAP", "EUR", "Euro Two"),
             rows::security("VOD", "GBP", "Pound Three"),
             rows::security("NESN", "CHF", "Franc Four"),
             rows::holding("a3", "EQ", "1", "20", "USD"),
             rows::holding("a3", "SAP", "3", "90", "EUR"),
             rows::holding("a3", "VOD", "7", "14", "GBP"),
             rows::holding("a3", "NESN", "2", "150", "CHF"),
             rows::quote("EQ", "20.004"),
             rows::quote("SAP", "33.337"),
             rows::quote("VOD", "2.0003"),
             rows::quote("NESN", "90"),
             rows::rate("EUR", "2026-06-01", "1.10"),
             rows::rate("GBP", "2026-06-01", "1.27"),
             rows::rate("JPY", "2026-06-01", "0.0067"),
         })
      exec(sql);
  }
};

TEST_F(CurrencyDoors, EachCurrencySliceIsTheFigureTheAllocationPageWrites) {
  struct Case {
    Currency base;
    std::vector<std::string> keys;  // the slices' keys, as the agent lists them
  };
  const Case cases[] = {
      {Currency::USD, {"EUR", "GBP", "USD"}},
      {Currency::EUR, {"EUR", "GBP", "USD"}},
      {Currency::JPY, {"EUR", "GBP", "USD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::code(c.base)));
    const state::PortfolioSnapshot s = window(c.base);
    const auto shown =
        allocation::grouped_slices(s.allocation, {}, false, allocation::kSchemeCurrency, c.base);
    ASSERT_FALSE(shown.empty());
    auto got = agent::tools::compute_allocation(agent_source(c.base), "currency");
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->base_currency, core::code(c.base));
    EXPECT_EQ(got->fx_missing, (std::vector<std::string>{"CHF"}));
    std::vector<std::string> numbers, keys;
    for (const auto& slice : got->slices) {
      keys.push_back(slice.key);
      EXPECT_EQ(slice.key, slice.label);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(agent_slices(*got, c.base, true, numbers), window_slices(shown, true));
    // At the base currency's places, as the window writes them: none for yen, two else.
    const size_t places = c.base == Currency::JPY ? 0 : 2;
    for (const std::string& n : numbers) {
      const size_t dot = n.find('.');
      EXPECT_EQ(dot == std::string::npos ? 0 : n.size() - dot - 1, places) << n;
    }
  }
}

// Offline no sector profile is fetched: the sector the stored overview names places the
// company in both doors, where both read every holding "Unclassified" before.
TEST_F(CurrencyDoors, AStoredOverviewsSectorPlacesTheCompanyInBothDoors) {
  exec(
      "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES ('SAP', "
      "'2026-06-30T22:00:00+00:00', '{\"symbol\":\"SAP\",\"sector\":\"Technology\"}')");
  const state::PortfolioSnapshot s = window(Currency::EUR);
  const auto shown = allocation::sector_slices(s.allocation, s.sector_profiles, {}, false, Currency::EUR);
  auto got = agent::tools::compute_allocation(agent_source(Currency::EUR), "sector");
  ASSERT_TRUE(got) << got.error().message;
  std::vector<std::string> numbers;
  EXPECT_EQ(agent_slices(*got, Currency::EUR, true, numbers), window_slices(shown, true));
  std::vector<std::string> keys;
  for (const auto& slice : got->slices) keys.push_back(slice.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"technology", "cash", "unclassified"}));
}

}  // namespace
}  // namespace vek::app::services::snapshot
