// The security page header's work on the seeded L portfolio: the header snapshot and the
// held-position strip over every position row, as each header rebuild after a portfolio
// snapshot does; the header statistics' texts for a company with 160 fundamental periods;
// and one key statistics rebuild over the same company.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/logic/pages/security/header_stats.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/page_header.h"
#include "app/logic/pages/security/position_strip.h"
#include "app/logic/pages/security/snapshots.h"
#include "bench/support/portfolio.h"
#include "core/money.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;
namespace sec = vek::app::security;

struct HeaderBed {
  std::vector<state::PositionRow> positions;
  std::vector<core::Security> securities;
  state::SecurityResearch research;
  sec::SecurityRef selected;
  std::vector<core::FundamentalPeriod> periods;  // 160, oldest first
};

const HeaderBed& header_bed() {
  static const HeaderBed b = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    HeaderBed out;
    out.securities = p.securities;
    std::map<std::string, int> rows_of;
    for (const core::Holding& h : p.holdings) {
      state::PositionRow r;
      r.security_id = r.symbol = h.security_id.str();
      r.account_name = h.account_id.str();
      r.quantity_text = h.quantity.to_string();
      r.value_text = core::Money{h.cost_basis.amount * core::dec("1.2"), core::Currency::USD}.fmt();
      r.cost_text = core::Money{h.cost_basis.amount, core::Currency::USD}.fmt();
      r.weight_text = "0.4%";
      out.positions.push_back(std::move(r));
      ++rows_of[h.security_id.str()];
    }
    // The security held in the most accounts, as the largest multi-account holding is.
    const auto most = std::max_element(rows_of.begin(), rows_of.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    out.selected = sec::SecurityRef{most->first, "", std::nullopt};
    core::CompanyOverview o;
    for (const core::CompanyOverview& candidate : p.research.overviews)
      if (candidate.symbol == most->first) o = candidate;
    o.symbol = most->first;
    out.research.overview = o;
    const auto bars = p.bars.find(core::SecurityId(most->first));
    if (bars != p.bars.end()) out.research.prices = bars->second;
    // 40 years of quarters: the longest history a company page shows.
    core::Date end = std::chrono::year(1986) / 3 / 31;
    for (int i = 0; i < 160; ++i) {
      core::FundamentalPeriod q;
      q.symbol = most->first;
      q.freq = core::PeriodFreq::Quarterly;
      q.period_end = end;
      q.revenue = core::Decimal(1'000'000 + i * 1'000);
      q.ebitda = core::Decimal(200'000 + i * 100);
      q.shares_diluted = core::Decimal(5'000'000);
      out.periods.push_back(q);
      end = std::chrono::sys_days(end) + std::chrono::days(91);
    }
    return out;
  }();
  return b;
}

void BM_SecurityHeaderSnapshotAndStripL(benchmark::State& state) {
  const HeaderBed& b = header_bed();
  for (auto _ : state) {
    const sec::HeaderSnapshot snap =
        sec::header_snapshot(b.selected, &b.research, b.positions, b.securities, core::Currency::USD, false);
    benchmark::DoNotOptimize(sec::position_stats(snap.held_rows, snap.held_key, snap.base_currency));
  }
  state.counters["rows"] = static_cast<double>(b.positions.size());
}
BENCHMARK(BM_SecurityHeaderSnapshotAndStripL)->Unit(benchmark::kMicrosecond);

// What a new portfolio snapshot costs the header besides its widgets: the snapshot, the
// texts and the strip's cells.
void BM_SecurityHeaderRebuildTextsL(benchmark::State& state) {
  const HeaderBed& b = header_bed();
  for (auto _ : state) {
    const sec::HeaderSnapshot snap =
        sec::header_snapshot(b.selected, &b.research, b.positions, b.securities, core::Currency::USD, false);
    benchmark::DoNotOptimize(sec::header_title(snap));
    benchmark::DoNotOptimize(sec::header_subtitle(snap));
    benchmark::DoNotOptimize(sec::header_price_text(snap));
    benchmark::DoNotOptimize(sec::header_currency_pill(snap));
    const auto stats = sec::position_stats(snap.held_rows, snap.held_key, snap.base_currency);
    if (stats)
      for (const sec::PositionStat& s : *stats)
        benchmark::DoNotOptimize(sec::masked_stat_text(s.text, s.mask));
  }
}
BENCHMARK(BM_SecurityHeaderRebuildTextsL)->Unit(benchmark::kMicrosecond);

void BM_HeaderStatValues160Periods(benchmark::State& state) {
  const HeaderBed& b = header_bed();
  const core::Date today = std::chrono::year(2026) / 3 / 10;
  for (auto _ : state)
    benchmark::DoNotOptimize(sec::header_stat_values(b.selected, &*b.research.overview, b.periods, today));
}
BENCHMARK(BM_HeaderStatValues160Periods)->Unit(benchmark::kMicrosecond);

void BM_KeyStatsRebuild160Periods(benchmark::State& state) {
  const HeaderBed& b = header_bed();
  for (auto _ : state) benchmark::DoNotOptimize(sec::key_stat_sections(*b.research.overview, &b.periods));
}
BENCHMARK(BM_KeyStatsRebuild160Periods)->Unit(benchmark::kMicrosecond);

}  // namespace
