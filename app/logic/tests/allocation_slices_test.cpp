#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/memos.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/logic/pages/allocation/table.h"
#include "app/logic/window/allocation/slices.h"
#include "core/allocation.h"
#include "core/config/config.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::allocation {
namespace {

using core::Currency;
using core::dec;
using core::theme::Color;
using core::theme::ThemeToken;

// One row: id and symbol alike unless given, in account "a1" of type taxable.
AllocationHolding row(std::string symbol, std::string value, uint8_t asset_class = 1,
                      std::string account = "a1") {
  AllocationHolding h;
  h.id = "sec-" + symbol;
  h.symbol = symbol;
  h.name = symbol + " Inc";
  h.account_id = std::move(account);
  h.account_type_key = "taxable";
  h.account_type_label = "Taxable";
  h.value = dec(value);
  h.asset_class_code = asset_class;
  return h;
}

AllocationHolding cash(std::string value, std::string account = "a1") {
  AllocationHolding h = row("CASH", std::move(value), 0, std::move(account));
  h.id = "__account_cash__" + h.account_id;
  h.name = "Cash";
  return h;
}

core::config::LayeredConfig layers_of(std::string_view toml) {
  core::config::LayeredConfig layers;
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  if (table.ok()) layers.user = *table;
  return layers;
}

std::vector<std::string> labels(const std::vector<AllocationSlice>& slices) {
  std::vector<std::string> out;
  for (const auto& s : slices) out.push_back(s.label);
  return out;
}
std::vector<std::string> weights(const std::vector<AllocationSlice>& slices) {
  std::vector<std::string> out;
  for (const auto& s : slices) out.push_back(s.weight_text);
  return out;
}

class AllocationSlices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const auto installed =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(installed);
    theme_ = installed;
  }
  void SetUp() override { scope_ = reactive::Scope::root().child(); }
  void TearDown() override {
    scope_.dispose();
    theme_.set(core::theme::built_in_default());
  }
  static inline reactive::Signal<core::theme::Theme> theme_;
  reactive::Scope scope_;
};

// A weight and a drift are each rounded once to one digit, half to even, and a zero reads
// without a sign (shares of one whole are settled elsewhere); only the drift writes a plus. A
// weight there but under the last place says so, as a holding's does; a drift is a change
// and reads flat.
TEST_F(AllocationSlices, TextsHaveOneDigitAndTheirSigns) {
  struct Case {
    const char* percent;
    const char* weight;
    const char* drift;
  };
  const Case cases[] = {
      {"12.96", "13.0%", "+13.0%"}, {"66.6666666", "66.7%", "+66.7%"}, {"0", "0.0%", "0.0%"},
      {"0.07", "0.1%", "+0.1%"},    {"-3.25", "-3.2%", "-3.2%"},       {"-0.04", ">-0.1%", "0.0%"},
      {"0.04", "<0.1%", "0.0%"},    {"3.3945", "3.4%", "+3.4%"},       {"100", "100.0%", "+100.0%"}};
  for (const Case& c : cases) {
    EXPECT_EQ(weight_text(dec(c.percent)), c.weight) << c.percent;
    EXPECT_EQ(drift_text(dec(c.percent)), c.drift) << c.percent;
  }
}

TEST_F(AllocationSlices, EveryBuilderIsEmptyWhenNothingIsSelected) {
  const std::vector<AllocationHolding> only_cash{cash("100")};
  const std::vector<AllocationHolding> rows{row("AAPL", "100"), cash("50")};
  struct Case {
    const char* name;
    const std::vector<AllocationHolding>* rows;
    AccountFilter accounts;
    bool exclude_cash;
  };
  const std::vector<AllocationHolding> none;
  const Case cases[] = {{"no holdings", &none, {}, false},
                        {"an account holding nothing", &rows, {"a9"}, false},
                        {"only cash, excluded", &only_cash, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(asset_class_slices(*c.rows, c.accounts, c.exclude_cash, {}, Currency::USD).empty());
    EXPECT_TRUE(sector_slices(*c.rows, {}, c.accounts, c.exclude_cash, Currency::USD).empty());
    EXPECT_TRUE(region_slices(*c.rows, c.accounts, c.exclude_cash, Currency::USD).empty());
    for (AllocationScheme s : {kSchemeAccountType, kSchemeCustom, kSchemeCurrency})
      EXPECT_TRUE(grouped_slices(*c.rows, c.accounts, c.exclude_cash, s, Currency::USD).empty());
  }
  EXPECT_EQ(total_drift({}, {}), TotalDrift{});
}

TEST_F(AllocationSlices, AccountFilterAndExcludedCashChangeTheGrandTotal) {
  const std::vector<AllocationHolding> rows{row("AAPL", "300"), row("BND", "100", 3, "a2"), cash("100")};
  // All accounts with cash: 60 / 20 / 20.
  auto all = asset_class_slices(rows, {}, false, {}, Currency::USD);
  EXPECT_EQ(labels(all), (std::vector<std::string>{"Cash", "Equity", "Fixed Income"}));
  EXPECT_EQ(weights(all), (std::vector<std::string>{"20.0%", "60.0%", "20.0%"}));
  // Cash excluded: no Cash bucket in any scheme, and the others grow.
  auto no_cash = asset_class_slices(rows, {}, true, {}, Currency::USD);
  EXPECT_EQ(weights(no_cash), (std::vector<std::string>{"75.0%", "25.0%"}));
  EXPECT_EQ(labels(sector_slices(rows, {}, {}, true, Currency::USD)),
            (std::vector<std::string>{"Unclassified"}));
  EXPECT_EQ(labels(region_slices(rows, {}, true, Currency::USD)), (std::vector<std::string>{"Unknown"}));
  // One account only.
  auto a2 = asset_class_slices(rows, {"a2"}, false, {}, Currency::USD);
  EXPECT_EQ(labels(a2), (std::vector<std::string>{"Fixed Income"}));
  EXPECT_EQ(a2[0].value_text, "$100.00");
  EXPECT_EQ(a2[0].weight_text, "100.0%");
}

TEST_F(AllocationSlices, AssetClassesTakeZeroAndNegativeValues) {
  // A long and an equal short: the grand total is 0, every weight reads 0.0%, values show.
  auto flat = asset_class_slices({row("AAPL", "500"), row("SPY", "-500", 2)}, {}, false, {}, Currency::USD);
  EXPECT_EQ(weights(flat), (std::vector<std::string>{"0.0%", "0.0%"}));
  EXPECT_EQ(flat[1].value_text, "-$500.00");
  // A negative bucket reads a negative weight and pushes the others above 100 %.
  auto short_etf =
      asset_class_slices({row("AAPL", "104"), row("SPY", "-4", 2)}, {}, false, {}, Currency::USD);
  EXPECT_EQ(weights(short_etf), (std::vector<std::string>{"104.0%", "-4.0%"}));
  // A row without an exchange rate (value 0) still makes its class's bucket; the sector and
  // region builders leave it out.
  const std::vector<AllocationHolding> unpriced{row("AAPL", "100"), row("VOD", "0", 4)};
  EXPECT_EQ(labels(asset_class_slices(unpriced, {}, false, {}, Currency::USD)),
            (std::vector<std::string>{"Equity", "Other"}));
  EXPECT_EQ(sector_slices(unpriced, {}, {}, false, Currency::USD)[0].holdings.size(), 1u);
}

TEST_F(AllocationSlices, SectorLookThroughCountsTheShareNoProfileCoversAsUnclassified) {
  SectorProfiles profiles;
  // A fund covered for 80 %, with two entries for one sector.
  profiles["sec-VT"].entries = {{core::Sector::Technology, std::nullopt, dec("0.5")},
                                {core::Sector::Healthcare, std::nullopt, dec("0.2")},
                                {core::Sector::Technology, std::nullopt, dec("0.1")},
                                {core::Sector::Energy, std::nullopt, dec("0")}};
  profiles["sec-AAPL"].entries = {{core::Sector::Technology, "Consumer Electronics", dec("1")}};
  profiles["sec-EMPTY"].entries = {};
  const std::vector<AllocationHolding> rows{row("VT", "1000", 2), row("AAPL", "400", 1, "a1"),
                                            row("AAPL", "200", 1, "a2"), row("EMPTY", "100"), cash("100")};
  auto slices = sector_slices(rows, profiles, {}, false, Currency::USD);
  // The fund's uncovered 200 joins EMPTY's 100 as Unclassified, so the grand total is the
  // portfolio's 1800, as every other scheme's. Energy gets its bucket with 0.
  EXPECT_EQ(labels(slices),
            (std::vector<std::string>{"Technology", "Unclassified", "Healthcare", "Cash", "Energy"}));
  // Each its own share rounded once: 66.67, 16.67, 11.11, 5.56 and 0 (reading 100.1% together).
  EXPECT_EQ(weights(slices), (std::vector<std::string>{"66.7%", "16.7%", "11.1%", "5.6%", "0.0%"}));
  EXPECT_EQ(slices[0].value_text, "$1,200.00");
  EXPECT_EQ(slices[1].value_text, "$300.00");
  core::Decimal sum;
  for (const auto& s : slices) sum += s.value;
  EXPECT_EQ(sum, dec("1800"));
  const auto classes = asset_class_slices(rows, {}, false, {}, Currency::USD);
  core::Decimal class_sum;
  for (const auto& s : classes) class_sum += s.value;
  EXPECT_EQ(class_sum, sum) << "the page's tables add up to one total";
  const auto cash_weight = [](const std::vector<AllocationSlice>& list) {
    for (const auto& s : list)
      if (s.label == "Cash") return s.weight;
    return core::Decimal();
  };
  EXPECT_EQ(cash_weight(slices), cash_weight(classes)) << "Cash is the same share in both tables";
  // Two accounts' AAPL are one holding; the fund's two technology entries are one too.
  ASSERT_EQ(slices[0].holdings.size(), 2u);
  EXPECT_EQ(slices[0].holdings[0], (AllocationSliceHolding{"VT Inc", "VT", "33.3%", dec("600")}));
  EXPECT_EQ(slices[0].holdings[1], (AllocationSliceHolding{"AAPL Inc", "AAPL", "33.3%", dec("600")}));
  ASSERT_EQ(slices[1].holdings.size(), 2u);
  EXPECT_EQ(slices[1].holdings[0], (AllocationSliceHolding{"VT Inc", "VT", "11.1%", dec("200")}));
  EXPECT_EQ(slices[0].color, (Color{80, 145, 215, 255}));
  EXPECT_EQ(slices[3].color, theme::color(ThemeToken::ChartCategoryCash));
  EXPECT_EQ(slices[1].color, theme::color(ThemeToken::ChartCategoryOther));
  for (const auto& s : slices) EXPECT_EQ(s.drift_text, core::num_fmt::kNoFigure);
  // A profile over more than the whole leaves nothing unclassified.
  profiles["sec-VT"].entries = {{core::Sector::Technology, std::nullopt, dec("1.02")}};
  EXPECT_EQ(labels(sector_slices({row("VT", "100", 2)}, profiles, {}, false, Currency::USD)),
            (std::vector<std::string>{"Technology"}));
}

TEST_F(AllocationSlices, RegionsSpreadRowsOverTheCoarseBuckets) {
  auto with_regions = [](AllocationHolding h, std::vector<core::RegionWeight> w) {
    h.region_weights = std::move(w);
    return h;
  };
  const std::vector<AllocationHolding> rows{
      with_regions(row("A", "100"), {{"US", dec("1")}}),
      with_regions(row("B", "100"), {{"u.s.a.", dec("0.5")}, {"United States of America", dec("0.5")}}),
      with_regions(row("C", "100"), {{"Japan", dec("0.5")}, {"Brazil", dec("0.25")}}),  // a quarter unknown
      with_regions(row("D", "100"), {}),                                                // present, empty
      row("E", "50"),
      cash("25")};
  auto slices = region_slices(rows, {}, false, Currency::USD);
  // 200 + 175 (C's quarter, D and E) + 50 + 25 + 25 = 475, the portfolio's whole value.
  EXPECT_EQ(labels(slices), (std::vector<std::string>{"United States", "Unknown", "Developed ex-US", "Cash",
                                                      "Emerging Markets"}));
  EXPECT_EQ(weights(slices), (std::vector<std::string>{"42.1%", "36.8%", "10.5%", "5.3%", "5.3%"}));
  EXPECT_EQ(slices[0].color, theme::color(ThemeToken::ChartCategoryEquity));
  EXPECT_EQ(slices[1].color, theme::color(ThemeToken::ChartCategoryOther));
}

// Every weight reads as itself: rounded once from its exact share, as the agent writes it,
// whatever the other rows are, so a list may read a tenth off 100.0%. Shared out by largest
// remainder, one of three thirds read 33.4%.
TEST_F(AllocationSlices, EveryWeightIsItsOwnShareRoundedOnce) {
  struct Case {
    const char* what;
    std::vector<const char*> percents;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"thirds read alike", {"33.3333", "33.3333", "33.3333"}, {"33.3%", "33.3%", "33.3%"}},
      {"no remainder moves a tenth", {"33.3333", "33.3333", "33.3334"}, {"33.3%", "33.3%", "33.3%"}},
      {"each rounded, half to even",
       {"40.05", "30.15", "20.07", "9.73"},
       {"40.0%", "30.2%", "20.1%", "9.7%"}},
      {"equal values read alike",
       {"2.5568", "2.5568", "2.3244", "92.562"},
       {"2.6%", "2.6%", "2.3%", "92.6%"}},
      {"one slice", {"100"}, {"100.0%"}},
      {"small slices say they are there",
       {"0.04", "0.04", "0.04", "0.04", "0.04", "99.8"},
       {"<0.1%", "<0.1%", "<0.1%", "<0.1%", "<0.1%", "99.8%"}},
      {"zero", {"0", "0"}, {"0.0%", "0.0%"}},
      {"a negative share", {"104.06", "-4.06"}, {"104.1%", "-4.1%"}},
      {"a short row below a tenth says so", {"100.04", "-0.04"}, {"100.0%", ">-0.1%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> texts, agent;
    for (const char* p : c.percents) {
      texts.push_back(weight_text(dec(p)).value_or(""));
      agent.push_back(core::money_fmt::written_weight_text(core::allocation::written_weight(dec(p)), dec(p)));
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(agent, c.texts) << "the agent's weights are the page's";
  }
  // Every builder writes its slices so: seven equal buckets of a seventh each.
  std::vector<AllocationHolding> rows;
  for (const char* s : {"A", "B", "C", "D", "E", "F", "G"}) {
    AllocationHolding h = row(s, "1");
    h.account_type_key = s;
    h.account_type_label = s;
    rows.push_back(h);
  }
  for (const auto& s : grouped_slices(rows, {}, false, kSchemeAccountType, Currency::USD))
    EXPECT_EQ(s.weight_text, "14.3%") << s.label;
}

// The page's tables all hold the cash row as one exact share of one total, each weight its
// own rounding: cash reads the same in each of them.
TEST_F(AllocationSlices, CashReadsAlikeInEveryTable) {
  SectorProfiles profiles;
  profiles["sec-AAPL"].entries = {{core::Sector::Technology, std::nullopt, dec("1")}};
  profiles["sec-XOM"].entries = {{core::Sector::Energy, std::nullopt, dec("1")}};
  profiles["sec-VT"].entries = {{core::Sector::Technology, std::nullopt, dec("0.37")},
                                {core::Sector::Healthcare, std::nullopt, dec("0.41")}};
  struct Case {
    const char* cash;
    const char* aapl;
    const char* xom;
    const char* vt;
    const char* cash_text;
  };
  const Case cases[] = {
      {"55.5", "600.7", "343.8", "0", "5.6%"},  // a tie, half to even: 5.55 reads 5.6
      {"54.5", "600.7", "344.8", "0", "5.4%"},  // the other way
      {"55.56", "412.44", "21.3", "510.7", "5.6%"}, {"0.4", "333.2", "333.2", "333.2", "<0.1%"},
      {"999.5", "0.25", "0.25", "0", "100.0%"},     {"1", "0", "0", "0", "100.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    std::vector<AllocationHolding> rows{cash(c.cash)};
    for (auto [symbol, value, cls] : {std::tuple{"AAPL", c.aapl, 1}, {"XOM", c.xom, 1}, {"VT", c.vt, 2}})
      if (dec(value).is_positive()) rows.push_back(row(symbol, value, uint8_t(cls)));
    const std::vector<std::pair<const char*, std::vector<AllocationSlice>>> tables = {
        {"asset class", asset_class_slices(rows, {}, false, {}, Currency::USD)},
        {"sector", sector_slices(rows, profiles, {}, false, Currency::USD)},
        {"region", region_slices(rows, {}, false, Currency::USD)}};
    for (const auto& [scheme, slices] : tables) {
      std::string cash_text;
      for (const AllocationSlice& s : slices) {
        if (s.label == "Cash") cash_text = s.weight_text;
        EXPECT_EQ(s.weight_text, weight_text(s.weight)) << scheme << " " << s.label;
      }
      EXPECT_EQ(cash_text, c.cash_text) << scheme;
    }
  }
}

// Every slice's value reads as the same amount reads elsewhere (an account's cash on the
// Accounts page, a holding on Holdings, the agent): the money formatter's rounding of the
// exact amount, at every base currency; a table's total is its exact sum rounded once, so
// it may read a cent off its rows. Shared out by largest remainder, cash of 1.115 beside
// 2.115 and 3.115 read $1.12, $2.11 and $3.11, two cents under what those rows are.
TEST_F(AllocationSlices, EverySlicesValueReadsAsItsOwnAmountAtEachBase) {
  struct Case {
    Currency base;
    const char* cash;
    const char* aapl;
    const char* vt;
    const char* shown;  // cash, AAPL and VT as every table writes them
    const char* total;  // the total of the three as written once
  };
  const Case cases[] = {
      {Currency::USD, "1.115", "2.115", "3.115", "1.12|2.12|3.12", "6.34"},
      {Currency::EUR, "1.115", "2.115", "3.115", "1.12|2.12|3.12", "6.34"},
      {Currency::CAD, "770805.3151", "47925144.1151", "1000", "770805.32|47925144.12|1000", "48696949.43"},
      {Currency::JPY, "111.5", "211.5", "311.5", "112|212|312", "634"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::code(c.base)));
    std::vector<AllocationHolding> rows{cash(c.cash, "a1"), row("AAPL", c.aapl, 1, "a2"),
                                        row("VT", c.vt, 2, "a3")};
    rows[2].account_type_key = "ira";
    rows[2].account_type_label = "IRA";
    const std::vector<std::pair<const char*, std::vector<AllocationSlice>>> tables = {
        {"asset class", asset_class_slices(rows, {}, false, {}, c.base)},
        {"sector", sector_slices(rows, {}, {}, false, c.base)},
        {"region", region_slices(rows, {}, false, c.base)},
        {"account type", grouped_slices(rows, {}, false, kSchemeAccountType, c.base)},
        {"currency", grouped_slices(rows, {}, false, kSchemeCurrency, c.base)}};
    for (const auto& [scheme, slices] : tables) {
      SCOPED_TRACE(scheme);
      for (const AllocationSlice& s : slices) EXPECT_EQ(s.value_text, (core::Money{s.value, c.base}.fmt()));
    }
    std::vector<std::string> texts;
    for (const std::string& by_label : {std::string("Cash"), std::string("Equity"), std::string("ETF")})
      for (const AllocationSlice& s : tables[0].second)
        if (s.label == by_label) texts.push_back(s.value_text);
    std::vector<std::string> expected;
    std::string rest = c.shown;
    for (size_t i = 0; i < 3; ++i) {
      const size_t bar = rest.find('|');
      expected.push_back(core::Money{dec(rest.substr(0, bar)), c.base}.fmt());
      rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ((core::Money{dec(c.cash) + dec(c.aapl) + dec(c.vt), c.base}.fmt()),
              (core::Money{dec(c.total), c.base}.fmt()));
  }
  // The comparison of accounts: each account's classes read as their own amounts beside the
  // account's total, its exact sum rounded once.
  const std::vector<AllocationHolding> one{cash("0.004", "a1"), row("AAPL", "10.333", 1, "a1"),
                                           row("VT", "10.333", 2, "a1"), row("BND", "10.334", 3, "a1")};
  const auto entries = comparison_entries(one, {{"a1", "Taxable"}}, false, Currency::USD);
  ASSERT_EQ(entries.size(), 1u);
  std::vector<std::string> values;
  for (const AllocationSlice& s : entries[0].slices) values.push_back(s.label + " " + s.value_text);
  EXPECT_EQ(values,
            (std::vector<std::string>{"Cash $0.00", "Equity $10.33", "ETF $10.33", "Fixed Income $10.33"}));
  EXPECT_EQ(entries[0].total_text, "$31.00");
}

// The members listed under a bucket (its expanded rows, the donut's and the treemap's
// children) read each as its own share of the whole, rounded once, as the bucket does.
TEST_F(AllocationSlices, EachMemberOfABucketReadsItsOwnShare) {
  SectorProfiles profiles;
  profiles["sec-F"].entries = {{core::Sector::Technology, std::nullopt, dec("0.6")},
                               {core::Sector::Energy, std::nullopt, dec("0.3")}};
  for (const char* s : {"A", "B", "C"})
    profiles[std::string("sec-") + s].entries = {{core::Sector::Technology, std::nullopt, dec("1")}};
  const std::vector<AllocationHolding> rows{row("A", "1"), row("B", "1"), row("C", "1"), row("F", "4", 2)};
  const auto sevenths = asset_class_slices(rows, {}, false, {}, Currency::USD);
  ASSERT_EQ(labels(sevenths), (std::vector<std::string>{"Equity", "ETF"}));
  EXPECT_EQ(weights(sevenths), (std::vector<std::string>{"42.9%", "57.1%"}));
  ASSERT_EQ(sevenths[0].holdings.size(), 3u);
  for (const AllocationSliceHolding& h : sevenths[0].holdings) EXPECT_EQ(h.weight, "14.3%") << h.lead;
  EXPECT_EQ(sevenths[1].holdings[0].weight, "57.1%");

  const std::vector<std::pair<const char*, std::vector<AllocationSlice>>> tables = {
      {"asset class", sevenths},
      {"sector", sector_slices(rows, profiles, {}, false, Currency::USD)},
      {"region", region_slices(rows, {}, false, Currency::USD)},
      {"account type", grouped_slices(rows, {}, false, kSchemeAccountType, Currency::USD)}};
  for (const auto& [scheme, slices] : tables) {
    core::Decimal grand;
    for (const AllocationSlice& s : slices) grand += s.value;
    for (const AllocationSlice& s : slices)
      for (const AllocationSliceHolding& h : s.holdings) {
        const core::Decimal exact = h.value / grand * dec("100");
        EXPECT_EQ(h.weight, weight_text(exact)) << scheme << " " << s.label << " " << h.lead;
      }
    // The charts show the same texts as the table.
    const auto items = chart_items_from_slices(slices);
    for (size_t i = 0; i < slices.size(); ++i)
      for (size_t j = 0; j < slices[i].holdings.size(); ++j)
        EXPECT_EQ(items[i].children[j].share_text, slices[i].holdings[j].weight);
  }

  // Short cash: the members are each their own share, as the buckets are.
  const auto short_cash =
      asset_class_slices({row("A", "104"), cash("-3"), cash("-1", "a2")}, {}, false, {}, Currency::USD);
  ASSERT_EQ(labels(short_cash), (std::vector<std::string>{"Cash", "Equity"}));
  EXPECT_EQ(weights(short_cash), (std::vector<std::string>{"-4.0%", "104.0%"}));
  EXPECT_EQ(short_cash[1].holdings[0].weight, "104.0%");
}

TEST_F(AllocationSlices, TiesKeepTheSchemesOwnOrder) {
  SectorProfiles profiles;
  profiles["sec-X"].entries = {{core::Sector::Utilities, std::nullopt, dec("1")}};
  profiles["sec-Y"].entries = {{core::Sector::Technology, std::nullopt, dec("1")}};
  const std::vector<AllocationHolding> sectors{row("X", "100"), row("Y", "100")};
  EXPECT_EQ(labels(sector_slices(sectors, profiles, {}, false, Currency::USD)),
            (std::vector<std::string>{"Technology", "Utilities"}));

  // Three equal buckets in label order (region) and key order (grouped), reading alike.
  auto region = [](std::string sym, std::string name) {
    AllocationHolding h = row(std::move(sym), "100");
    h.region_weights = std::vector<core::RegionWeight>{{std::move(name), dec("1")}};
    return h;
  };
  auto regions = region_slices({region("A", "India"), region("B", "Japan"), region("C", "US")}, {}, false,
                               Currency::USD);
  EXPECT_EQ(labels(regions),
            (std::vector<std::string>{"Developed ex-US", "Emerging Markets", "United States"}));
  EXPECT_EQ(weights(regions), (std::vector<std::string>{"33.3%", "33.3%", "33.3%"}));

  // Holdings of equal contribution keep first-seen order, so reruns compare equal.
  auto first = sector_slices({row("Q", "10"), row("P", "10")}, {}, {}, false, Currency::USD);
  EXPECT_EQ(first[0].holdings[0].lead, "Q");
  EXPECT_EQ(first, sector_slices({row("Q", "10"), row("P", "10")}, {}, {}, false, Currency::USD));
}

TEST_F(AllocationSlices, GroupedSchemesColourByKeyOrder) {
  auto in = [](std::string key, std::string value) {
    AllocationHolding h = row(key, std::move(value));
    h.account_type_key = key;
    h.account_type_label = "Type " + key;
    return h;
  };
  // Six keys; sizes against key order; the sixth key repeats the first colour.
  const std::vector<AllocationHolding> rows{in("f", "60"), in("e", "50"), in("d", "40"),
                                            in("c", "30"), in("b", "20"), in("a", "10")};
  auto slices = grouped_slices(rows, {}, false, kSchemeAccountType, Currency::USD);
  ASSERT_EQ(slices.size(), 6u);
  EXPECT_EQ(labels(slices),
            (std::vector<std::string>{"Type f", "Type e", "Type d", "Type c", "Type b", "Type a"}));
  const ThemeToken palette[] = {ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf,
                                ThemeToken::ChartCategoryFixedIncome, ThemeToken::ChartCategoryCash,
                                ThemeToken::ChartCategoryOther};
  for (size_t i = 0; i < 6; ++i) {  // slices[i] has key position 5 - i
    EXPECT_EQ(slices[i].color, theme::color(palette[(5 - i) % 5])) << i;
  }

  // Custom without a group and currencies by code, GBX for pence; the label is the first row's.
  AllocationHolding grouped = row("G", "30");
  grouped.custom_group = state::CustomGroupRef{"growth", "Growth"};
  AllocationHolding pence = row("VOD", "20");
  pence.currency = Currency::GBX;
  auto custom = grouped_slices({grouped, pence}, {}, false, kSchemeCustom, Currency::USD);
  EXPECT_EQ(labels(custom), (std::vector<std::string>{"Growth", "Unknown"}));
  auto currencies = grouped_slices({grouped, pence}, {}, false, kSchemeCurrency, Currency::GBP);
  EXPECT_EQ(labels(currencies), (std::vector<std::string>{"USD", "GBX"}));
  EXPECT_EQ(currencies[0].value_text, "£30.00");
  EXPECT_EQ(labels(grouped_slices({grouped}, {}, false, 9, Currency::USD)),
            (std::vector<std::string>{"Unknown"}));
}

TEST_F(AllocationSlices, TargetsReadAsTypedSoAWeightOnTargetDriftsZero) {
  const auto config = layers_of(
      "[allocation.targets]\nequity = 0.6\nfixed_income = 0.4\netf = 0.1\nother = nan\nbonds = 0.5\n");
  const AssetClassTargets targets = asset_class_targets(config);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets.at(AssetClass::Equity), dec("0.6"));
  EXPECT_EQ(targets.at(AssetClass::Etf), dec("0.1"));
  EXPECT_FALSE(targets.contains(AssetClass::Other));

  // Equity at exactly 60 % and fixed income at 40 % sit on their targets. The ETF target has
  // no holdings, so no slice, yet its 10 % is missed whole; Cash has no target.
  const std::vector<AllocationHolding> rows{row("AAPL", "600"), row("BND", "400", 3), cash("0")};
  auto slices = asset_class_slices(rows, {}, false, targets, Currency::USD);
  ASSERT_EQ(labels(slices), (std::vector<std::string>{"Cash", "Equity", "Fixed Income"}));
  EXPECT_EQ(slices[0].drift_text, core::num_fmt::kNoFigure);
  EXPECT_EQ(slices[1].drift_text, "0.0%");
  EXPECT_EQ(slices[2].drift_text, "0.0%");
  EXPECT_TRUE(slices[1].drift && slices[1].drift->is_zero());
  EXPECT_TRUE(slices[2].drift && slices[2].drift->is_zero());
  EXPECT_NEAR(total_drift(config, slices).total, 5.0, 1e-9);

  // A target's binary neighbour costs no tenth: all of the portfolio in equity against 55 %
  // drifts +45.0, against 45 % +55.0.
  for (const auto& [target, shown] : {std::pair{"0.55", "+45.0%"}, std::pair{"0.45", "+55.0%"}}) {
    const auto whole = asset_class_slices(
        {row("AAPL", "1000")}, {}, false,
        asset_class_targets(layers_of(std::string("[allocation.targets]\nequity = ") + target + "\n")),
        Currency::USD);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].drift_text, shown) << target;
  }
}

TEST_F(AllocationSlices, TotalDriftSumsTheSlicesDrifts) {
  auto with_drifts = [](std::vector<std::optional<const char*>> drifts) {
    std::vector<AllocationSlice> out;
    for (const auto& d : drifts) {
      AllocationSlice s{"x", "1.0%", "$1.00", std::string(core::num_fmt::kNoFigure), {}, {}, true, {}, {}};
      if (d) s.drift = dec(*d);
      out.push_back(std::move(s));
    }
    return out;
  };
  const auto defaults = layers_of("");
  EXPECT_EQ(total_drift(defaults, with_drifts({"10", "-10"})), (TotalDrift{TotalDrift::State::Over, 10.0}));
  EXPECT_EQ(total_drift(defaults, with_drifts({"1", "-1", std::nullopt})),
            (TotalDrift{TotalDrift::State::Within, 1.0}));
  EXPECT_EQ(
      total_drift(layers_of("[allocation]\ntarget_drift_threshold = 0.2\n"), with_drifts({"10", "-10"})),
      (TotalDrift{TotalDrift::State::Within, 10.0}));
  // The rows read +2.6% and -2.6%: the total is 2.6, as they read.
  EXPECT_DOUBLE_EQ(total_drift(defaults, with_drifts({"2.56", "-2.56"})).total, 2.6);
  EXPECT_EQ(total_drift(defaults, with_drifts({std::nullopt})), TotalDrift{});

  // Targets for classes with nothing in them count whole: all in equity against 55 %, with
  // ETF 25, fixed income 15 and cash 5, is 45 points over and 45 under.
  const auto targeted = layers_of(
      "[allocation]\ntarget_drift_threshold = 0.5\n[allocation.targets]\nequity = 0.55\netf = 0.25\n"
      "fixed_income = 0.15\ncash = 0.05\n");
  const auto all_equity =
      asset_class_slices({row("AAPL", "1000")}, {}, false, asset_class_targets(targeted), Currency::USD);
  ASSERT_EQ(labels(all_equity), std::vector<std::string>{"Equity"});
  EXPECT_EQ(all_equity[0].drift_text, "+45.0%");
  const TotalDrift whole = total_drift(targeted, all_equity);
  EXPECT_EQ(whole.state, TotalDrift::State::Within);
  EXPECT_NEAR(whole.total, 45.0, 1e-9);
  EXPECT_EQ(total_drift(targeted, {}), TotalDrift{}) << "nothing held, nothing to drift from";
}

// The header's total is what its rows show: half the drifts as written, at its one digit,
// and the threshold is read against that figure.
TEST_F(AllocationSlices, TheTotalDriftAgreesWithTheRowsAsRead) {
  struct Case {
    const char* what;
    std::vector<AllocationHolding> rows;
    const char* targets;
    std::vector<std::string> drifts;  // the rows, in slice order
    const char* header;
    bool over;
  };
  const Case cases[] = {
      {"95/5 against 98.3945/1.6055: rows +3.4/-3.4 and a total of 3.4",
       {row("AAPL", "983945"), row("BND", "16055", 3)},
       "equity = 0.95\nfixed_income = 0.05\n",
       {"+3.4%", "-3.4%"},
       "Total drift: 3.4%",
       true},
      {"three rows whose drifts as written sum to an odd tenth: half of 2.2 + 1.0 + 1.1 is 2.15",
       {row("AAPL", "621500"), row("BND", "289000", 3), row("SPY", "89500", 2)},
       "equity = 0.6\nfixed_income = 0.3\netf = 0.1\n",
       {"+2.2%", "-1.0%", "-1.1%"},
       "Total drift: 2.2%",
       true},
      {"on the threshold as read is within: 2.0 against 2 %",
       {row("AAPL", "620400"), row("BND", "379600", 3)},
       "equity = 0.6\nfixed_income = 0.4\n",
       {"+2.0%", "-2.0%"},
       "Total drift: 2.0%",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto config = layers_of(std::string("[allocation.targets]\n") + c.targets);
    const auto slices = asset_class_slices(c.rows, {}, false, asset_class_targets(config), Currency::USD);
    std::vector<std::string> drifts;
    for (const auto& sl : slices) drifts.push_back(sl.drift_text);
    EXPECT_EQ(drifts, c.drifts);
    const TotalDrift total = total_drift(config, slices);
    const auto line = drift_line(total);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, c.header);
    EXPECT_EQ(line->over, c.over);
  }
}

TEST_F(AllocationSlices, AmountsBeyondTheDecimalRangeGiveNoSlices) {
  const std::string huge = "70000000000000000000000000000";
  const std::vector<AllocationHolding> rows{row("A", huge), row("B", huge, 2)};
  EXPECT_TRUE(asset_class_slices(rows, {}, false, {}, Currency::USD).empty());
  EXPECT_TRUE(grouped_slices(rows, {}, false, kSchemeCurrency, Currency::USD).empty());
  EXPECT_TRUE(region_slices(rows, {}, false, Currency::USD).empty());
}

TEST_F(AllocationSlices, BucketFiltersAndDrillSteps) {
  using D = state::SessionDimension;
  struct Case {
    AllocationScheme scheme;
    const char* label;
    std::optional<state::SessionFilter> filter;
  };
  const Case cases[] = {
      {kSchemeAssetClass, "Fixed Income",
       state::SessionFilter{D::AssetClass, "Fixed Income", "Fixed Income"}},
      {kSchemeSector, "Financial Services",
       state::SessionFilter{D::Sector, "financial_services", "Financial Services"}},
      {kSchemeSector, "Unclassified", state::SessionFilter{D::Sector, "unclassified", "Unclassified"}},
      {kSchemeSector, "financial services", std::nullopt},
      {kSchemeRegion, "Developed ex-US",
       state::SessionFilter{D::Region, "Developed ex-US", "Developed ex-US"}},
      {kSchemeCurrency, "GBX", state::SessionFilter{D::Currency, "GBX", "GBX"}},
      {6, "Technology", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(session_filter_for(c.scheme, c.label), c.filter) << c.label;
  EXPECT_EQ(drill_step_for(kSchemeSector, "Energy"), (DrillStep{"Energy", "Energy", kSchemeSector}));
}

// The page's memos over signals.
struct MemoFixture {
  BreakdownInputs in{reactive::create_signal(std::vector<AllocationHolding>{row("AAPL", "300"), cash("100")}),
                     reactive::create_signal(AccountFilter{}),
                     reactive::create_signal(false),
                     reactive::create_signal(std::shared_ptr<const SectorProfiles>()),
                     reactive::create_signal(core::config::LayeredConfig{}),
                     reactive::create_signal(core::Currency::USD)};
};

TEST_F(AllocationSlices, MemosNotifyOnlyWhenTheListChanges) {
  scope_.run([&] {
    MemoFixture f;
    auto sector = sector_slices_memo(f.in);
    auto region = dimension_slices_memo(f.in, kSchemeRegion);
    auto account = dimension_slices_memo(f.in, kSchemeAccountType);
    int runs = 0;
    reactive::create_effect([&] {
      sector.get();
      region.get();
      account.get();
      ++runs;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(labels(region.get_untracked()), (std::vector<std::string>{"Unknown", "Cash"}));
    EXPECT_EQ(labels(account.get_untracked()), (std::vector<std::string>{"Taxable"}));

    // Unchanged inputs (a set with the same value, a theme switch that changes no colour used).
    f.in.holdings.set(f.in.holdings.get_untracked());
    auto renamed = core::theme::built_in_default();
    renamed.name = "Renamed";
    theme_.set(renamed);
    EXPECT_EQ(runs, 1);

    // A theme that changes the cash colour reaches every list with a Cash bucket.
    auto recoloured = renamed;
    recoloured.tokens[ThemeToken::ChartCategoryCash] = Color{1, 2, 3, 255};
    theme_.set(recoloured);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(region.get_untracked()[1].color, (Color{1, 2, 3, 255}));

    // Excluding cash changes the lists.
    f.in.exclude_cash.set(true);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(has_no_holdings(f.in.holdings));
  });
}

TEST_F(AllocationSlices, TheCurrencyPanelGroupsByCurrency) {
  scope_.run([&] {
    MemoFixture f;
    f.in.base.set(core::Currency::EUR);
    auto currency = dimension_slices_memo(f.in, kSchemeCurrency);
    ASSERT_EQ(currency.get_untracked().size(), 1u);
    EXPECT_EQ(currency.get_untracked()[0].label, "USD");
    EXPECT_EQ(currency.get_untracked()[0].value_text, "€400.00");
  });
}

// ---------------------------------------------------------------- table pieces

TEST_F(AllocationSlices, DriftCellsAreTonedByTextAndFlag) {
  EXPECT_EQ(slice_drift_style(core::num_fmt::kNoFigure, true).color, theme::color(ThemeToken::TextTertiary));
  EXPECT_EQ(slice_drift_style("0.0%", true).color, theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(slice_drift_style("0.0%", false).color, theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(slice_drift_style("+0.1%", true).color, theme::color(ThemeToken::TextPositive));
  EXPECT_EQ(slice_drift_style("-0.1%", false).color, theme::color(ThemeToken::TextNegative));
}

// A name beside wide amounts (a yen base) is never cut: it wraps at its spaces, and the
// table is as wide as its longest word beside the value column, weight and drift, the
// chart giving way to it or the table going under the chart when both cannot fit.
TEST_F(AllocationSlices, TheTableTakesTheRoomItsNamesNeedBesideTheAmounts) {
  EXPECT_EQ(slice_name_style().text_overflow, theme::TextOverflow::Wrap);
  // The card's border, the row's padding and swatch, the word, the values, weight and drift.
  EXPECT_EQ(table_needed_width(99.2, 140), 2 + 22 + 18 + 100 + 140 + 56 + 64);
  EXPECT_EQ(table_needed_width(std::nan(""), 96), 2 + 22 + 18 + 96 + 56 + 64);

  struct Case {
    const char* what;
    double page;
    double needs;
    bool side_by_side;
  };
  const Case cases[] = {
      {"wide page, the share is room enough", 1400, 400, true},
      {"wide page, wide yen amounts", 1400, 600, true},
      {"mid page, the chart gives way", 1000, 500, true},
      {"mid page, not both: the table goes under", 1000, 700, false},
      {"narrow page", 700, 300, false},
      {"a need beyond any page", 1400, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double inner = split_widths(c.page, true, 0).chart;
    const SplitWidths plain = split_widths(c.page, false, 0);
    const SplitWidths w = split_widths(c.page, false, c.needs);
    if (!c.side_by_side) {
      EXPECT_EQ(w.chart, inner);
      EXPECT_EQ(w.table, inner);
      continue;
    }
    EXPECT_GE(w.table, c.needs) << "no name is cut";
    EXPECT_GE(w.chart, 360);
    EXPECT_DOUBLE_EQ(w.chart + w.table + 24, inner);
    if (plain.table >= c.needs) {
      EXPECT_EQ(w.chart, plain.chart) << "a table that fits keeps its share";
      EXPECT_EQ(w.table, plain.table);
    } else {
      EXPECT_EQ(w.table, c.needs) << "the chart gives the table only what it lacks";
    }
    EXPECT_EQ(chart_column_style(c.page, false, c.needs).width, theme::Length::px(w.chart));
    EXPECT_EQ(table_column_style(c.page, false, c.needs).width, theme::Length::px(w.table));
  }
}

TEST_F(AllocationSlices, RowsOpenAndCloseIndependently) {
  scope_.run([&] {
    ExpandedRows rows = reactive::create_signal(std::set<size_t>{});
    toggle_expanded(rows, 0);
    toggle_expanded(rows, 2);
    EXPECT_TRUE(is_expanded(rows, 0));
    EXPECT_TRUE(is_expanded(rows, 2));
    EXPECT_FALSE(is_expanded(rows, 1));
    toggle_expanded(rows, 0);
    EXPECT_FALSE(is_expanded(rows, 0));
    EXPECT_TRUE(is_expanded(rows, 2));
  });
}

TEST_F(AllocationSlices, ChartItemsCarryTheBucketsAndTheirHoldingsContributions) {
  const Color bucket{200, 100, 50, 255};
  EXPECT_EQ(child_color(bucket, 0.03), (Color{172, 86, 43, 255}));
  EXPECT_EQ(child_color(bucket, 0.25), bucket);
  EXPECT_EQ(child_color(bucket, 0), (Color{160, 80, 40, 255}));

  const std::vector<AllocationSlice> slices{
      {"Equity",
       "40.0%",
       "$1,000.00",
       "+1.0%",
       {{"Apple", "AAPL", "30.0%", dec("750")}, {"Tiny", "TNY", "10.0%", dec("250")}},
       bucket,
       true,
       core::Decimal(1000),
       core::Decimal(40)},
      {"Other",
       "10.0%",
       "\u2014",
       "\u2014",
       {{"Odd", "ODD", "n/a"}, {"Odd2", "OD2", ""}},  // no contributions
       bucket,
       true,
       {},
       core::Decimal(10)},
  };
  auto items = chart_items_from_slices(slices);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Equity");
  EXPECT_DOUBLE_EQ(items[0].value, 1000);
  ASSERT_EQ(items[0].children.size(), 2u);
  EXPECT_EQ(items[0].children[0].label, "AAPL");
  EXPECT_EQ(items[0].children[0].detail, "Apple");
  EXPECT_DOUBLE_EQ(items[0].children[0].value, 750);
  EXPECT_DOUBLE_EQ(items[0].children[1].value, 250);
  EXPECT_EQ(items[0].share_text, "40.0%") << "the hover names the weight the table shows";
  EXPECT_EQ(items[0].children[0].share_text, "30.0%");
  EXPECT_EQ(items[0].children[1].color, child_color(bucket, 0.1));
  // No value: 0; no contributions: children of 0.
  EXPECT_EQ(items[1].value, 0);
  for (const auto& c : items[1].children) EXPECT_EQ(c.value, 0);

  scope_.run([&] {
    auto animated = animated_chart_input(items);
    EXPECT_EQ(animated.items.get_untracked(), items);
    ASSERT_EQ(animated.values.size(), 2u);
    EXPECT_EQ(animated.values[0].to, dec("1000"));
    EXPECT_EQ(animated.child_values[0][1].to, dec("250"));
  });
}

}  // namespace
}  // namespace vek::app::allocation
