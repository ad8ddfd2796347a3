#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/json.h"
#include "core/perf_metrics.h"
#include "core/returns.h"
#include "test_data_dir.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::hours;

// Reference values made by tests/tools/make_returns_reference.py: XIRR from a
// spreadsheet (converted to 365.25-day years), risk figures from Python's statistics.
const json::Value& reference() {
  static const json::Value data = [] {
    std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/returns_reference.json");
    std::stringstream buf;
    buf << in.rdbuf();
    auto parsed = json::parse(buf.str());
    if (!parsed) ADD_FAILURE() << parsed.error().message;
    return parsed ? *parsed : json::Value{};
  }();
  return data;
}

double number(const json::Value& v) { return std::stod(v.text); }

LocalDateTime at(Date d) { return *start_of_day(d); }
LocalDateTime at_text(std::string_view ymd) { return *start_of_day(*parse_date(ymd)); }

DatedFlow flow(LocalDateTime t, const char* amount) { return {t, Money{dec(amount), Currency::USD}}; }

TEST(Xirr, AgreesWithSpreadsheet) {
  int checked = 0;
  for (const json::Value& c : reference().find("xirr")->items) {
    const std::string name = c.find("name")->text;
    std::vector<DatedFlow> flows;
    for (const json::Value& f : c.find("flows")->items)
      flows.push_back({at_text(f.items[0].text), Money{dec(f.items[1].text), Currency::USD}});
    auto rate = returns::xirr(flows);
    if (!c.find("error")->is_null()) {
      ASSERT_FALSE(rate.ok()) << name;
      EXPECT_EQ(rate.error(), CoreError::invalid_input(c.find("error")->text)) << name;
      continue;
    }
    ASSERT_TRUE(rate.ok()) << name << ": " << rate.error().fmt();
    // Where the flows have several roots, the one nearest to 0 % is the answer.
    const auto& roots = c.find("roots")->items;
    ASSERT_FALSE(roots.empty()) << name;
    double want = number(roots[0]);
    for (const json::Value& r : roots)
      if (std::abs(number(r)) < std::abs(want)) want = number(r);
    EXPECT_NEAR(rate->to_double(), want, 1e-9 * std::max(1.0, std::abs(want))) << name;
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

TEST(Xirr, TwoRootsKeepTheOneNearZero) {
  const std::vector<DatedFlow> flows = {flow(at(2020y / 1 / 1), "2000"), flow(at(2020y / 12 / 31), "-3600"),
                                        flow(at(2021y / 12 / 31), "1300")};
  auto rate = returns::xirr(flows);
  ASSERT_TRUE(rate.ok());
  EXPECT_NEAR(rate->to_double(), 0.3002336, 1e-6);
}

// Roots on both sides of 0 %: the solver keeps the bracket whose midpoint is nearest to
// 0 %, and lands on the same double whichever way it searches the grid.
TEST(Xirr, TheBracketNearestZeroWinsOnEitherSide) {
  const struct {
    const char* last;
    const char* rate;
  } cases[] = {{"-997.5", "0.04858489237373312"}, {"-999.9", "0.008714024225106946"}};
  for (const auto& c : cases) {
    const std::vector<DatedFlow> flows = {flow(at(2020y / 1 / 1), "-1000"), flow(at(2021y / 1 / 1), "2000"),
                                          flow(at(2022y / 1 / 1), c.last)};
    auto rate = returns::xirr(flows);
    ASSERT_TRUE(rate.ok()) << c.last;
    EXPECT_EQ(rate->to_string(), c.rate) << c.last;
  }
}

TEST(Xirr, PartialDaysAreDropped) {
  const LocalDateTime t0 = at(2023y / 1 / 1);
  const std::vector<DatedFlow> whole = {flow(t0, "-100"), flow(at(2024y / 1 / 1), "110")};
  const std::vector<DatedFlow> later = {flow(t0 + hours(5), "-100"),
                                        flow(at(2024y / 1 / 1) + hours(7), "110")};
  EXPECT_EQ(*returns::xirr(whole), *returns::xirr(later));
  // The result is the shortest decimal text of the double.
  EXPECT_LE(returns::xirr(whole)->to_string().size(), 20u);
}

TEST(WindowMoneyWeighted, Rules) {
  const LocalDateTime start = at(2023y / 1 / 1), end = at(2024y / 1 / 1);  // 365 days
  auto mwr = [&](const char* v0, const char* v1, std::vector<DatedFlow> flows = {}) {
    return window_money_weighted_return(start, Money{dec(v0), Currency::USD}, end,
                                        Money{dec(v1), Currency::USD}, flows);
  };
  EXPECT_EQ(mwr("0.99", "2"), std::nullopt);
  EXPECT_EQ(mwr("-0.99", "2"), std::nullopt);
  ASSERT_TRUE(mwr("1", "1.1"));
  EXPECT_NEAR(mwr("100", "110")->to_double(), std::pow(1.1, 365.25 / 365) - 1, 1e-12);
  EXPECT_NEAR(mwr("100", "100")->to_double(), 0.0, 1e-12);
  EXPECT_EQ(mwr("100", "0"), std::nullopt);     // no inflow: the solver refuses
  EXPECT_EQ(mwr("100", "1300"), std::nullopt);  // about 1200 % a year
  EXPECT_NEAR(mwr("100", "1000")->to_double(), std::pow(10.0, 365.25 / 365) - 1, 1e-9);

  // A contribution half-way is money paid in by the investor.
  const std::vector<DatedFlow> mid = {flow(at(2023y / 7 / 2), "100")};
  const double r = mwr("100", "220", mid)->to_double();
  EXPECT_GT(r, 0.05);
  EXPECT_LT(r, 0.15);
}

TEST(PeriodReturns, WindowsAndGaps) {
  using returns::PricePoint;
  const std::vector<PricePoint> series = {
      {2020y / 3 / 1, dec("50")},  {2021y / 2 / 26, dec("80")},   {2023y / 2 / 27, dec("0")},
      {2023y / 2 / 28, dec("90")}, {2023y / 12 / 29, dec("100")}, {2024y / 2 / 29, dec("120")},
      {2024y / 3 / 5, dec("999")},
  };
  const auto r = returns::period_returns(series, 2024y / 2 / 29);
  EXPECT_EQ(r.ytd, dec("20"));                             // from 31 Dec 2023 (the 29 Dec price)
  EXPECT_NEAR(r.one_year->to_double(), 33.3333333, 1e-6);  // from 28 Feb 2023
  EXPECT_EQ(r.three_year, dec("50"));                      // 29 Feb 2021 → 28 Feb 2021: price 80
  EXPECT_EQ(r.five_year, std::nullopt);                    // the series starts later

  // A zero start price leaves only that figure out; a zero current price gives -100.
  const auto zero_start = returns::period_returns(series, 2024y / 2 / 27);
  EXPECT_EQ(zero_start.one_year, std::nullopt);
  EXPECT_EQ(zero_start.three_year, dec("25"));  // 27 Feb 2021: the 26 Feb price 80
  const std::vector<PricePoint> crash = {{2023y / 1 / 2, dec("10")}, {2024y / 1 / 2, dec("0")}};
  EXPECT_EQ(returns::period_returns(crash, 2024y / 1 / 5).one_year, dec("-100"));

  EXPECT_EQ(returns::period_returns({}, 2024y / 1 / 1), PeriodReturns{});
  EXPECT_EQ(returns::period_returns(series, 2019y / 1 / 1), PeriodReturns{});
  // Overflow of the quotient leaves the figure out.
  const std::vector<PricePoint> tiny = {{2023y / 1 / 1, dec("0.0000000000000000000000000001")},
                                        {2024y / 1 / 2, dec("79228162514264337593543950335")}};
  EXPECT_EQ(returns::period_returns(tiny, 2024y / 1 / 2).one_year, std::nullopt);
}

TEST(PerfMetrics, AgreeWithPythonStatistics) {
  for (const json::Value& c : reference().find("risk")->items) {
    std::vector<double> values;
    for (const json::Value& v : c.find("values")->items) values.push_back(number(v));
    const json::Value* vol = c.find("volatility");
    auto got = perf_metrics::annualized_volatility(values);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(*got, number(*vol), 1e-12);
    const auto returns = perf_metrics::simple_returns(values);
    for (const auto& [conf, want] : c.find("var")->members)
      EXPECT_EQ(perf_metrics::historical_var(returns, std::stod(conf)), number(want)) << conf;
    if (c.find("var")->members.empty()) {
      EXPECT_EQ(perf_metrics::historical_var(returns, 0.95), std::nullopt);
    }
  }
}

TEST(PerfMetrics, EdgeCases) {
  EXPECT_EQ(perf_metrics::simple_returns(std::vector{0.0, 5.0, 10.0}), std::vector{1.0});
  EXPECT_EQ(perf_metrics::annualized_volatility(std::vector{3.0, 3.0, 3.0, 3.0}), 0.0);
  EXPECT_EQ(perf_metrics::annualized_volatility(std::vector{3.0, 4.0}), std::nullopt);

  std::vector<double> r20;
  for (int i = 0; i < 20; ++i) r20.push_back(0.001 * (i - 5));
  EXPECT_EQ(perf_metrics::historical_var(std::vector<double>(r20.begin(), r20.begin() + 9), 0.95),
            std::nullopt);
  EXPECT_EQ(perf_metrics::historical_var(r20, 0.95), r20[0]);          // floor(0.05 × 19) = 0
  EXPECT_EQ(perf_metrics::historical_var(r20, 0.3), r20[9]);           // as 0.5: floor(9.5)
  EXPECT_EQ(perf_metrics::historical_var(r20, 0.9999), r20[0]);        // as 0.999
  EXPECT_EQ(perf_metrics::historical_var(r20, std::nan("")), r20[9]);  // as 0.5

  // NaNs among the returns, of either sign bit, are left out and never reported.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> with_nan = r20;
  with_nan[3] = nan;
  with_nan[17] = nan;
  EXPECT_EQ(perf_metrics::historical_var(with_nan, 0.95), r20[0]);
  EXPECT_EQ(perf_metrics::historical_var(with_nan, 0.75), r20[5]);  // floor(0.25 × 17) = 4 of the 18 left
  std::vector<double> negative_nan = r20;
  negative_nan[0] = -nan;
  negative_nan[10] = std::copysign(nan, -1.0);
  EXPECT_EQ(perf_metrics::historical_var(negative_nan, 0.95), r20[1]);  // floor(0.05 × 17) = 0 of the 18 left
  // Too few returns once the NaNs are left out.
  std::vector<double> eleven(r20.begin(), r20.begin() + 11);
  eleven[2] = -nan;
  eleven[5] = nan;
  EXPECT_EQ(perf_metrics::historical_var(eleven, 0.95), std::nullopt);
}

}  // namespace
}  // namespace vek::core
