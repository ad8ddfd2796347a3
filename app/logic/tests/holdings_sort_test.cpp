// The holdings table's order by each column kind, through the table's own display list
// (stable, descending reversed): the figures behind the texts, the 52-week position and
// research figures with rows lacking a value last in both directions, and the columns
// that keep the order. A sort, the weight filter and the weights within an account give
// the same rows whatever the base currency writes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "core/money.h"
#include "core/overview.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {
namespace {

namespace tbl = components::table;
using core::dec;
using C = config::HoldingsColumn;

// The id is built before the ticker is moved from; with the two assignments swapped it would be
// made from a moved-out string. Figures a test does not set stay at their defaults, and the sorts
// below take such a row as lacking the value.
state::HoldingRow sort_row(std::string ticker) {
  state::HoldingRow r;
  r.security_id = "sec-" + ticker;
  r.ticker = std::move(ticker);
  return r;
}

// The signals are created while the child scope runs, so they belong to it, and TearDown disposes
// of that scope. A test fills the overviews or the growth map before it calls sorted(), which
// reads both through `in`.
struct HoldingsSortFixture : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      in.overviews = reactive::create_signal(state::OverviewCache());
      in.growth = reactive::create_signal(GrowthMap());
    });
  }
  void TearDown() override { scope.dispose(); }

  // The tickers in the order the table shows them sorted by the column.
  std::vector<std::string> sorted(const std::vector<state::HoldingRow>& rows, C column, bool descending) {
    // One column is enough, so the sort's column index is 0 whichever kind is tested. The ordering
    // has to be put on the column before the display list is built, since the list sorts by what
    // the column carries.
    std::vector<tbl::TableColumn<state::HoldingRow>> columns(1);
    columns[0].id = std::string(config::holdings_column_id(column));
    order_holdings_column(columns[0], column, in);
    std::vector<std::string> out;
    for (const auto& r :
         tbl::data_rows(tbl::build_display_rows(rows, columns, {}, false, tbl::TableSort{0, descending})))
      out.push_back(r.ticker);
    return out;
  }

  reactive::Scope scope;
  HoldingsSortInputs in;
};

TEST_F(HoldingsSortFixture, FiguresTextsAndCurrencies) {
  // The setter changes one field of an otherwise bare row, so the column under test is the one
  // thing the rows differ in besides their names.
  auto with = [](std::string ticker, auto set) {
    state::HoldingRow r = sort_row(std::move(ticker));
    set(r);
    return r;
  };
  // As text "1200" comes before "950", because '1' is less than '9'. Expecting B first when
  // ascending proves the figure is compared as a number.
  const std::vector<state::HoldingRow> quantities = {
      with("A", [](auto& r) { r.figures.quantity = dec("1200"); }),
      with("B", [](auto& r) { r.figures.quantity = dec("950"); })};
  EXPECT_EQ(sorted(quantities, C::Quantity, false), (std::vector<std::string>{"B", "A"}));
  // A missing figure ("—", or "FX" where no rate converts it) is unknown, not zero: it ends
  // last in both directions, where it stood between the gains and the losses.
  const std::vector<state::HoldingRow> gains = {
      with("UP", [](auto& r) { r.figures.gain_loss = dec("3"); }),
      with("NONE", [](auto& r) { r.gain_loss = "\u2014"; }),
      with("LOSS", [](auto& r) { r.figures.gain_loss = dec("-5"); })};
  EXPECT_EQ(sorted(gains, C::GainLoss, false), (std::vector<std::string>{"LOSS", "UP", "NONE"}));
  // Descending is not the ascending list turned round: that would put NONE first. The rows with a
  // figure are reversed among themselves and the row without one stays at the end.
  EXPECT_EQ(sorted(gains, C::GainLoss, true), (std::vector<std::string>{"UP", "LOSS", "NONE"}));
  // The percentage lies on the row itself, not among its figures. The missing row is given between
  // the other two, so leaving the input as it stands would fail as well.
  const std::vector<state::HoldingRow> days = {with("POS", [](auto& r) { r.day_change_pct = dec("2"); }),
                                               with("MISSING", [](auto&) {}),
                                               with("NEG", [](auto& r) { r.day_change_pct = dec("-1"); })};
  EXPECT_EQ(sorted(days, C::DayChangePct, false), (std::vector<std::string>{"NEG", "POS", "MISSING"}));
  EXPECT_EQ(sorted(days, C::DayChangePct, true), (std::vector<std::string>{"POS", "NEG", "MISSING"}));
  const std::vector<state::HoldingRow> prices = {with("KNOWN", [](auto& r) { r.figures.price = dec("1"); }),
                                                 with("UNPRICED", [](auto&) {}),
                                                 with("DEAR", [](auto& r) { r.figures.price = dec("9"); })};
  EXPECT_EQ(sorted(prices, C::Price, true), (std::vector<std::string>{"DEAR", "KNOWN", "UNPRICED"}));
  EXPECT_EQ(sorted(prices, C::Price, false), (std::vector<std::string>{"KNOWN", "DEAR", "UNPRICED"}));
  // Tickers compare by character code: 'Z' (0x5A) comes before 'a' (0x61), so "Zed" leads although
  // a dictionary would put it last. A prefix comes before the longer text, hence "ab" before
  // "abc".
  const std::vector<state::HoldingRow> texts = {sort_row("abc"), sort_row("Zed"), sort_row("ab")};
  EXPECT_EQ(sorted(texts, C::Ticker, false), (std::vector<std::string>{"Zed", "ab", "abc"}));
  const std::vector<state::HoldingRow> money = {with("U", [](auto& r) { r.currency = core::Currency::USD; }),
                                                with("E", [](auto& r) { r.currency = core::Currency::EUR; })};
  EXPECT_EQ(sorted(money, C::Currency, false), (std::vector<std::string>{"E", "U"}));
}

// A price and a value in the position's own currency are ranked among that currency's only:
// by the raw number £500 sorted above $100 and ¥1,000 above both. The value in the base
// still ranks across them all.
TEST_F(HoldingsSortFixture, FiguresInTheirOwnCurrencyRankAmongThatCurrencysOnly) {
  // The price and the native value get the same number, so one expected order serves both columns.
  // The base value is given apart, because it follows from an exchange rate and not from that
  // number.
  auto held = [](std::string ticker, core::Currency currency, const char* figure, const char* base) {
    state::HoldingRow r = sort_row(std::move(ticker));
    r.currency = currency;
    r.figures.price = r.figures.market_value_native = dec(figure);
    r.figures.market_value = dec(base);
    return r;
  };
  const std::vector<state::HoldingRow> rows = {
      held("YEN", core::Currency::JPY, "1000", "6.70"), held("BIG", core::Currency::USD, "900", "900"),
      held("POUND", core::Currency::GBP, "500", "635"), held("SMALL", core::Currency::USD, "100", "100")};
  for (const C column : {C::Price, C::MarketValueNative}) {
    SCOPED_TRACE(std::string(config::holdings_column_id(column)));
    // The currencies form groups, USD, JPY, GBP when descending, and amounts are compared within a
    // group: 900 before 100. By the raw number alone the order would be YEN 1000, BIG 900, POUND
    // 500, SMALL 100.
    EXPECT_EQ(sorted(rows, column, true), (std::vector<std::string>{"BIG", "SMALL", "YEN", "POUND"}));
    EXPECT_EQ(sorted(rows, column, false), (std::vector<std::string>{"POUND", "YEN", "SMALL", "BIG"}));
  }
  // In the base currency the amounts compare directly: 900, 635, 100, 6.70.
  EXPECT_EQ(sorted(rows, C::MarketValue, true), (std::vector<std::string>{"BIG", "POUND", "SMALL", "YEN"}));
}

TEST_F(HoldingsSortFixture, FiftyTwoWeekPositionsWithoutOneLast) {
  auto range = [](const char* low, const char* high) {
    core::CompanyOverview o;
    o.week52_low = dec(low);
    o.week52_high = dec(high);
    return o;
  };
  // The map's keys are in upper case while one row below is "mid", so this also checks that a
  // ticker finds its overview whatever its case. The signal takes a new immutable map as a whole.
  in.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"MID", range("10", "20")},
                                                   {"FLAT", range("10", "10")},
                                                   {"ABOVE", range("10", "20")},
                                                   {"HIGH", range("10", "20")}}));
  auto priced = [](std::string ticker, const char* price) {
    state::HoldingRow r = sort_row(std::move(ticker));
    r.figures.price = dec(price);
    return r;
  };
  const std::vector<state::HoldingRow> rows = {priced("FLAT", "10"), priced("mid", "15"),
                                               priced("ABOVE", "25"), priced("HIGH", "20"),
                                               priced("UNKNOWN", "5")};
  // The position is (price - low) / (high - low), held within 0 and 1. ABOVE gives (25 - 10) / (20
  // - 10) = 1.5 and is cut to 1.0; "mid" gives 5 / 10 = 0.5.
  EXPECT_EQ(week52_position(rows[2], in.overviews.get_untracked()), 1.0);
  EXPECT_EQ(week52_position(rows[1], in.overviews.get_untracked()), 0.5);
  // ABOVE and HIGH tie at 1.0 and keep their input order in both directions. FLAT has a range of
  // zero width, which gives no position, and UNKNOWN has no overview; both go last, again in input
  // order.
  EXPECT_EQ(sorted(rows, C::Wk52Pos, true),
            (std::vector<std::string>{"ABOVE", "HIGH", "mid", "FLAT", "UNKNOWN"}));
  EXPECT_EQ(sorted(rows, C::Wk52Pos, false),
            (std::vector<std::string>{"mid", "ABOVE", "HIGH", "FLAT", "UNKNOWN"}));
  // A price of 0 counts as no price and gives no position. In the next check (0.5 - 1) / (2 - 1) =
  // -0.5 is a position, and is raised to 0.0.
  EXPECT_EQ(range_position(0, dec("1"), dec("2")), std::nullopt);  // no price
  EXPECT_EQ(range_position(0.5, dec("1"), dec("2")), 0.0);         // below the low
}

TEST_F(HoldingsSortFixture, ResearchFiguresWithoutOneLastInBothDirections) {
  core::CompanyOverview cheap, dear;
  cheap.pe_ratio = dec("5");
  dear.pe_ratio = dec("10");
  // BLANK has an overview without a ratio, while MISSING, a row below, has no overview at all.
  // Both must count as lacking the value, and they stay in input order at the end.
  in.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"CHEAP", cheap}, {"DEAR", dear}, {"BLANK", {}}}));
  in.growth.set(GrowthMap{{"FAST", dec("0.3")}, {"SLOW", dec("0.01")}, {"NONE", std::nullopt}});
  const std::vector<state::HoldingRow> rows = {sort_row("BLANK"), sort_row("dear"), sort_row("MISSING"),
                                               sort_row("CHEAP")};
  EXPECT_EQ(sorted(rows, C::Pe, false), (std::vector<std::string>{"CHEAP", "dear", "BLANK", "MISSING"}));
  EXPECT_EQ(sorted(rows, C::Pe, true), (std::vector<std::string>{"dear", "CHEAP", "BLANK", "MISSING"}));
  const std::vector<state::HoldingRow> growth = {sort_row("NONE"), sort_row("SLOW"), sort_row("FAST")};
  EXPECT_EQ(sorted(growth, C::RevCagr3y, true), (std::vector<std::string>{"FAST", "SLOW", "NONE"}));
  EXPECT_EQ(sorted(growth, C::RevCagr3y, false), (std::vector<std::string>{"SLOW", "FAST", "NONE"}));
}

TEST_F(HoldingsSortFixture, TagsAndTrendKeepTheOrder) {
  // C, A, B is neither ascending nor descending, and its reverse is B, A, C. A sort in either
  // direction or a plain reversal would therefore show.
  const std::vector<state::HoldingRow> rows = {sort_row("C"), sort_row("A"), sort_row("B")};
  for (C column : {C::Tags, C::Sparkline}) {
    SCOPED_TRACE(config::holdings_column_id(column));
    EXPECT_EQ(sorted(rows, column, false), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(sorted(rows, column, true), (std::vector<std::string>{"C", "A", "B"}));
  }
}

// Three positions in one account whose values differ by less than a yen and whose weights
// straddle a bound at the second decimal: in USD, EUR and JPY (no decimals, so all three
// read "¥100") the order, the filtered rows and the weights within the account agree.
TEST_F(HoldingsSortFixture, ASortAWeightFilterAndAccountWeightsAgreeInEveryBaseCurrency) {
  struct Position {
    const char* ticker;
    const char* value;
    const char* weight;
  };
  // The values add up to the account's 300.20. The weights are stated apart from them, so a weight
  // recalculated within the account can be told from the one the row came with.
  const Position positions[] = {{"C", "99.60", "33.15"}, {"A", "100.40", "33.46"}, {"B", "100.20", "33.39"}};
  // The base currency changes the row's currency and the text of its value; the figures keep the
  // same decimals. Whatever differs between two bases would thus have been read from the text.
  auto rows_in = [&](core::Currency base) {
    std::vector<state::HoldingRow> rows;
    for (const Position& p : positions) {
      state::HoldingRow r = sort_row(p.ticker);
      r.account_id = "acct";
      r.currency = base;
      r.market_value = core::Money{dec(p.value), base}.fmt();
      r.figures.market_value = dec(p.value);
      r.weight = dec(p.weight).round_dp(1).to_string() + "%";
      r.figures.weight = dec(p.weight);
      rows.push_back(std::move(r));
    }
    return rows;
  };
  state::AccountSummary account;
  account.account_id = "acct";
  account.value = dec("300.20");
  struct Seen {
    std::vector<std::string> order;
    std::vector<std::string> over_bound;
    std::vector<std::string> account_weights;
    // Comparing all three lists at once lets one check per currency cover the order, the filter
    // and the account weights.
    bool operator==(const Seen&) const = default;
  };
  auto seen_in = [&](core::Currency base) {
    const std::vector<state::HoldingRow> rows = rows_in(base);
    Seen out;
    out.order = sorted(rows, C::MarketValue, true);
    HoldingsFilterValues bound;
    // A at 33.46 and B at 33.39 pass the bound, C at 33.15 does not.
    bound.min_weight = 33.35;
    for (const state::HoldingRow& r : rows)
      if (holding_row_matches(bound, r)) out.over_bound.push_back(r.ticker);
    for (const state::HoldingRow& r : account_weight_rows(rows, {account}))
      out.account_weights.push_back(r.weight);
    return out;
  };
  const Seen usd = seen_in(core::Currency::USD);
  EXPECT_EQ(usd.order, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(usd.over_bound, (std::vector<std::string>{"A", "B"}))
      << "33.39 % is over 33.35 % though it reads 33.4%";
  // The shares of 300.20 are 33.18, 33.44 and 33.38 percent, in the order of the rows. A came in
  // reading "33.5%" from 33.46 and now reads "33.4%", which shows that the text was made anew from
  // the account's value.
  EXPECT_EQ(usd.account_weights, (std::vector<std::string>{"33.2%", "33.4%", "33.4%"}));
  for (core::Currency base : {core::Currency::EUR, core::Currency::JPY}) {
    SCOPED_TRACE(core::code(base));
    EXPECT_EQ(seen_in(base), usd);
  }
  // Without this check the yen case could pass for the wrong reason. 99.60, 100.40 and 100.20 all
  // round to 100, so a sort by text would have nothing to tell the rows apart.
  EXPECT_EQ(rows_in(core::Currency::JPY)[1].market_value, "\u00a5100") << "the texts do tie";
}

}  // namespace
}  // namespace vek::app::holdings
