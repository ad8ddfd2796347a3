// The holdings table's order by each column kind, through the table's own display list
// (stable, descending reversed): figures read back from texts, the 52-week position and
// research figures with rows lacking a value last in both directions, and the columns
// that keep the order.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/accounts/holdings_sort.h"
#include "core/overview.h"
#include "reactive/reactive.h"

namespace vek::app::accounts {
namespace {

namespace tbl = components::table;
using core::dec;

state::HoldingRow sort_row(std::string ticker) {
  state::HoldingRow r;
  r.security_id = "sec-" + ticker;
  r.ticker = std::move(ticker);
  return r;
}

struct HoldingsSortFixture : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      in.sort = reactive::create_signal(std::optional<tbl::TableSort>());
      in.overviews = reactive::create_signal(state::OverviewCache());
      in.growth = reactive::create_signal(GrowthMap());
    });
  }
  void TearDown() override { scope.dispose(); }

  // The tickers in the order the table shows them sorted by the column.
  std::vector<std::string> sorted(const std::vector<state::HoldingRow>& rows, const std::string& column,
                                  bool descending) {
    in.sort.set(tbl::TableSort{0, descending});
    std::vector<tbl::TableColumn<state::HoldingRow>> columns(1);
    columns[0].id = column;
    columns[0].compare = holdings_comparator(column, in);
    std::vector<std::string> out;
    for (const auto& r :
         tbl::data_rows(tbl::build_display_rows(rows, columns, {}, false, in.sort.get_untracked())))
      out.push_back(r.ticker);
    return out;
  }

  reactive::Scope scope;
  HoldingsSortInputs in;
};

TEST_F(HoldingsSortFixture, FiguresTextsAndCurrencies) {
  auto with = [](std::string ticker, auto set) {
    state::HoldingRow r = sort_row(std::move(ticker));
    set(r);
    return r;
  };
  const std::vector<state::HoldingRow> quantities = {with("A", [](auto& r) { r.quantity = "1,200"; }),
                                                     with("B", [](auto& r) { r.quantity = "950"; })};
  EXPECT_EQ(sorted(quantities, "quantity", false), (std::vector<std::string>{"B", "A"}));
  const std::vector<state::HoldingRow> gains = {with("UP", [](auto& r) { r.gain_loss = "+$3.00"; }),
                                                with("LOSS", [](auto& r) { r.gain_loss = "($5.00)"; }),
                                                with("NONE", [](auto& r) { r.gain_loss = "\u2014"; })};
  EXPECT_EQ(sorted(gains, "gain_loss", false), (std::vector<std::string>{"LOSS", "NONE", "UP"}));
  EXPECT_EQ(sorted(gains, "gain_loss", true), (std::vector<std::string>{"UP", "NONE", "LOSS"}));
  const std::vector<state::HoldingRow> days = {with("POS", [](auto& r) { r.day_change_pct = dec("2"); }),
                                               with("MISSING", [](auto&) {}),
                                               with("NEG", [](auto& r) { r.day_change_pct = dec("-1"); })};
  EXPECT_EQ(sorted(days, "day_change_pct", false), (std::vector<std::string>{"NEG", "MISSING", "POS"}));
  const std::vector<state::HoldingRow> texts = {sort_row("abc"), sort_row("Zed"), sort_row("ab")};
  EXPECT_EQ(sorted(texts, "ticker", false), (std::vector<std::string>{"Zed", "ab", "abc"}));
  const std::vector<state::HoldingRow> money = {with("U", [](auto& r) { r.currency = core::Currency::USD; }),
                                                with("E", [](auto& r) { r.currency = core::Currency::EUR; })};
  EXPECT_EQ(sorted(money, "currency", false), (std::vector<std::string>{"E", "U"}));
}

TEST_F(HoldingsSortFixture, FiftyTwoWeekPositionsWithoutOneLast) {
  auto range = [](const char* low, const char* high) {
    core::CompanyOverview o;
    o.week52_low = dec(low);
    o.week52_high = dec(high);
    return o;
  };
  in.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"MID", range("10", "20")},
                                                   {"FLAT", range("10", "10")},
                                                   {"ABOVE", range("10", "20")},
                                                   {"HIGH", range("10", "20")}}));
  auto priced = [](std::string ticker, std::string price) {
    state::HoldingRow r = sort_row(std::move(ticker));
    r.price = std::move(price);
    return r;
  };
  const std::vector<state::HoldingRow> rows = {priced("FLAT", "$10.00"), priced("mid", "$15.00"),
                                               priced("ABOVE", "$25.00"), priced("HIGH", "$20.00"),
                                               priced("UNKNOWN", "$5.00")};
  EXPECT_EQ(week52_position(rows[2], in.overviews.get_untracked()), 1.0);
  EXPECT_EQ(week52_position(rows[1], in.overviews.get_untracked()), 0.5);
  EXPECT_EQ(sorted(rows, "wk52_pos", true),
            (std::vector<std::string>{"ABOVE", "HIGH", "mid", "FLAT", "UNKNOWN"}));
  EXPECT_EQ(sorted(rows, "wk52_pos", false),
            (std::vector<std::string>{"mid", "ABOVE", "HIGH", "FLAT", "UNKNOWN"}));
  EXPECT_EQ(range_position(0, dec("1"), dec("2")), std::nullopt);  // no price
  EXPECT_EQ(range_position(0.5, dec("1"), dec("2")), 0.0);         // below the low
}

TEST_F(HoldingsSortFixture, ResearchFiguresWithoutOneLastInBothDirections) {
  core::CompanyOverview cheap, dear;
  cheap.pe_ratio = dec("5");
  dear.pe_ratio = dec("10");
  in.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"CHEAP", cheap}, {"DEAR", dear}, {"BLANK", {}}}));
  in.growth.set(GrowthMap{{"FAST", dec("0.3")}, {"SLOW", dec("0.01")}, {"NONE", std::nullopt}});
  const std::vector<state::HoldingRow> rows = {sort_row("BLANK"), sort_row("dear"), sort_row("MISSING"),
                                               sort_row("CHEAP")};
  EXPECT_EQ(sorted(rows, "pe", false), (std::vector<std::string>{"CHEAP", "dear", "BLANK", "MISSING"}));
  EXPECT_EQ(sorted(rows, "pe", true), (std::vector<std::string>{"dear", "CHEAP", "BLANK", "MISSING"}));
  const std::vector<state::HoldingRow> growth = {sort_row("NONE"), sort_row("SLOW"), sort_row("FAST")};
  EXPECT_EQ(sorted(growth, "rev_cagr_3y", true), (std::vector<std::string>{"FAST", "SLOW", "NONE"}));
  EXPECT_EQ(sorted(growth, "rev_cagr_3y", false), (std::vector<std::string>{"SLOW", "FAST", "NONE"}));
}

TEST_F(HoldingsSortFixture, TagsTrendAndUnknownColumnsKeepTheOrder) {
  const std::vector<state::HoldingRow> rows = {sort_row("C"), sort_row("A"), sort_row("B")};
  for (const char* column : {"tags", "sparkline", "no_such_column"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(sorted(rows, column, false), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(sorted(rows, column, true), (std::vector<std::string>{"C", "A", "B"}));
  }
}

}  // namespace
}  // namespace vek::app::accounts
