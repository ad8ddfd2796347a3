/*
 * Checks the path from reported periods to growth figures: a metric reads its value from a period,
 * the values form a dated series, and the series gives year-over-year changes, a compound rate or
 * the rows of a growth table. Small builders turn text into periods and series, and the texts
 * helpers turn results back into strings, so a mismatch prints dates and numbers. An unknown
 * figure has to stay absent along the whole path, never become zero, and many of the cases test
 * just that.
 */
#include <gtest/gtest.h>

#include "core/fundamentals/growth.h"
#include "fundamentals_values.h"

namespace {

using vek::core::Cadence;
using vek::core::Date;
using vek::core::dec;
using vek::core::FundamentalPeriod;
using vek::core::MetricDef;
using vek::core::PeriodFreq;
using vek::core::ValuationWindow;
using vek::core::fundamentals_testing::d;
using vek::core::fundamentals_testing::opt;
namespace growth = vek::core::growth;

// One period as text, with nullptr for a figure that was not reported. The rows are filled by
// position, so a change in the order of these fields silently moves numbers to other metrics.
struct GrowthInputs {
  const char* end;
  const char* revenue;
  const char* gross_profit;
  const char* operating_income;
  const char* net_income;
  const char* dep_amort;
  const char* shares;
  const char* equity;
};

// Keeps the rows in the order given. The ebitda field is not set, so metrics that need it must
// derive it unless a test fills it in.
std::vector<FundamentalPeriod> periods(PeriodFreq freq, std::initializer_list<GrowthInputs> lines) {
  std::vector<FundamentalPeriod> out;
  for (const GrowthInputs& l : lines) {
    FundamentalPeriod p;
    p.symbol = "X";
    p.freq = freq;
    p.period_end = d(l.end);
    p.revenue = opt(l.revenue);
    p.gross_profit = opt(l.gross_profit);
    p.operating_income = opt(l.operating_income);
    p.net_income = opt(l.net_income);
    p.dep_amort = opt(l.dep_amort);
    p.shares_diluted = opt(l.shares);
    p.total_equity = opt(l.equity);
    out.push_back(p);
  }
  return out;
}

// Keeps the points as listed and does not sort; the tests write them oldest first.
growth::Series series(std::initializer_list<std::pair<const char*, const char*>> points) {
  growth::Series s;
  for (const auto& [date, value] : points) s.push_back({d(date), dec(value)});
  return s;
}

// Decimals are compared by their text, so the number of decimal places counts as well as the
// value.
std::vector<std::string> texts(const growth::Series& s) {
  std::vector<std::string> out;
  for (const auto& p : s) out.push_back(vek::core::format_date(p.date) + "=" + p.value.to_string());
  return out;
}

// Drops the dates and writes "-" for an absent change, which keeps each result at the position of
// its input point.
std::vector<std::string> texts(const std::vector<growth::YoyPoint>& s) {
  std::vector<std::string> out;
  for (const auto& p : s) out.push_back(p.change ? p.change->to_string() : "-");
  return out;
}

TEST(MetricCatalogue, KeysRatiosAndDerivedEbitda) {
  EXPECT_EQ(MetricDef::all().size(), 16u);
  // Keys are case-sensitive: the label "EBITDA" is not a key.
  EXPECT_FALSE(MetricDef::by_key("EBITDA"));
  const MetricDef ebitda = *MetricDef::by_key("ebitda");
  EXPECT_EQ(ebitda.label, "EBITDA");
  const MetricDef margin = *MetricDef::by_key("gross_margin");
  EXPECT_EQ(margin.unit, vek::core::MetricUnit::Ratio);

  // The element is copied out of the temporary list, so the checks below can change this one
  // period step by step; each check builds on the changes before it.
  auto p =
      periods(PeriodFreq::Annual, {{"2023-12-31", "200", "50", "30", nullptr, "10", nullptr, nullptr}})[0];
  EXPECT_EQ(ebitda.value(p), dec("40"));  // operating income + D&A
  EXPECT_EQ(margin.value(p), dec("0.25"));
  // The derived figure feeds the ratio: (30 + 10) / 200 = 0.2.
  EXPECT_EQ(MetricDef::by_key("ebitda_margin")->value(p), dec("0.2"));
  p.ebitda = dec("45");
  EXPECT_EQ(ebitda.value(p), dec("45"));  // reported wins
  // Gross profit is still 50, so the margin is 50 / -100 = -0.5.
  p.revenue = dec("-100");
  EXPECT_EQ(margin.value(p), dec("-0.5"));  // a negative revenue still divides
  // A zero revenue and a missing one both give no margin, rather than a division by zero or a
  // margin of 0.
  p.revenue = dec("0");
  EXPECT_FALSE(margin.value(p));
  p.revenue.reset();
  EXPECT_FALSE(margin.value(p));
}

TEST(GrowthSeries, YearOverYear) {
  // Each point is compared with the one before: 110 / 100 - 1 = 0.1 and 99 / 110 - 1 = -0.1. A
  // fall to zero is a real change of -1, but zero cannot be the base of the next one.
  const auto annual = series({{"2020-12-31", "100"},
                              {"2021-12-31", "110"},
                              {"2022-12-31", "99"},
                              {"2023-12-31", "0"},
                              {"2024-12-31", "50"}});
  EXPECT_EQ(texts(growth::yoy_series(annual, false)),
            (std::vector<std::string>{"-", "0.1", "-0.1", "-1", "-"}));  // after a zero: absent

  // With the flag set, a quarter is compared with the same quarter a year earlier: 15 against 10
  // gives 0.5 and -5 against 20 gives -1.25. The first four have no such partner.
  const auto quarterly = series({{"2023-03-31", "10"},
                                 {"2023-06-30", "20"},
                                 {"2023-09-30", "30"},
                                 {"2023-12-31", "40"},
                                 {"2024-03-31", "15"},
                                 {"2024-06-30", "-5"}});
  EXPECT_EQ(texts(growth::yoy_series(quarterly, true)),
            (std::vector<std::string>{"-", "-", "-", "-", "0.5", "-1.25"}));
}

// A window needs a positive start, a long enough span and data that reaches back close enough to
// the target. Without a target the first point is the start.
TEST(GrowthSeries, CagrWindowCoverage) {
  struct Case {
    growth::Series s;
    std::optional<Date> target;
    bool has_window;
  };
  // The first two rows differ by one day and pin the limit: from 2020-01-01 to 2020-04-10 is 100
  // days, as 2020 is a leap year.
  const Case cases[] = {
      {series({{"2020-04-11", "100"}, {"2023-12-31", "150"}}), d("2020-01-01"), false},  // 101 days late
      {series({{"2020-04-10", "100"}, {"2023-12-31", "150"}}), d("2020-01-01"),
       true},  // 100 days still passes
      {series({{"2019-12-31", "100"}, {"2020-10-20", "150"}}), d("2019-12-31"), false},  // 294 days span
      {series({{"2019-12-31", "0"}, {"2022-12-31", "150"}}), std::nullopt, false},       // start not positive
      {series({{"2019-12-31", "-5"}, {"2022-12-31", "150"}}), std::nullopt, false},
      {series({{"2019-12-31", "100"}}), std::nullopt, false},
      {series({{"2015-12-31", "100"}, {"2016-12-31", "100"}}), d("2020-01-01"),
       false},  // all before the target
  };
  for (const Case& c : cases) EXPECT_EQ(growth::cagr_window(c.s, c.target).has_value(), c.has_window);

  // The start is the first point on or after the target.
  const auto s =
      series({{"2018-12-31", "50"}, {"2019-12-31", "100"}, {"2021-12-31", "120"}, {"2022-12-31", "133"}});
  // The start lies 184 days after the target and still passes, because this series already begins
  // before the target. In the 100-day cases above, the late point is the first one there is.
  EXPECT_EQ(growth::cagr_window(s, d("2019-06-30")), (std::pair{d("2019-12-31"), d("2022-12-31")}));
}

// The rate uses elapsed days over 365.25, not the number of points. In the last case 1461 days are
// 4 years, and the fourth root of 2 gives 0.1892.
TEST(GrowthSeries, CagrRates) {
  // 1096 days, 3.0007 years: 0.099976 rounds to 0.1000.
  EXPECT_EQ(growth::cagr(series({{"2021-12-31", "100"}, {"2024-12-31", "133.1"}}), std::nullopt)->to_string(),
            "0.1000");
  // An end of zero is a total loss and has a rate; a negative end or a zero start has none, since
  // the ratio gives no usable root.
  EXPECT_EQ(growth::cagr(series({{"2021-12-31", "100"}, {"2024-12-31", "0"}}), std::nullopt), dec("-1"));
  EXPECT_FALSE(growth::cagr(series({{"2021-12-31", "100"}, {"2024-12-31", "-10"}}), std::nullopt));
  EXPECT_FALSE(growth::cagr(series({{"2021-12-31", "0"}, {"2024-12-31", "10"}}), std::nullopt));
  // Absent years are simply not in the series: the span between the points counts.
  EXPECT_EQ(
      growth::cagr(series({{"2019-12-31", "100"}, {"2023-12-31", "200"}}), d("2019-12-31"))->to_string(),
      "0.1892");
}

TEST(GrowthRows, CadencesWindowsAndKeys) {
  // The third quarter has no net income, and the fifth has twice the shares. Gross profit is 40%
  // of revenue in each quarter.
  const auto quarters =
      periods(PeriodFreq::Quarterly, {
                                         {"2023-03-31", "100", "40", "10", "5", "2", "10", "500"},
                                         {"2023-06-30", "110", "44", "11", "6", "2", "10", "510"},
                                         {"2023-09-30", "120", "48", "12", nullptr, "2", "10", "520"},
                                         {"2023-12-31", "130", "52", "13", "8", "2", "10", "530"},
                                         {"2024-03-31", "140", "56", "14", "9", "2", "20", "540"},
                                     });
  const std::vector<std::string> keys = {"revenue",      "EBITDA",       "eps_diluted",
                                         "total_equity", "gross_margin", "ebitda"};
  const auto rows = growth::metric_growth_rows(quarters, ValuationWindow::Max, Cadence::Ttm, keys);
  // Rows keep the order of the requested keys, and an unknown key is left out without a gap, so
  // "total_equity" is row 2 and not row 3.
  ASSERT_EQ(rows.size(), 5u);  // the upper-case key has no row
  EXPECT_EQ(rows[0].label, "Revenue");
  // Four quarters make one point, dated at the last of them: 100 + 110 + 120 + 130 = 460, then 110
  // + 120 + 130 + 140 = 500. The first three quarters give no point.
  EXPECT_EQ(texts(rows[0].series), (std::vector<std::string>{"2023-12-31=460", "2024-03-31=500"}));
  EXPECT_TRUE(rows[1].series.empty());  // every run of four includes the quarter without net income
  // A value at a date is not summed: every quarter's own figure.
  EXPECT_EQ(texts(rows[2].series),
            (std::vector<std::string>{"2023-03-31=500", "2023-06-30=510", "2023-09-30=520", "2023-12-31=530",
                                      "2024-03-31=540"}));
  // A ratio is not summed over the four quarters, which would give 1.6. Taken over the sums it is
  // 184 / 460 = 0.4.
  EXPECT_EQ(texts(rows[3].series), (std::vector<std::string>{"2023-12-31=0.4", "2024-03-31=0.4"}));
  // Operating income plus D&A per quarter is 12, 13, 14, 15 and 16, so the runs add up to 54 and
  // 58.
  EXPECT_EQ(texts(rows[4].series), (std::vector<std::string>{"2023-12-31=54", "2024-03-31=58"}));

  const auto quarterly = growth::metric_growth_rows(quarters, ValuationWindow::Y1, Cadence::Quarterly,
                                                    std::vector<std::string>{"net_income"});
  // Cutoff 2023-03-31 keeps that quarter; the quarter without net income is skipped.
  EXPECT_EQ(texts(quarterly[0].series),
            (std::vector<std::string>{"2023-03-31=5", "2023-06-30=6", "2023-12-31=8", "2024-03-31=9"}));

  const auto annual = periods(PeriodFreq::Annual,
                              {{"2021-06-30", "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {"2022-06-30", "2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {"2023-06-30", "3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}});
  auto mixed = annual;
  mixed.insert(mixed.end(), quarters.begin(), quarters.end());
  // The window counts back from the newest annual period, 2023-06-30. Counted from the newest
  // quarter, 2024-03-31, the cutoff would be 2023-03-31 and the 2022 year would be lost.
  const auto yearly = growth::metric_growth_rows(mixed, ValuationWindow::Y1, Cadence::Annual,
                                                 std::vector<std::string>{"revenue"});
  EXPECT_EQ(texts(yearly[0].series), (std::vector<std::string>{"2022-06-30=2", "2023-06-30=3"}));
}

// The sum of four quarters' net income is divided by the shares of the last of them: 20 / 8 = 2.5,
// not 20 / 10. The next run ends in a quarter with zero shares and gives no point.
TEST(GrowthRows, TrailingEpsNeedsSharesOfTheFourthQuarter) {
  const auto quarters = periods(PeriodFreq::Quarterly,
                                {
                                    {"2023-03-31", nullptr, nullptr, nullptr, "5", nullptr, "10", nullptr},
                                    {"2023-06-30", nullptr, nullptr, nullptr, "5", nullptr, "10", nullptr},
                                    {"2023-09-30", nullptr, nullptr, nullptr, "5", nullptr, "10", nullptr},
                                    {"2023-12-31", nullptr, nullptr, nullptr, "5", nullptr, "8", nullptr},
                                    {"2024-03-31", nullptr, nullptr, nullptr, "5", nullptr, "0", nullptr},
                                });
  EXPECT_EQ(texts(growth::ttm_eps_series(quarters)), (std::vector<std::string>{"2023-12-31=2.5"}));
  // Three quarters are not a full year, so no partial sum appears.
  EXPECT_TRUE(
      growth::ttm_sums(series({{"2023-03-31", "1"}, {"2023-06-30", "2"}, {"2023-09-30", "3"}})).empty());
}

}  // namespace
