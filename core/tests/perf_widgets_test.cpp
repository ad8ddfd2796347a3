/*
 * Checks the figures behind the performance widgets: cash flows by month, movers over a time
 * window, and sorting by amount. Flows pass through two steps, as the rows from monthly_flows()
 * are the input of flow_totals(). Cash amounts are decimals compared exactly, while returns are
 * doubles compared within a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/perf_widgets.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::ymd;
namespace pw = perf_widgets;

// Both amounts are sizes without a sign: a movement of -40 appears as 40 going out.
pw::MonthlyFlow month(int y, unsigned m, const char* in, const char* out) {
  return {y, m, dec(in), dec(out)};
}

TEST(PerfWidgetsFlows, MonthsAreBucketedWithoutGaps) {
  // April comes first in the input, so the months must be put in order by the function. The zero
  // movement adds to neither side, and February and March get zero rows although nothing moved.
  const std::vector<pw::CashMovement> moves = {
      {ymd(2024, 4, 2), dec("50")}, {ymd(2024, 1, 15), dec("100")},    {ymd(2024, 1, 20), dec("-40")},
      {ymd(2024, 1, 21), dec("0")}, {ymd(2024, 4, 30), dec("-10.50")},
  };
  const auto flows = pw::monthly_flows(moves);
  const std::vector<pw::MonthlyFlow> expected = {month(2024, 1, "100", "40"), month(2024, 2, "0", "0"),
                                                 month(2024, 3, "0", "0"), month(2024, 4, "50", "10.50")};
  EXPECT_EQ(flows, expected);
  // In: 100 + 50 = 150. Out: 40 + 10.50 = 50.50. Net: 150 - 50.50 = 99.50.
  EXPECT_EQ(pw::flow_totals(flows), (pw::FlowTotals{dec("150"), dec("50.50"), dec("99.50")}));
}

TEST(PerfWidgetsFlows, YearRollsOverAndStartDateFilters) {
  const std::vector<pw::CashMovement> moves = {
      {ymd(2023, 11, 30), dec("7")},
      {ymd(2023, 12, 31), dec("1")},
      {ymd(2024, 1, 1), dec("-2")},
  };
  // The start date drops the November movement, and the month after December is January of the
  // next year.
  EXPECT_EQ(pw::monthly_flows(moves, ymd(2023, 12, 1)),
            (std::vector<pw::MonthlyFlow>{month(2023, 12, "1", "0"), month(2024, 1, "0", "2")}));
  // The last movement is on 1 January, so nothing is left, and no zero months are made up for the
  // empty span.
  EXPECT_TRUE(pw::monthly_flows(moves, ymd(2024, 1, 2)).empty());
  EXPECT_TRUE(pw::monthly_flows({}).empty());
  EXPECT_EQ(pw::flow_totals({}), (pw::FlowTotals{}));
}

TEST(PerfWidgetsFlows, SumsBeyondTheDecimalRangeLeaveTheAmountOut) {
  const Decimal huge = Decimal::max_value();
  // Both sides of January reach the end of the range with their first movement. February must
  // still get its row, so an amount that does not fit cannot end the run.
  const std::vector<pw::CashMovement> moves = {
      {ymd(2024, 1, 2), huge},     {ymd(2024, 1, 3), dec("5")},   // would overflow January's inflow
      {ymd(2024, 1, 4), -huge},    {ymd(2024, 1, 5), dec("-1")},  // would overflow January's outflow
      {ymd(2024, 2, 1), dec("7")},
  };
  const auto flows = pw::monthly_flows(moves);
  ASSERT_EQ(flows, (std::vector<pw::MonthlyFlow>{{2024, 1, huge, huge}, month(2024, 2, "7", "0")}));
  // February's inflow cannot join January's in the totals: that month is left out.
  EXPECT_EQ(pw::flow_totals(flows), (pw::FlowTotals{huge, huge, Decimal(0)}));
}

TEST(PerfWidgetsMovers, WindowReturnsAndExclusions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The window includes its start, so GAIN begins at the point stamped 5. An entry needs two
  // points in the window, a first value above zero and finite ends, which leaves GAIN and LOSS.
  const std::vector<pw::MoverInput> positions = {
      {"GAIN", {{1, 40}, {5, 50}, {9, 60}}, 10},  // window from 5: 50 -> 60
      {"ONE", {{1, 40}, {9, 60}}, 1},             // one point in the window
      {"ZERO", {{5, 0}, {9, 60}}, 1},             // first value 0
      {"NEG", {{5, -3}, {9, 60}}, 1},
      {"NANFIRST", {{5, nan}, {9, 60}}, 1},
      {"INFLAST", {{5, 10}, {9, inf}}, 1},
      {"LOSS", {{6, 80}, {7, 60}}, 2},
  };
  const auto movers = pw::window_movers(positions, int64_t{5});
  ASSERT_EQ(movers.size(), 2u);
  EXPECT_EQ(movers[0].name, "GAIN");
  // (60 - 50) / 50 = 0.2, and the step of 10 times the entry's last number, 10, gives the value
  // change of 100.
  EXPECT_NEAR(movers[0].window_return, 0.2, 1e-12);
  EXPECT_NEAR(movers[0].value_change, 100, 1e-9);
  EXPECT_EQ(movers[1].name, "LOSS");
  // (60 - 80) / 80 = -0.25, and -20 times 2 gives -40.
  EXPECT_NEAR(movers[1].window_return, -0.25, 1e-12);
  EXPECT_NEAR(movers[1].value_change, -40, 1e-9);

  // Without a start the whole series counts.
  const auto all = pw::window_movers(positions);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].name, "GAIN");
  // The first point now counts as well: (60 - 40) / 40 = 0.5. ONE also qualifies, having two
  // points again.
  EXPECT_NEAR(all[0].window_return, 0.5, 1e-12);
  EXPECT_EQ(all[1].name, "ONE");
}

TEST(PerfWidgetsMovers, SortIsHighestFirstAndStable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<pw::Mover> movers = {{"A", -0.1, 0}, {"B", 0.3, 0}, {"C", nan, 0},
                                   {"D", 0.0, 0},  {"E", 0.3, 0}, {"F", -0.5, 0}};
  // B and E tie at 0.3 and must keep their input order. NaN needs a defined place, because plain
  // less-than with a NaN among the values is not an ordering a sort can rely on.
  const auto sorted = pw::sort_movers(movers);
  std::vector<std::string> names;
  for (const auto& m : sorted) names.push_back(m.name);
  // A positive NaN orders above every number under the total order.
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "E", "D", "A", "F"}));
}

TEST(PerfWidgetsOrder, AmountThenName) {
  // 1.50 and 1.5 are equal amounts, so the name decides between them. Names compare by character
  // code: AAP comes before the longer AAPL, and capitals before lower case.
  const auto sorted = pw::sort_by_amount_then_name({{"MSFT", dec("1.50")},
                                                    {"AAPL", dec("1.5")},
                                                    {"AAP", dec("1.5")},
                                                    {"ZZ", dec("2")},
                                                    {"aapl", dec("1.5")},
                                                    {"NEG", dec("-3")}});
  std::vector<std::string> names;
  for (const auto& [n, a] : sorted) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"ZZ", "AAP", "AAPL", "MSFT", "aapl", "NEG"}));
}

TEST(PerfWidgetsOrder, AmountDescendingKeepsEqualRowsInOrder) {
  struct Row {
    int id;
    Decimal amount;
  };
  const std::vector<Row> rows = {
      {1, dec("5")}, {2, dec("10.0")}, {3, dec("5.00")}, {4, dec("-1")}, {5, dec("10")}};
  // The amount is fetched through a callable, so the row type is free. Rows 2 and 5 tie at 10,
  // rows 1 and 3 at 5, and both pairs keep their input order despite the different scales.
  const auto sorted = pw::sort_by_amount_desc(rows, [](const Row& r) { return r.amount; });
  std::vector<int> ids;
  for (const auto& r : sorted) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 3, 4}));
}

}  // namespace
}  // namespace vek::core
