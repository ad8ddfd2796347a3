// Figures from providers and filings near the ends of the decimal range: every entry point
// that reads them leaves the affected cell or point out instead of stopping the program.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/fundamentals/comps.h"
#include "core/fundamentals/growth.h"
#include "core/fundamentals/multiples.h"
#include "core/money.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::March;
using std::chrono::sys_days;

// These have static storage, so the lambdas in the case table can use them without capturing
// anything.
const Decimal kMax = Decimal::max_value();
const Decimal kMin = Decimal::min_value();
const Decimal kHuge = dec("1000000000000000000000000000");  // 1e27: a fraction no percent text can hold

// Steps of 91 days stay within a few days of calendar quarter ends: 2023-03-31, 06-30, 09-29,
// 12-29, and 2024-03-29 for i = 4, which serves as the same quarter a year later.
Date quarter_end(int i) { return sys_days(2023y / March / 31d) + days(91 * i); }

// An ordinary quarter with small round figures, so that an overflow in a case can only come from
// the field that case replaces. Four of them have a net income of 40.
FundamentalPeriod quarter(int i) {
  FundamentalPeriod p;
  p.freq = PeriodFreq::Quarterly;
  p.period_end = quarter_end(i);
  p.revenue = dec("100");
  p.net_income = dec("10");
  p.shares_diluted = dec("10");
  return p;
}

// The member pointer names the one field to overwrite in all four quarters; the rest keep the
// values from quarter().
std::vector<FundamentalPeriod> four_quarters(std::optional<Decimal> FundamentalPeriod::*field,
                                             const Decimal& v) {
  std::vector<FundamentalPeriod> qs;
  for (int i = 0; i < 4; ++i) {
    qs.push_back(quarter(i));
    qs.back().*field = v;
  }
  return qs;
}

PriceBar bar_on(Date d, const Decimal& close) {
  PriceBar b;
  b.ts = Instant(sys_days(d) + hours(21));
  b.close = close;
  return b;
}

// Each case feeds one figure at the edge of the range to one entry point. Returning at all is half
// of the check, since an unchecked operation would stop the test program before the expectation is
// reached.
TEST(DownloadedExtremes, EveryEntryPointLeavesTheFigureOut) {
  struct Case {
    const char* name;
    // Returns true when the figure was left out, and in some cases also that its neighbours
    // survived.
    std::function<bool()> left_out;
  };
  const Case cases[] = {
      {"percent text of a huge fraction", [] { return !comps::cell_percent_text(kHuge); }},
      {"comparison table with a huge 52-week change",
       [] {
         CompanyOverview o;
         o.symbol = "X";
         o.week52_change = kHuge;
         const std::vector<PeerCompany> peers = {{"X", o}};
         const CompTable t = comps::build_table("X", peers, {}, {}, CompTemplate::Growth);
         const CompCell& cell = t.rows[0].cells[2];
         // The peer is the only row, so with its change left out the column has no maximum either.
         return !cell.value && !cell.derivation && !t.max[2];
       }},
      {"comparison table with a huge revenue growth",
       [] {
         const std::vector<PeerCompany> peers = {{"X", CompanyOverview{}}};
         const CompTable t = comps::build_table("X", peers, {{"X", kHuge}}, {}, CompTemplate::Growth);
         return !t.rows[0].cells[1].value;
       }},
      {"EBITDA derived from operating income and D&A",
       [] {
         // Each input fits by itself; only their sum, twice the maximum, doesn't.
         FundamentalPeriod p;
         p.operating_income = kMax;
         p.dep_amort = kMax;
         return !growth::ebitda_or_derived(p);
       }},
      {"trailing-twelve-month sums",
       [] {
         const growth::Series s = {
             {quarter_end(0), kMax}, {quarter_end(1), kMax}, {quarter_end(2), kMax}, {quarter_end(3), kMax}};
         // No point is produced at all, in contrast to the year-over-year case, where the point
         // stays and only its change is empty.
         return growth::ttm_sums(s).empty();
       }},
      {"trailing-twelve-month EPS",
       [] { return growth::ttm_eps_series(four_quarters(&FundamentalPeriod::net_income, kMax)).empty(); }},
      {"trailing-twelve-month margin",
       [] {
         return growth::ttm_ratio_series(four_quarters(&FundamentalPeriod::revenue, kMax),
                                         [](const FundamentalPeriod& p) { return p.net_income; })
             .empty();
       }},
      {"year-over-year change at the minimum",
       [] {
         // The difference kMin - 1 is one step below the range, so the change can't be formed
         // although both values are valid.
         const growth::Series s = {{quarter_end(0), dec("1")}, {quarter_end(4), kMin}};
         const auto yoy = growth::yoy_series(s, false);
         return yoy.size() == 2 && !yoy[1].change;
       }},
      {"four-quarter sum of the trailing fundamentals",
       [] {
         const auto t =
             multiples::trailing_at(four_quarters(&FundamentalPeriod::revenue, kMax), quarter_end(3));
         // The overflow is confined to its own field: revenue is empty while net income still sums
         // to 4 × 10 = 40.
         return t && !t->revenue && t->net_income == dec("40");
       }},
      {"multiple series market cap",
       [] {
         const std::vector<PriceBar> bars = {bar_on(quarter_end(3), kMax)};
         const std::vector<Date> samples = {quarter_end(3)};
         // Two shares are enough to push a price at the maximum out of range, and both multiples
         // below depend on that product.
         const auto qs = four_quarters(&FundamentalPeriod::shares_diluted, dec("2"));
         const auto pe = multiples::multiple_series(MultipleKind::PeLtm, bars, qs, samples);
         const auto ps = multiples::multiple_series(MultipleKind::PriceSales, bars, qs, samples);
         // The result keeps one slot for each sample date, so a missing figure is an empty slot
         // and not a shorter list.
         return pe.size() == 1 && !pe[0] && ps.size() == 1 && !ps[0];
       }},
      {"multiple series enterprise value",
       [] {
         const std::vector<PriceBar> bars = {bar_on(quarter_end(3), dec("1"))};
         const std::vector<Date> samples = {quarter_end(3)};
         // Debt at the maximum spoils the enterprise value but not the market cap of 1 × 10
         // shares, so the price-earnings multiple must still come out.
         auto qs = four_quarters(&FundamentalPeriod::total_debt, kMax);
         const auto tev = multiples::multiple_series(MultipleKind::TevRevenue, bars, qs, samples);
         const auto pe = multiples::multiple_series(MultipleKind::PeLtm, bars, qs, samples);
         return tev.size() == 1 && !tev[0] && pe.size() == 1 && pe[0] == dec("0.25");  // 10 / 40
       }},
      {"enterprise value bridge, market cap",
       [] { return !multiples::enterprise_value(kMax, quarter_end(0), quarter(0)); }},
      {"enterprise value bridge, debt",
       [] {
         FundamentalPeriod p = quarter(0);
         // Debt already sits at the end of the range, so adding any market cap of 1 or more goes
         // past it.
         p.total_debt = kMax;
         return !multiples::enterprise_value(dec("1"), quarter_end(0), p);
       }},
  };
  // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
  for (const Case& c : cases) EXPECT_TRUE(c.left_out()) << c.name;
}

}  // namespace
}  // namespace vek::core
