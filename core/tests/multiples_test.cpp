#include <gtest/gtest.h>

#include <chrono>

#include "core/fundamentals/multiples.h"
#include "fundamentals_values.h"

namespace {

using vek::core::fundamentals_testing::d;
using vek::core::fundamentals_testing::opt;
using namespace std::chrono_literals;
using vek::core::Date;
using vek::core::dec;
using vek::core::Decimal;
using vek::core::FundamentalPeriod;
using vek::core::MultipleKind;
using vek::core::PeriodFreq;
using vek::core::PriceBar;
using vek::core::TevBridge;
using vek::core::TrailingFundamentals;
namespace multiples = vek::core::multiples;

// Bars are stamped late in the UTC day; their date is still that day.
PriceBar bar(std::string_view date, const char* close, const char* adjclose = nullptr) {
  PriceBar b;
  b.ts = std::chrono::sys_days(d(date)) + 21h;
  b.close = dec(close);
  b.adjclose = opt(adjclose);
  return b;
}

struct MultipleInputs {
  PeriodFreq freq;
  const char* end;
  const char* revenue;
  const char* net_income;
  const char* operating_income;
  const char* dep_amort;
  const char* ebitda;
  const char* shares;
  const char* equity;
  const char* debt;
  const char* cash;
};

std::vector<FundamentalPeriod> multiple_periods() {
  const MultipleInputs lines[] = {
      {PeriodFreq::Annual, "2022-12-31", "400", "40", "60", "20", nullptr, "100", "200", "50", "30"},
      {PeriodFreq::Quarterly, "2023-03-31", "110", "10", "15", "5", nullptr, "100", "210", nullptr, nullptr},
      {PeriodFreq::Quarterly, "2023-06-30", "120", "12", nullptr, nullptr, "22", nullptr, "220", nullptr,
       nullptr},
      {PeriodFreq::Quarterly, "2023-09-30", "130", "-50", "16", "4", nullptr, "110", "230", "60", "10"},
      {PeriodFreq::Quarterly, "2023-12-31", "140", "15", "20", "6", nullptr, "120", "240", nullptr, nullptr},
  };
  std::vector<FundamentalPeriod> out;
  for (const MultipleInputs& l : lines) {
    FundamentalPeriod p;
    p.symbol = "M";
    p.freq = l.freq;
    p.period_end = d(l.end);
    p.revenue = opt(l.revenue);
    p.net_income = opt(l.net_income);
    p.operating_income = opt(l.operating_income);
    p.dep_amort = opt(l.dep_amort);
    p.ebitda = opt(l.ebitda);
    p.shares_diluted = opt(l.shares);
    p.total_equity = opt(l.equity);
    p.total_debt = opt(l.debt);
    p.cash_and_equivalents = opt(l.cash);
    out.push_back(p);
  }
  return out;
}

const std::vector<PriceBar> kBars = {bar("2022-10-03", "8"), bar("2023-02-14", "10", "9"),
                                     bar("2023-07-14", "10"), bar("2024-01-12", "20")};

TEST(MultipleSamples, FirstBarOfEachMonthAndTheLast) {
  const std::vector<PriceBar> bars = {bar("2024-01-03", "1"), bar("2024-01-04", "1"), bar("2024-01-28", "1"),
                                      bar("2024-02-02", "1"), bar("2024-02-27", "1")};
  EXPECT_EQ(multiples::sample_dates(bars, std::nullopt),
            (std::vector<Date>{d("2024-01-03"), d("2024-02-02"), d("2024-02-27")}));
  EXPECT_EQ(multiples::sample_dates(bars, d("2024-01-04")),
            (std::vector<Date>{d("2024-01-04"), d("2024-02-02"), d("2024-02-27")}));
  EXPECT_EQ(multiples::sample_dates(bars, d("2025-01-01")), (std::vector<Date>{d("2024-02-27")}));
  EXPECT_EQ(multiples::sample_dates(std::vector<PriceBar>{bar("2024-05-05", "1")}, std::nullopt),
            (std::vector<Date>{d("2024-05-05")}));
  EXPECT_TRUE(multiples::sample_dates({}, std::nullopt).empty());
  // The same year and month of another year is a new month.
  EXPECT_EQ(multiples::sample_dates(std::vector<PriceBar>{bar("2023-05-05", "1"), bar("2024-05-06", "1")},
                                    std::nullopt),
            (std::vector<Date>{d("2023-05-05"), d("2024-05-06")}));
}

TEST(MultipleSeries, FiveKindsAtEachSample) {
  const std::vector<Date> samples = {d("2022-06-01"), d("2022-11-15"), d("2023-02-15"), d("2023-07-15"),
                                     d("2024-01-15")};
  const auto ps = multiple_periods();
  struct Expect {
    MultipleKind::Kind kind;
    std::vector<std::string> values;
  };
  // 2022-06-01: before the first bar. 2022-11-15: before the first period.
  // 2023-02-15: only the annual period; price 9 (the adjusted close), 100 shares, market
  //   cap 900, EV 900 + 50 - 30 = 920, EBITDA 60 + 20.
  // 2023-07-15: two quarters known, so the annual flows; shares from the next period
  //   that has them (110); price 10; market cap 1100 = EV; equity 220.
  // 2024-01-15: four quarters: revenue 500, EBITDA 20 + 22 + 20 + 26 = 88, net income
  //   -13; 120 shares at 20.
  const std::string ev_ebitda = (dec("2400") / dec("88")).to_string();
  const Expect expected[] = {
      {MultipleKind::PeLtm, {"-", "-", "22.5", "27.5", "-"}},
      {MultipleKind::TevRevenue, {"-", "-", "2.3", "2.75", "4.8"}},
      {MultipleKind::TevEbitda, {"-", "-", "11.5", "13.75", ev_ebitda}},
      {MultipleKind::PriceBook, {"-", "-", "4.5", "5", "10"}},
      {MultipleKind::PriceSales, {"-", "-", "2.25", "2.75", "4.8"}},
  };
  for (const Expect& e : expected) {
    const auto series = multiples::multiple_series(e.kind, kBars, ps, samples);
    std::vector<std::string> got;
    for (const auto& v : series) got.push_back(v ? v->normalize().to_string() : "-");
    EXPECT_EQ(got, e.values) << MultipleKind(e.kind).id();
  }

  // A quarter with neither EBITDA nor D&A: only the EBITDA multiple goes.
  auto gap = ps;
  gap[3].dep_amort.reset();
  const std::vector<Date> last = {d("2024-01-15")};
  EXPECT_FALSE(multiples::multiple_series(MultipleKind::TevEbitda, kBars, gap, last)[0]);
  EXPECT_EQ(multiples::multiple_series(MultipleKind::TevRevenue, kBars, gap, last)[0], dec("4.8"));
}

TEST(MultipleSeries, KindIdsAndLabels) {
  EXPECT_EQ(MultipleKind::from_id("price_book"), MultipleKind(MultipleKind::PriceBook));
  // One name each, the one the key stats and the comparison of companies give the same figure.
  const std::pair<MultipleKind::Kind, const char*> names[] = {{MultipleKind::PeLtm, "P/E"},
                                                              {MultipleKind::TevRevenue, "EV/Revenue"},
                                                              {MultipleKind::TevEbitda, "EV/EBITDA"},
                                                              {MultipleKind::PriceBook, "P/B"},
                                                              {MultipleKind::PriceSales, "P/S"}};
  for (const auto& [kind, name] : names) EXPECT_EQ(MultipleKind(kind).label(), name);
  EXPECT_FALSE(MultipleKind::from_id("pe"));
}

TEST(Multiples, QuartilesBridgeAndTrailingFigures) {
  using Point = std::pair<Date, Decimal>;
  const std::vector<Point> one = {{d("2024-01-01"), dec("7.5")}};
  EXPECT_EQ(multiples::quartiles(one), (vek::core::Quartiles{dec("7.5"), dec("7.5"), dec("7.5")}));
  const std::vector<Point> four = {{d("2024-01-01"), dec("4")},
                                   {d("2024-02-01"), dec("1")},
                                   {d("2024-03-01"), dec("3")},
                                   {d("2024-04-01"), dec("2")}};
  EXPECT_EQ(multiples::quartiles(four), (vek::core::Quartiles{dec("1"), dec("2.5"), dec("3")}));
  EXPECT_FALSE(multiples::quartiles({}));

  const auto ps = multiple_periods();
  EXPECT_EQ(
      multiples::enterprise_value(dec("10"), d("2023-10-02"), ps[3]),
      (TevBridge{dec("10"), dec("110"), dec("1100"), dec("60"), dec("10"), dec("1150"), d("2023-10-02")}));
  const auto plain = multiples::enterprise_value(dec("10"), d("2024-01-02"), ps[4]);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->tev, plain->market_cap);
  EXPECT_FALSE(plain->total_debt || plain->cash);
  EXPECT_FALSE(multiples::enterprise_value(dec("10"), d("2023-07-01"), ps[2]));  // no share count

  EXPECT_FALSE(multiples::trailing_at(ps, d("2022-12-30")));
  EXPECT_EQ(multiples::trailing_at(ps, d("2023-07-15")),
            (TrailingFundamentals{dec("400"), dec("80"), dec("40"), dec("220"), std::nullopt, std::nullopt}));
  EXPECT_EQ(
      multiples::trailing_at(ps, d("2023-12-31")),
      (TrailingFundamentals{dec("500"), dec("88"), dec("-13"), dec("240"), std::nullopt, std::nullopt}));
}

}  // namespace
