// The holdings rows before filtering: typed weight bounds, weights within each account, the layout flag
// mirrored, revenue growth from the fundamentals cache and the research figures looked up by upper-cased
// ticker.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/holdings_rows.h"
#include "core/money_fmt.h"
#include "core/overview.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {
namespace {

using core::dec;
using C = config::HoldingsColumn;

TEST(HoldingsWeightBounds, WhatATypedBoundReads) {
  // No value means that the text sets no bound at all, which is different from a bound of 0.
  struct Case {
    const char* text;
    std::optional<double> bound;
  };
  // Spaces and trailing percent signs are dropped, so " 5%% " reads 5, and a leading minus is
  // allowed. Money signs, brackets, a leading plus and a second decimal point reject the whole
  // text. "nan" is refused too, since every ordering comparison with a NaN is false.
  const Case cases[] = {
      {"$1,234.50", std::nullopt},
      {"(12.5%)", std::nullopt},
      {"+3.1%", std::nullopt},
      {"\u2014", std::nullopt},
      {"", std::nullopt},
      {"5 %", 5},
      {"abc", std::nullopt},
      {"-0.25%", -0.25},
      {" 5%% ", 5},
      {"4.99", 4.99},
      {"nan", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_weight_bound(c.text), c.bound);
  }
}

state::HoldingRow row_in(std::string account, std::string value) {
  state::HoldingRow r;
  // The id and the figure both read the text before it is moved into the row.
  r.security_id = "sec-" + value;
  r.account_id = std::move(account);
  r.figures.market_value = core::money_fmt::parse_amount(value);
  r.market_value = std::move(value);
  // A marker that no calculation here produces: if it survives, the weight was passed through; if
  // it is gone, the weight was recomputed or cleared.
  r.weight = "9.9%";
  return r;
}

state::AccountSummary account_worth(std::string id, std::string value_text) {
  state::AccountSummary a;
  a.account_id = std::move(id);
  // The summary carries its value beside the text; the weights read the value.
  a.value = core::money_fmt::parse_number_text(value_text);
  a.value_text = std::move(value_text);
  return a;
}

TEST(HoldingsAccountWeights, WithinEachAccountOrEmpty) {
  // One row for each outcome: a plain share, an unknown account, a negative value, an account
  // worth zero, a share that needs rounding and a value that is not known.
  const std::vector<state::HoldingRow> rows = {row_in("a", "$250.00"),  row_in("gone", "$10.00"),
                                               row_in("a", "(250.00)"), row_in("z", "$5.00"),
                                               row_in("a", "$123.45"),  row_in("a", "\u2014")};
  // With the first "a" of $9.00 the weights would be far over 100 %, so the results show which
  // duplicate was used.
  const std::vector<state::AccountSummary> accounts = {
      account_worth("a", "$9.00"), account_worth("z", "$0.00"),
      account_worth("a", "$1,000.00")};  // the later row wins
  const auto out = account_weight_rows(rows, accounts);
  // Rows without a weight stay in the list, so the output lines up with the input by position.
  ASSERT_EQ(out.size(), rows.size());
  // 250 of 1,000. The marker text from row_in is replaced.
  EXPECT_EQ(out[0].weight, "25.0%");
  EXPECT_EQ(out[1].weight, "");  // no such account
  // Brackets mean a negative amount, and the weight keeps the sign: -250 of 1,000.
  EXPECT_EQ(out[2].weight, "-25.0%");
  // A zero total cannot be divided by, so the weight is left empty.
  EXPECT_EQ(out[3].weight, "");  // an account worth nothing
  // 123.45 of 1,000 is 12.345 %, shown to one decimal.
  EXPECT_EQ(out[4].weight, "12.3%");
  // A value not known (no price, no rate into the base) has no weight, not 0.0 %.
  EXPECT_EQ(out[5].weight, "");
  // The figure is cleared along with the text, so the two cannot disagree.
  EXPECT_EQ(out[5].figures.weight, std::nullopt);
  EXPECT_EQ(out[0].market_value, "$250.00");  // the rest of the row as it was
}

// Effects created in a test belong to this scope and stop when TearDown disposes it.
struct HoldingsRowsEffects : ::testing::Test {
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
};

TEST_F(HoldingsRowsEffects, WeightsFollowTheRowsAndInAccountModeTheAccounts) {
  scope.run([&] {
    auto rows = reactive::create_signal(state::HoldingRows{row_in("a", "$250.00")});
    state::PortfolioSnapshot snap;
    snap.accounts = {account_worth("a", "$1,000.00")};
    auto snapshot = reactive::create_signal(snap);
    auto portfolio = reactive::create_signal(HoldingRows());
    auto by_account = reactive::create_signal(HoldingRows());
    // The last argument picks the mode: false passes the rows on as they are, true weighs each row
    // within its account.
    account_weights_effect(rows, snapshot, portfolio, false);
    account_weights_effect(rows, snapshot, by_account, true);
    // Both outputs start out null and must be filled as soon as the effects are created. This is
    // an assertion because the lines below dereference them.
    ASSERT_TRUE(portfolio.get_untracked() && by_account.get_untracked());
    EXPECT_EQ(portfolio.get_untracked()->front().weight, "9.9%");
    EXPECT_EQ(by_account.get_untracked()->front().weight, "25.0%");

    // Only the account total changes: 250 of 500 is 50 %, with the rows untouched.
    snap.accounts = {account_worth("a", "$500.00")};
    snapshot.set(snap);
    EXPECT_EQ(by_account.get_untracked()->front().weight, "50.0%");
    // Now only the rows change, and the total of 500 still applies: 400 of 500 is 80 %.
    rows.set({row_in("a", "$100.00"), row_in("a", "$400.00")});
    EXPECT_EQ(portfolio.get_untracked()->size(), 2u);
    EXPECT_EQ(by_account.get_untracked()->back().weight, "80.0%");

    // Weighed in the portfolio, the table holds the window's own list, not a copy of it:
    // at the largest portfolio that is thousands of rows.
    EXPECT_EQ(portfolio.get_untracked(), rows.get_untracked().list());
    // Account mode writes other weights, so it needs a list of its own and must leave the window's
    // rows alone.
    EXPECT_NE(by_account.get_untracked(), rows.get_untracked().list());
  });
}

TEST_F(HoldingsRowsEffects, TheLayoutFlagIsMirroredUntilItsSignalGoes) {
  scope.run([&] {
    // The layout signal gets a scope of its own, so it can go away while the mirroring effect
    // lives on.
    auto inner = scope.child();
    auto layout = inner.run([] { return reactive::create_signal(false); });
    auto flat = reactive::create_signal(true);
    layout_mirror_effect(layout, flat);
    // The flag started out true, so the effect copies the layout once at creation, without waiting
    // for a change.
    EXPECT_FALSE(flat.get_untracked());
    layout.set(true);  // a saved view applied elsewhere
    EXPECT_TRUE(flat.get_untracked());
    inner.dispose();
    // The layout last read true. The flag can still be set to false and stays so, with its source
    // gone.
    flat.set(false);
    EXPECT_FALSE(flat.get_untracked());
  });
}

core::FundamentalPeriod annual_revenue(std::string symbol, core::Date end, const char* revenue) {
  core::FundamentalPeriod p;
  p.symbol = std::move(symbol);
  p.freq = core::PeriodFreq::Annual;
  p.period_end = end;
  p.revenue = dec(revenue);
  return p;
}

TEST_F(HoldingsRowsEffects, GrowthOfEveryCachedTickerWrittenOnlyOnChange) {
  using std::chrono::December;
  using std::chrono::year;
  auto cache = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*cache)["AAA"] = {annual_revenue("AAA", year{2020} / December / 31, "100"),
                     annual_revenue("AAA", year{2021} / December / 31, "110"),
                     annual_revenue("AAA", year{2022} / December / 31, "121"),
                     annual_revenue("AAA", year{2023} / December / 31, "133.1")};
  (*cache)["BBB"] = {annual_revenue("BBB", year{2023} / December / 31, "50")};  // one year: no growth
  scope.run([&] {
    auto fundamentals = reactive::create_signal(state::PeriodsCache(cache));
    auto growth = reactive::create_signal(GrowthMap());
    int writes = 0;
    // Created before the growth effect, so that its first write is counted.
    reactive::create_effect([&] {
      growth.track();
      ++writes;
    });
    growth_map_effect(fundamentals, growth);
    const GrowthMap got = growth.get_untracked();
    // BBB has an entry without a value: a ticker in the cache is listed even when its growth
    // cannot be worked out.
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got.at("AAA"));
    EXPECT_NEAR(got.at("AAA")->to_double(), 0.1, 0.001);
    EXPECT_FALSE(got.at("BBB"));
    // One run at creation and one for the first filled map.
    EXPECT_EQ(writes, 2);
    // A new map with equal content: the pointer differs, so the source signal does change, but the
    // equal result must not wake the readers of the growth.
    fundamentals.set(
        std::make_shared<const std::map<std::string, std::vector<core::FundamentalPeriod>>>(*cache));
    EXPECT_EQ(writes, 2);  // the same growth again
    // A missing cache empties the map, so no old growth is left standing.
    fundamentals.set(nullptr);
    EXPECT_TRUE(growth.get_untracked().empty());
  });
}

TEST(HoldingsResearchValues, ByColumnFromTheOverviewOrTheGrowthMap) {
  // Only three fields are filled, so the other columns can be checked for a missing value.
  core::CompanyOverview brk;
  brk.pe_ratio = dec("9.5");
  brk.forward_pe = dec("20");
  brk.dividend_yield = dec("0.0125");
  auto overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"BRK.B", brk}});
  // Both maps are keyed in upper case, and NOGROW is known but has no growth.
  const GrowthMap growth = {{"BRK.B", dec("0.1")}, {"NOGROW", std::nullopt}};
  EXPECT_EQ(research_value(C::Pe, "brk.b", overviews, growth), dec("9.5"));
  EXPECT_EQ(research_value(C::FwdPe, "Brk.B", overviews, growth), dec("20"));
  // The yield comes back as the stored fraction, not turned into a percentage.
  EXPECT_EQ(research_value(C::DivYield, "BRK.B", overviews, growth), dec("0.0125"));
  EXPECT_EQ(research_value(C::EvEbitda, "BRK.B", overviews, growth), std::nullopt);  // field missing
  // This column reads the growth map, not the overview, and ignores the ticker's case in the same
  // way.
  EXPECT_EQ(research_value(C::RevCagr3y, "brk.b", overviews, growth), dec("0.1"));
  EXPECT_EQ(research_value(C::RevCagr3y, "nogrow", overviews, growth), std::nullopt);
  EXPECT_EQ(research_value(C::Pe, "MSFT", overviews, growth), std::nullopt);
  EXPECT_EQ(research_value(C::Wk52Pos, "BRK.B", overviews, growth), std::nullopt);
  // A null overview map gives no value, so callers may ask before the overviews are there.
  EXPECT_EQ(research_value(C::Pe, "BRK.B", nullptr, growth), std::nullopt);
}

}  // namespace
}  // namespace vek::app::holdings
