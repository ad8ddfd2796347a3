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

TEST(BasisRebuild, AverageCostOfWhatRemains) {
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
  EXPECT_EQ(holdings[0].cost_basis, dec("1800"));
  EXPECT_EQ(holdings[1].cost_basis, dec("42"));  // the file's own cost basis stays
  EXPECT_EQ(holdings[2].cost_basis, dec("0"));   // another account's buys do not count
  EXPECT_EQ(holdings[3].cost_basis, dec("0"));
  EXPECT_EQ(holdings[0].quantity, dec("15"));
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

TEST(BasisRebuild, RowsApplyInDateOrderAndSameDayInFileOrder) {
  // In file order the sell would come first and be passed over; by date it halves the cost.
  std::vector<core::StatementRow> rows = {
      trade(Sell, "5", "0", jan(9)),
      trade(Buy, "10", "1000", jan(2)),
      // Same day in file order: the sell empties the position, then the buy starts it anew.
      trade(Sell, "10", "0", jan(12)),
      trade(Buy, "4", "100", jan(12)),
  };
  std::vector<core::StatementHolding> holdings = {holding_with_cost("A", "ABC")};
  rebuild_cost_basis(rows, holdings);
  // 1000 - 5 * 100 = 500 for 5 shares; selling 10 of 5 leaves nothing; then 4 for 100.
  EXPECT_EQ(holdings[0].cost_basis, dec("100"));
}

TEST(BasisRebuild, PairLeavingTheDecimalRangeKeepsCostZeroAndOthersFill) {
  log::Capture logs;
  const char* huge = "70000000000000000000000000000";
  std::vector<core::StatementRow> rows = {
      trade(Buy, "1", huge, jan(2), "A", "BIG"),
      trade(Buy, "1", huge, jan(3), "A", "BIG"),  // the running cost overflows here
      trade(Buy, "1", "5", jan(4), "A", "BIG"),
      trade(Buy, "2", "300", jan(2), "A", "SMALL"),
      // The average of a tiny quantity is beyond range: that pair is dropped too.
      trade(Buy, "0.0000000000000000000000000001", huge, jan(2), "B", "TINY"),
      trade(Sell, "0.0000000000000000000000000001", "1", jan(3), "B", "TINY"),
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
