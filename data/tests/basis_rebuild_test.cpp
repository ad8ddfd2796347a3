#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/decimal.h"
#include "data/import_commit/basis_rebuild.h"
#include "log/log.h"

namespace vek::data::import_commit {
namespace {

using core::dec;
using core::TransactionKind;

core::Date jan(int d) {
  return core::Date{std::chrono::year(2024), std::chrono::month(1), std::chrono::day(d)};
}

core::StatementRow trade(TransactionKind kind, const char* qty, const char* amount, core::Date date,
                         std::string account = "A", std::string symbol = "ABC") {
  core::StatementRow r;
  r.account = std::move(account);
  r.symbol = std::move(symbol);
  r.quantity = dec(qty);
  r.amount = dec(amount);
  r.trade_date = date;
  r.kind = kind;
  return r;
}

core::StatementHolding holding_with_cost(std::string account, std::string symbol, const char* cost = "0") {
  core::StatementHolding h;
  h.account = std::move(account);
  h.symbol = std::move(symbol);
  h.quantity = dec("15");
  h.cost_basis = dec(cost);
  return h;
}

constexpr auto Buy = TransactionKind::Buy;
constexpr auto Sell = TransactionKind::Sell;

TEST(BasisRebuild, FirstInFirstOutCostOfWhatRemains) {
  // Signs as the reader gives them: buys positive, sells negative; the rebuild uses magnitudes.
  std::vector<core::StatementRow> rows = {
      trade(Buy, "10", "1000", jan(2)),
      trade(Buy, "10", "1400", jan(3)),
      trade(Sell, "-5", "-999", jan(4)),
      trade(TransactionKind::Dividend, "0", "-50", jan(5)),
      trade(TransactionKind::Fee, "0", "7", jan(5)),
  };
  std::vector<core::StatementHolding> holdings = {
      holding_with_cost("A", "ABC"), holding_with_cost("A", "ABC", "42"), holding_with_cost("B", "ABC"),
      holding_with_cost("A", "XYZ")};
  rebuild_cost_basis(rows, holdings);
  // The sale took 5 of the first lot: 5 at 100 and 10 at 140 remain.
  EXPECT_EQ(holdings[0].cost_basis, dec("1900"));
  EXPECT_TRUE(holdings[0].cost_from_rows);
  EXPECT_EQ(holdings[0].shares_without_basis, dec("0"));
  EXPECT_EQ(holdings[1].cost_basis, dec("42"));  // the file's own cost basis stays
  EXPECT_FALSE(holdings[1].cost_from_rows);
  EXPECT_EQ(holdings[2].cost_basis, dec("0"));  // another account's buys do not count
  EXPECT_FALSE(holdings[2].cost_from_rows);
  EXPECT_EQ(holdings[3].cost_basis, dec("0"));
  EXPECT_EQ(holdings[0].quantity, dec("15"));
}

// A position holding more shares than its rows leave holds the rest at no known cost; one
// holding fewer lost its oldest shares first; shares moved in carry the cost they state.
TEST(BasisRebuild, ThePositionsSharesBesideWhatItsRowsLeave) {
  struct Case {
    const char* what;
    std::vector<core::StatementRow> rows;
    const char* held;
    const char* cost;
    const char* without;
  };
  const std::vector<Case> cases = {
      {"more shares than the rows", {trade(Buy, "10", "500", jan(2))}, "100", "500", "90"},
      {"fewer shares than the rows",
       {trade(Buy, "10", "1000", jan(2)), trade(Buy, "10", "3000", jan(3))},
       "15",
       "3500",
       "0"},
      {"moved in with a cost and without",
       {trade(Buy, "5", "2000", jan(2)), trade(TransactionKind::Transfer, "5", "0", jan(3)),
        trade(TransactionKind::Transfer, "4", "-600", jan(3))},
       "14",
       "2600",
       "5"},
      {"moved out",
       {trade(Buy, "10", "1000", jan(2)), trade(TransactionKind::Transfer, "-4", "0", jan(3))},
       "6",
       "600",
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<core::StatementRow> rows = c.rows;
    for (size_t i = 0; i < rows.size(); ++i) rows[i].reference = std::to_string(i + 1);
    std::vector<core::StatementHolding> holdings = {holding_with_cost("A", "ABC")};
    holdings[0].quantity = dec(c.held);
    rebuild_cost_basis(rows, holdings);
    EXPECT_EQ(holdings[0].cost_basis, dec(c.cost));
    EXPECT_EQ(holdings[0].shares_without_basis, dec(c.without));
    EXPECT_TRUE(holdings[0].cost_from_rows);
  }
}

TEST(BasisRebuild, SellBeforeAnyBuyIsLoggedAndPassedOver) {
  log::Capture logs;
  std::vector<core::StatementRow> rows = {
      trade(Sell, "5", "600", jan(1)),
      trade(Buy, "10", "1000", jan(2)),
  };
  std::vector<core::StatementHolding> holdings = {holding_with_cost("A", "ABC")};
  rebuild_cost_basis(rows, holdings);
  EXPECT_EQ(holdings[0].cost_basis, dec("1000"));
  ASSERT_EQ(logs.count("skipping imported sell with no prior buys for cost basis reconstruction"), 1u);
  auto records = logs.records();
  const log::Record& r = records.front();
  EXPECT_EQ(r.level, log::Level::Warn);
  EXPECT_EQ(r.fields,
            (std::vector<std::pair<std::string, std::string>>{{"ticker", "ABC"}, {"account", "A"}}));
}

TEST(BasisRebuild, OverSellingLeavesNothing) {
  std::vector<core::StatementRow> rows = {
      trade(Buy, "10", "1000", jan(2)),
      trade(Sell, "25", "3000", jan(3)),
  };
  std::vector<core::StatementHolding> holdings = {holding_with_cost("A", "ABC")};
  rebuild_cost_basis(rows, holdings);
  EXPECT_EQ(holdings[0].cost_basis, dec("0"));
}

TEST(BasisRebuild, RowsApplyInDateOrderAndADaysBuysBeforeItsSells) {
  // In file order the first sell would find nothing held; by date it halves the first lot.
  std::vector<core::StatementRow> rows = {
      trade(Sell, "5", "0", jan(9)),
      trade(Buy, "10", "1000", jan(2)),
      // Listed before the day's buy, the sell still comes after it, as the ledger stores them:
      // it takes the 5 left of the first lot and 1 of the new one.
      trade(Sell, "6", "0", jan(12)),
      trade(Buy, "4", "100", jan(12)),
  };
  for (size_t i = 0; i < rows.size(); ++i) rows[i].reference = std::to_string(i + 1);
  std::vector<core::StatementHolding> holdings = {holding_with_cost("A", "ABC")};
  rebuild_cost_basis(rows, holdings);
  EXPECT_EQ(holdings[0].cost_basis, dec("75"));
  EXPECT_EQ(holdings[0].shares_without_basis, dec("12"));
}

TEST(BasisRebuild, PairLeavingTheDecimalRangeKeepsCostZeroAndOthersFill) {
  log::Capture logs;
  const char* huge = "70000000000000000000000000000";
  std::vector<core::StatementRow> rows = {
      trade(Buy, "1", huge, jan(2), "A", "BIG"),
      trade(Buy, "1", huge, jan(3), "A", "BIG"),  // the running cost overflows here
      trade(Buy, "1", "5", jan(4), "A", "BIG"),
      trade(Buy, "2", "300", jan(2), "A", "SMALL"),
      // Selling part of a lot of that cost takes a share beyond range: that pair is dropped too.
      trade(Buy, "3", huge, jan(2), "B", "TINY"),
      trade(Sell, "2", "1", jan(3), "B", "TINY"),
  };
  std::vector<core::StatementHolding> holdings = {
      holding_with_cost("A", "BIG"), holding_with_cost("A", "SMALL"), holding_with_cost("B", "TINY")};
  rebuild_cost_basis(rows, holdings);
  EXPECT_EQ(holdings[0].cost_basis, dec("0"));
  EXPECT_EQ(holdings[1].cost_basis, dec("300"));
  EXPECT_EQ(holdings[2].cost_basis, dec("0"));
  EXPECT_EQ(logs.count("leave the decimal range"), 2u);
}

}  // namespace
}  // namespace vek::data::import_commit
