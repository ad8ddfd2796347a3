// The performance widgets' computations on the seeded L portfolio (every transaction and
// holding row, every security's closes in the cache), each as its memo runs it on the
// window's thread: the flows, the movers, the dividends, the trade months and the trades.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/pages/performance/widgets/computations.h"
#include "bench/app/logic/widget_rows.h"

namespace {
namespace performance_widgets_bench {

namespace widgets = vek::app::performance::widgets;
using widgets::WidgetTimeframe;

const vek::app::bench::WidgetRows& rows() {
  static const vek::app::bench::WidgetRows r =
      vek::app::bench::widget_rows(vek::bench::generate(vek::bench::Size::L));
  return r;
}

const std::vector<std::string> kAll;

void BM_WidgetFlows(benchmark::State& s) {
  const auto& r = rows();
  for (auto _ : s)
    benchmark::DoNotOptimize(widgets::compute_flows(r.transactions, kAll, WidgetTimeframe::Max, r.now, {},
                                                    vek::core::Currency::USD));
  s.counters["rows"] = static_cast<double>(r.transactions.size());
}
BENCHMARK(BM_WidgetFlows)->Unit(benchmark::kMillisecond);

void BM_WidgetMovers(benchmark::State& s) {
  const auto& r = rows();
  for (auto _ : s)
    benchmark::DoNotOptimize(
        widgets::compute_movers(r.cache, WidgetTimeframe::Year1, r.holdings, kAll, r.now));
  s.counters["positions"] = static_cast<double>(r.holdings.size());
}
BENCHMARK(BM_WidgetMovers)->Unit(benchmark::kMillisecond);

void BM_WidgetDividends(benchmark::State& s) {
  const auto& r = rows();
  for (auto _ : s)
    benchmark::DoNotOptimize(widgets::compute_dividends(r.transactions, kAll, WidgetTimeframe::Max, r.now));
}
BENCHMARK(BM_WidgetDividends)->Unit(benchmark::kMillisecond);

void BM_WidgetTradeMonths(benchmark::State& s) {
  const auto& r = rows();
  for (auto _ : s)
    benchmark::DoNotOptimize(
        widgets::compute_trade_months(r.transactions, kAll, WidgetTimeframe::Max, r.now));
}
BENCHMARK(BM_WidgetTradeMonths)->Unit(benchmark::kMillisecond);

void BM_WidgetTrades(benchmark::State& s) {
  const auto& r = rows();
  for (auto _ : s)
    benchmark::DoNotOptimize(
        widgets::compute_trades(r.cache, WidgetTimeframe::Max, r.transactions, kAll, r.now));
}
BENCHMARK(BM_WidgetTrades)->Unit(benchmark::kMillisecond);

}  // namespace performance_widgets_bench
}  // namespace
