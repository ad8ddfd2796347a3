// The margins card's and the estimates card's work without a display: 160 quarterly periods
// (and their 40 fiscal years) at trailing-twelve-month cadence over All-time, giving the three
// margin histories, the overlay chart, the three trend rows and the ratio table; and the
// estimates card's texts, forward table and tiles for 8 forward rows.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/research/estimates.h"
#include "app/logic/pages/security/research/margin_row.h"
#include "app/logic/pages/security/research/margins.h"

namespace {

using namespace vek;
namespace research = app::security::research;
using core::Decimal;

// Feeds the two research cards with made-up but varied figures and times their whole build as
// plain function calls. The margins benchmark turns a long period history into series once per
// iteration and passes that one result to both the row and the chart builders, while the ratio
// table is built from the periods themselves. The estimates benchmark fills an overview and its
// analyst estimates before the loop, so just the text, table and tile builders are timed. Results
// go to DoNotOptimize, which keeps the compiler from dropping the calls.
std::vector<core::FundamentalPeriod> periods() {
  std::vector<core::FundamentalPeriod> out;
  const unsigned months[] = {3, 6, 9, 12};
  const unsigned days[] = {31, 30, 30, 31};
  for (int i = 0; i < 160; ++i) {
    core::FundamentalPeriod q;
    q.symbol = "BENCH";
    q.freq = core::PeriodFreq::Quarterly;
    // i / 4 picks the year and i % 4 the quarter end, so i = 0 is 1985-03-31 and i = 159 is
    // 2024-12-31.
    q.period_end =
        std::chrono::year(1985 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    q.revenue = Decimal(1000000 + i * 2500);
    q.gross_profit = Decimal(410000 + (i % 7) * 3000);
    q.operating_income = Decimal(150000 + (i % 11) * 2000);
    // The remainder runs from 0 to 12, so net income falls from 90000 to 0 at 10 and to -18000 at
    // 12, which puts loss quarters into the history.
    q.net_income = Decimal(90000 - (i % 13) * 9000);
    q.total_equity = Decimal(4000000 + i * 10000);
    q.fcf = Decimal(80000 + (i % 5) * 4000);
    q.accession = "0000000000-24-000001";
    out.push_back(q);
    if (i % 4 == 3) {
      // The annual period is a copy of the fourth quarter with another frequency: its figures are
      // that quarter's, not the sum of four. The list ends with 160 + 40 = 200 entries.
      core::FundamentalPeriod a = q;
      a.freq = core::PeriodFreq::Annual;
      out.push_back(a);
    }
  }
  core::fundamentals::sort_periods(out);
  return out;
}

void BM_MarginsCardTtm(benchmark::State& state) {
  const std::vector<core::FundamentalPeriod> all = periods();
  core::CompanyOverview overview;
  overview.return_on_assets = core::dec("0.081");
  for (auto _ : state) {
    const research::MarginSet margins =
        research::margin_series(all, core::ValuationWindow::Max, core::Cadence::Ttm);
    for (size_t i = 0; i < margins.size(); ++i)
      benchmark::DoNotOptimize(
          research::margin_row(margins[i].label, margins[i].points, app::theme::series_color(i)));
    benchmark::DoNotOptimize(research::overlay_chart(margins));
    benchmark::DoNotOptimize(
        research::ratio_table(research::ratio_rows(all, &overview, core::ValuationWindow::Max),
                              core::ValuationWindow::Max, std::nullopt));
  }
}
BENCHMARK(BM_MarginsCardTtm);

void BM_EstimatesCardEightRows(benchmark::State& state) {
  core::CompanyOverview o;
  o.forward_pe = core::dec("25");
  o.earnings = core::EarningsSummary{};
  o.earnings->next_earnings_date = std::chrono::year(2026) / 3 / 5;
  core::AnalystEstimates e;
  e.target_low = core::dec("150");
  e.target_mean = core::dec("212.4");
  e.target_high = core::dec("260");
  e.analyst_count = 31;
  e.recommendation_mean = core::dec("2.4");
  e.recommendation_key = "strong_buy";
  const char* codes[] = {"0q", "+1q", "0y", "+1y", "-1q", "-1y", "+2y", "+5y"};
  // The eight rows differ only in their period code; the figures are the same in each.
  for (const char* code : codes) {
    core::EstimateRow r;
    r.period = code;
    r.eps_avg = core::dec("2.345");
    r.eps_low = core::dec("2.1");
    r.eps_high = core::dec("2.6");
    r.revenue_avg = core::dec("94500000000");
    r.growth = core::dec("0.125");
    e.trend.push_back(r);
  }
  // Copies e with its finished trend, so a row added to e after this line would not reach o, which
  // valuation_tiles reads.
  o.estimates = e;
  const std::optional<Decimal> price = core::dec("187.2");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        research::price_target(e.target_low, e.target_mean, e.target_high, price, o.currency));
    benchmark::DoNotOptimize(research::price_target_caption(price, e.analyst_count, o.currency));
    benchmark::DoNotOptimize(research::recommendation(e));
    benchmark::DoNotOptimize(research::forward_table(e.trend, o.currency));
    benchmark::DoNotOptimize(research::valuation_tiles(o));
  }
}
BENCHMARK(BM_EstimatesCardEightRows);

}  // namespace
