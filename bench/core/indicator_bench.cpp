// indicator::compute over 5,000 daily bars from a seeded random walk: every kind with its
// default parameters, and the kinds whose work grows with the window at a window of 200.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/chart/indicator.h"

namespace {

using vek::core::Decimal;
using vek::core::IndicatorInputs;
using vek::core::IndicatorInstance;
using vek::core::IndicatorKind;

// Parallel columns: index i is the same day in all five, so a day is added by pushing one value to
// each.
struct Bars {
  std::vector<Decimal> highs, lows, closes, companion;
  std::vector<uint64_t> volumes;
};

// The bars are built on the first call and shared by the later ones, so each indicator is timed on
// the same series. Draws are reduced with % instead of a library distribution, which keeps the
// numbers the same under any standard library.
const Bars& bars() {
  static const Bars b = [] {
    Bars out;
    std::mt19937_64 rng(5000);
    int64_t cents = 10000;
    int64_t other = 5000;
    for (int i = 0; i < 5000; ++i) {
      // The draw gives a step of -150 to 150 cents; it is cast to signed before the subtraction,
      // since an unsigned draw of 0 less 150 would wrap. The floor of 100 cents keeps the walk
      // positive.
      cents = std::max<int64_t>(100, cents + static_cast<int64_t>(rng() % 301) - 150);
      other = std::max<int64_t>(100, other + static_cast<int64_t>(rng() % 201) - 100);
      out.closes.push_back(*Decimal::from_parts(static_cast<uint64_t>(cents), 2, false));
      out.highs.push_back(*Decimal::from_parts(static_cast<uint64_t>(cents + rng() % 200), 2, false));
      // At most 98 cents come off a close of at least 100, so the lowest low is 0.02 and the
      // unsigned subtraction cannot wrap.
      out.lows.push_back(*Decimal::from_parts(static_cast<uint64_t>(cents - rng() % 99), 2, false));
      out.companion.push_back(*Decimal::from_parts(static_cast<uint64_t>(other), 2, false));
      out.volumes.push_back(100000 + rng() % 5000000);
    }
    return out;
  }();
  return b;
}

void BM_Compute(benchmark::State& state, IndicatorKind kind, std::string window) {
  const Bars& b = bars();
  IndicatorInputs in{b.highs, b.lows, b.closes, b.volumes, {}};
  // Only the correlation reads a second series; the other kinds run with an empty companion.
  if (kind == IndicatorKind::RollingCorrelation) in.companion = b.companion;
  IndicatorInstance inst;
  inst.kind = kind;
  // An empty window leaves the parameter unset, which is how a run gets the kind's default.
  if (!window.empty()) inst.params["window"] = window;
  for (auto _ : state) benchmark::DoNotOptimize(vek::core::indicator::compute(inst, in));
  // Items are bars, 5,000 per iteration, so the rates of different kinds compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.closes.size()));
}

BENCHMARK_CAPTURE(BM_Compute, Sma, IndicatorKind::Sma, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Ema, IndicatorKind::Ema, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Wma, IndicatorKind::Wma, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Vwap, IndicatorKind::Vwap, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Rsi, IndicatorKind::Rsi, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Macd, IndicatorKind::Macd, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, BollingerBands, IndicatorKind::BollingerBands, "")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Atr, IndicatorKind::Atr, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, VolumeMa, IndicatorKind::VolumeMa, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Obv, IndicatorKind::Obv, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, Drawdown, IndicatorKind::Drawdown, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, RollingCorrelation, IndicatorKind::RollingCorrelation, "")
    ->Unit(benchmark::kMicrosecond);
// The same bars at a window of 200, to set against the default run of the same kind above.
BENCHMARK_CAPTURE(BM_Compute, Wma200, IndicatorKind::Wma, "200")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, BollingerBands200, IndicatorKind::BollingerBands, "200")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compute, RollingCorrelation200, IndicatorKind::RollingCorrelation, "200")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
