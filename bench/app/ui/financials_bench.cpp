// The financials card for a company with 160 periods (128 quarters and their 32 fiscal
// years): one rebuild of the whole body from a snapshot to its views, in table and in chart
// mode, offscreen on the UI thread; and the statements table and the growth table alone,
// without a display.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/security/research/financials.h"
#include "app/logic/pages/security/research/financials_growth.h"
#include "app/ui/pages/security/research/financials_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace fin = vek::app::security::financials;

// Quarter i ends in year 1993 + i / 4, so the 128 quarters run from March 1993 to December 2024.
// Each fourth one also adds an annual period, which makes 128 + 32 = 160 entries.
std::shared_ptr<const std::vector<core::FundamentalPeriod>> financials_periods() {
  std::vector<core::FundamentalPeriod> out;
  const unsigned months[] = {3, 6, 9, 12};
  const unsigned days[] = {31, 30, 30, 31};
  for (int i = 0; i < 128; ++i) {
    core::FundamentalPeriod q;
    q.symbol = "BENCH";
    q.freq = core::PeriodFreq::Quarterly;
    // For i = 5 the year is 1993 + 1 and the index 1, which gives 30 June 1994. The day table
    // follows the month table index by index, so the two must be changed together.
    q.period_end =
        std::chrono::year(1993 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    q.revenue = core::Decimal(1000000 + i * 2500);
    q.gross_profit = core::Decimal(410000 + (i % 7) * 3000);
    q.operating_income = core::Decimal(150000 + (i % 11) * 2000);
    // The remainder runs from 0 to 12, so net income falls from 90000 through 0 at 10 to -18000 at
    // 12. The series therefore holds profits, a zero and losses.
    q.net_income = core::Decimal(90000 - (i % 13) * 9000);
    q.eps_diluted = core::dec("0.42");
    q.fcf = core::Decimal(80000 + (i % 5) * 4000);
    q.dep_amort = core::Decimal(20000);
    q.accession = "0000000000-24-" + std::to_string(100000 + i);
    out.push_back(q);
    if (i % 4 == 3) {
      // The fiscal year is a copy of the December quarter with only the frequency changed, so both
      // share the same period end and figures.
      core::FundamentalPeriod a = q;
      a.freq = core::PeriodFreq::Annual;
      out.push_back(a);
    }
  }
  core::fundamentals::sort_periods(out);
  return std::make_shared<const std::vector<core::FundamentalPeriod>>(std::move(out));
}

// The snapshot has the widest window and four metrics; the cadence is the one thing callers vary.
// The periods are held through a shared pointer, so a copy of the snapshot shares them instead of
// duplicating 160 entries.
fin::FinancialsSnapshot financials_snapshot(core::Cadence cadence) {
  fin::FinancialsSnapshot s;
  s.symbol = "BENCH";
  s.fundamentals = financials_periods();
  s.metrics = {"revenue", "net_income", "fcf", "eps_diluted"};
  s.window = core::ValuationWindow::Max;
  s.frequency = cadence;
  s.cik = 320193;
  core::CompanyOverview o;
  o.symbol = "BENCH";
  // Labels run from "1Q20" to "4Q21": for i = 5 the quarter is 5 % 4 + 1 = 2 and the year 20 + 5 /
  // 4 = 21, hence "2Q21".
  for (int i = 0; i < 8; ++i)
    o.earnings_history.push_back({std::to_string(i % 4 + 1) + "Q" + std::to_string(20 + i / 4),
                                  core::dec("0.4"), core::dec("0.38"), std::nullopt, std::nullopt});
  s.overview = o;
  return s;
}

// The snapshot and the context are made once, and each pass builds a new body from them. Timing
// covers the build and the resize; tearing the body down is kept out.
void BM_FinancialsBodyRebuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-financials");
  vek::app::ui::test_support::install_default_theme();
  const bool table = state.range(0) != 0;
  const fin::FinancialsSnapshot snap = financials_snapshot(core::Cadence::Quarterly);
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  // The context is returned from the lambda but its signals were created under the scope, so it
  // may be used only until the scope is disposed.
  vek::app::ui::security::financials::FinancialsContext ctx = scope.run([&] {
    vek::app::ui::security::financials::FinancialsContext c;
    c.snapshot = [snap] { return snap; };
    c.metrics = vek::reactive::create_signal(snap.metrics);
    c.table = vek::reactive::create_signal(table);
    return c;
  });
  for (auto _ : state) {
    QWidget* body = scope.run([&] { return vek::app::ui::security::financials::financials_view(snap, ctx); });
    body->resize(900, 900);
    benchmark::DoNotOptimize(body);
    state.PauseTiming();
    delete body;
    // No event loop runs between passes, so objects waiting in deleteLater are destroyed by hand
    // here. Otherwise they could pile up from pass to pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  scope.dispose();
}
// The argument picks the mode: 1 builds the table and 0 the chart, reported as table:1 and
// table:0.
BENCHMARK(BM_FinancialsBodyRebuild)->Arg(1)->Arg(0)->ArgName("table");

// Only the table's data is computed, with no widgets, so no application object is set up first.
void BM_FinancialsStatementTable(benchmark::State& state) {
  const fin::FinancialsSnapshot snap = financials_snapshot(core::Cadence::Quarterly);
  for (auto _ : state) benchmark::DoNotOptimize(fin::statements_mini_table(snap, nullptr, std::nullopt));
}
BENCHMARK(BM_FinancialsStatementTable);

// The growth block receives the full period list, annual entries included, together with the
// snapshot's metrics and window.
void BM_FinancialsGrowthTable(benchmark::State& state) {
  const fin::FinancialsSnapshot snap = financials_snapshot(core::Cadence::Quarterly);
  for (auto _ : state)
    benchmark::DoNotOptimize(fin::growth_block(*snap.fundamentals, snap.metrics, snap.window, std::nullopt));
}
BENCHMARK(BM_FinancialsGrowthTable);

// Both steps are timed in each pass: deriving the series from the snapshot on the trailing
// cadence, then making the column chart from it.
void BM_FinancialsChartSeries(benchmark::State& state) {
  const fin::FinancialsSnapshot snap = financials_snapshot(core::Cadence::Ttm);
  for (auto _ : state) {
    const auto series = fin::chart_series(snap);
    benchmark::DoNotOptimize(fin::metric_column_chart(series, core::Currency::USD));
  }
}
BENCHMARK(BM_FinancialsChartSeries);

}  // namespace
