// The Performance page's report and the overview's window summary on the large seeded
// portfolio (20 accounts, 20 years of daily history): the real return series of every
// account and of the whole, as the snapshot holds them, the history cache the window
// fills from them, and a benchmark over the same days. The report for all accounts, for
// every account as its own line, and for every account summed, at a chart width of 800;
// the summary over one year and over all history.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/main/mailbox/snapshot_apply.h"
#include "app/logic/main/workers/snapshot/series.h"
#include "app/logic/views/performance/flows.h"
#include "app/logic/views/performance/series.h"
#include "bench/portfolio.h"
#include "core/theme/theme.h"
#include "core/valuation.h"

namespace {

namespace performance = vek::app::performance;
namespace state = vek::app::state;
namespace core = vek::core;

// Everything the benchmarks read, built once and shared. `history`, `first` and `account_ids` are
// derived from `snapshot`, so a change to how the snapshot is filled has to come before those
// steps.
struct Bed {
  state::PortfolioSnapshot snapshot;
  performance::CacheHandle history;
  performance::FirstActivityDates first;
  std::vector<std::string> account_ids;
  core::theme::Theme theme = core::theme::built_in_default();
  core::Instant now{};
};

Bed& bed() {
  // A function-local static is built on the first call and reused by each later benchmark in the
  // process. The benchmarks get a mutable reference to it, so they must leave it as they found it,
  // or the figures would depend on their order.
  static Bed b = [] {
    Bed out;
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    const auto securities = p.security_map();
    const auto fx = p.fx_rates();
    const auto bars = vek::core::valuation::series_map(p.bars);
    auto series = vek::app::main::snapshot::return_series(
        {p.accounts, p.holdings, p.transactions, securities, bars, fx, core::Currency::USD, {}, p.last_day});
    // On failure the bed goes out with an empty `snapshot.series`. That emptiness is the signal
    // the benchmarks test before they start timing.
    if (!series) return out;
    out.snapshot.series = std::move(series->series);
    out.snapshot.series_accounts = std::move(series->pairs);
    out.snapshot.benchmark_symbol = "SPY";
    // The benchmark is made from the portfolio's own investment series, so it has a point at each
    // of the same times. The remainder of the time by 7 adds a ripple of 0 to 6 percent: a value
    // of 1.5 at a time with remainder 3 becomes 400 * 1.5 * 1.03 = 618.
    for (const state::DatedPoint& pt : out.snapshot.series["__investment__"])
      out.snapshot.benchmark_series.push_back({pt.time, 400 * pt.value * (1 + 0.01 * double(pt.time % 7))});
    for (const core::Transaction& t : p.transactions) {
      state::TransactionRow row;
      row.account_id = t.account_id.str();
      row.kind = t.kind;
      row.trade_date = t.trade_date;
      row.amount = t.amount.amount;
      row.amount_in_base = t.amount.amount;
      out.snapshot.transaction_rows.push_back(std::move(row));
    }
    auto cache = std::make_shared<std::map<state::SeriesKey, state::CachedSeries>>();
    // Names that give no series key are left out of the cache. The points are copied, since the
    // reports read them from the snapshot as well. The benchmark is then stored under the key for
    // "SPY", the same symbol the snapshot names.
    for (const auto& [name, points] : out.snapshot.series)
      if (auto key = vek::app::main::snapshot_series_key(name)) (*cache)[*key].points = points;
    (*cache)[vek::app::main::benchmark_series_key("SPY")].points = out.snapshot.benchmark_series;
    out.history.cache = std::move(cache);
    // Has to follow the loop over the transactions: it works on the finished rows.
    out.first = performance::first_activity_dates(out.snapshot.transaction_rows);
    for (const auto& [id, name] : out.snapshot.series_accounts) out.account_ids.push_back(id);
    // The clock is fixed at midnight of the last generated day, so the ranges do not move with the
    // day the benchmark is run.
    out.now = core::Instant(std::chrono::sys_days(p.last_day).time_since_epoch());
    return out;
  }();
  return b;
}

void report(benchmark::State& state, performance::AccountScope::Kind kind) {
  // Fetched ahead of the timed loop, so the cost of building the portfolio on first use stays out
  // of the measurement.
  Bed& b = bed();
  if (b.snapshot.series.empty()) {
    state.SkipWithError("the return series could not be built");
    return;
  }
  performance::ReportOptions options;
  // The all-accounts scope carries an empty id list; the other two kinds name each account that
  // has a series.
  options.scope = {kind,
                   kind == performance::AccountScope::Kind::All ? std::vector<std::string>{} : b.account_ids};
  options.show_benchmark = true;
  options.chart_width = 800;
  size_t lines = 0;
  for (auto _ : state) {
    // The result lives inside the loop body, so freeing the report is timed along with computing
    // it.
    auto r = performance::compute_report(b.snapshot, b.history, options, b.first, b.theme, b.now);
    lines = r.series.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["points_per_series"] = static_cast<double>(b.snapshot.series.at("total").size());
}

void BM_PerformanceReportAll(benchmark::State& state) { report(state, performance::AccountScope::Kind::All); }
BENCHMARK(BM_PerformanceReportAll)->Unit(benchmark::kMillisecond);

void BM_PerformanceReportSeparate(benchmark::State& state) {
  report(state, performance::AccountScope::Kind::Separate);
}
BENCHMARK(BM_PerformanceReportSeparate)->Unit(benchmark::kMillisecond);

void BM_PerformanceReportAggregate(benchmark::State& state) {
  report(state, performance::AccountScope::Kind::Aggregate);
}
BENCHMARK(BM_PerformanceReportAggregate)->Unit(benchmark::kMillisecond);

void BM_OverviewWindowSummary(benchmark::State& state) {
  Bed& b = bed();
  if (b.snapshot.series.empty()) {
    state.SkipWithError("the return series could not be built");
    return;
  }
  performance::ReportOptions options;
  // Only the range varies between the two runs. The scope and the benchmark flag keep their
  // defaults here, unlike in `report`.
  options.range = {state.range(0) == 0 ? core::TimeRange::Kind::Year1 : core::TimeRange::Kind::All};
  options.chart_width = 480;
  for (auto _ : state) {
    // Takes the raw transaction rows where `compute_report` takes the first-activity dates worked
    // out beforehand, so whatever the summary derives from the rows counts towards its time. The
    // row count is reported as a counter for that reason.
    auto s = performance::overview_window_summary(b.snapshot, b.history, b.snapshot.transaction_rows, options,
                                                  b.theme, b.now);
    benchmark::DoNotOptimize(s);
  }
  state.counters["transactions"] = static_cast<double>(b.snapshot.transaction_rows.size());
}
// 0: one year, 1: all history.
BENCHMARK(BM_OverviewWindowSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
