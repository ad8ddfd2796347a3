// The valuation module's record for a company with twenty years of daily bars, 160
// fundamentals periods and twelve related companies with their own periods, as the module's
// effect builds it on the window's thread after every change of its inputs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/security/valuation/view_model.h"

namespace {
namespace valuation_view_bench {

namespace valuation = vek::app::security::valuation;
namespace core = vek::core;
using namespace std::chrono;

// Times the building of one valuation view for the subject ACME, from daily bars, reported periods
// and twelve peers that have periods of their own. The bed is filled once in its constructor, and
// the inputs point into it, so it has to outlive them. Figures grow linearly with an index, which
// makes the data the same on every run.
core::FundamentalPeriod period(const std::string& symbol, core::PeriodFreq freq, core::Date end, int i) {
  core::FundamentalPeriod p;
  p.symbol = symbol;
  p.freq = freq;
  p.period_end = end;
  p.revenue = core::Decimal(int64_t{1000 + 7 * i});
  p.net_income = core::Decimal(int64_t{100 + i});
  p.ebitda = core::Decimal(int64_t{250 + 2 * i});
  p.total_equity = core::Decimal(int64_t{800 + 3 * i});
  p.shares_diluted = core::Decimal(int64_t{50});
  p.total_debt = core::Decimal(int64_t{300});
  p.cash_and_equivalents = core::Decimal(int64_t{120});
  p.accession = "0000320193-24-" + std::to_string(100000 + i);
  return p;
}

// 120 quarters and 40 years ending at the bars' last year.
std::vector<core::FundamentalPeriod> periods(const std::string& symbol) {
  // The years come first and the quarters after them, each group in rising date order, so the list
  // as a whole is not sorted by date.
  std::vector<core::FundamentalPeriod> out;
  for (int i = 0; i < 40; ++i)
    out.push_back(period(symbol, core::PeriodFreq::Annual, year(1985 + i) / December / day(31), i));
  for (int i = 0; i < 120; ++i) {
    // Index 0 ends on 31 March 1995 and index 119, 357 months later, on 31 December 2024, the same
    // day as the last annual period. Using last picks the right month end, such as 30 June.
    const year_month ym = year(1995) / March + months(3 * i);
    out.push_back(period(symbol, core::PeriodFreq::Quarterly, ym / last, i));
  }
  return out;
}

struct Bed {
  valuation::PeriodsBySymbol periods;
  valuation::OverviewsBySymbol overviews;
  std::vector<core::PriceBar> bars;
  Bed() {
    const sys_days first = sys_days(year(2005) / January / day(3));
    // Counts calendar days and skips weekends, which leaves 5,215 bars, the last on Friday 27
    // December 2024.
    for (int d = 0; d < 20 * 365; ++d) {
      const sys_days day_of = first + days(d);
      const weekday w{day_of};
      if (w == Saturday || w == Sunday) continue;
      core::PriceBar b;
      b.security_id = core::SecurityId("ACME");
      b.ts = core::Instant(day_of + hours(21));
      // The close rises by 1 every four calendar days from 20 to 119, then drops back: day 399
      // gives 119 and day 400 gives 20.
      b.close = core::Decimal(int64_t{20 + (d % 400) / 4});
      bars.push_back(b);
    }
    // The qualifier is needed because the member named periods hides the function inside this
    // struct.
    periods["ACME"] = valuation_view_bench::periods("ACME");
    core::CompanyOverview subject;
    subject.symbol = "ACME";
    for (int r = 0; r < 12; ++r) {
      const std::string symbol = "PEER" + std::to_string(r);
      subject.related.push_back({symbol, symbol, std::nullopt, core::Currency::USD, std::nullopt});
      core::CompanyOverview o;
      o.symbol = symbol;
      o.pe_ratio = core::Decimal(int64_t{10 + r});
      o.ev_to_ebitda = core::Decimal(int64_t{8 + r});
      o.price_to_sales = core::Decimal(int64_t{2 + r});
      o.market_cap = core::Decimal(int64_t{5000 + 100 * r});
      // Reads the last bar, so the bars must be filled before the peers.
      o.fetched_at = bars.back().ts;
      overviews[symbol] = o;
      periods[symbol] = valuation_view_bench::periods(symbol);
    }
    // Stored after the loop because the map keeps a copy, which would miss peers added later.
    overviews["ACME"] = subject;
  }
};

void BM_ValuationBuildView(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count.
  static const Bed bed;
  valuation::ValuationInputs in;
  in.symbol = "ACME";
  in.periods = &bed.periods;
  in.overviews = &bed.overviews;
  in.bars_symbol = "ACME";
  in.bars = bed.bars;
  in.cik = 320193;
  in.window = core::ValuationWindow::Max;
  in.annual = false;
  for (auto _ : state) benchmark::DoNotOptimize(valuation::build_view(in));
  state.counters["bars"] = static_cast<double>(bed.bars.size());
}
BENCHMARK(BM_ValuationBuildView)->Unit(benchmark::kMillisecond);

}  // namespace valuation_view_bench
}  // namespace
