// One chart pane body run over an L ticker (twenty years of daily bars) with SMA, EMA,
// Bollinger bands, RSI and MACD: cold (a fresh indicator cache, every line computed) and
// warm (the cache of the run before, as each later run of a shown pane finds it); and a
// four-ticker pane in Absolute scale, which rebases its series. The warm run must fit a
// 16 ms frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/pane_body.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace cp = vek::app::chart_pane;
using vek::app::state::SeriesKey;

// Runs the pane body update on long daily series, with the inputs held in reactive values. bench()
// builds the series cache and inputs once, and show() replaces the workspace in them to choose the
// tickers and indicators. All three benchmarks share that one object, so each must call show()
// before timing or it would measure the pane left by the one before. Cold and warm differ only in
// whether the indicator cache is replaced on each pass and whether the last key is handed back.
struct Bench {
  vek::reactive::Scope scope;
  cp::PaneBodyInputs in;
  std::vector<std::string> tickers;  // the four with the most bars, most first
};

// The object is allocated once and never deleted, so its scope is not torn down during program
// exit.
Bench& bench() {
  static Bench* b = [] {
    auto* out = new Bench;
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    // Holds pointers into p.securities, which stay valid because p lives unchanged until the
    // lambda returns.
    std::vector<std::pair<size_t, const vek::core::Security*>> by_bars;
    // Securities without bars or without a ticker are left out: the panes below name their
    // subjects by ticker, so both are needed.
    for (const auto& s : p.securities)
      if (auto it = p.bars.find(s.id); it != p.bars.end() && s.ticker)
        by_bars.push_back({it->second.size(), &s});
    std::sort(by_bars.begin(), by_bars.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::map<SeriesKey, vek::app::state::CachedSeries> map;
    for (size_t i = 0; i < 4 && i < by_bars.size(); ++i) {
      const vek::core::Security& s = *by_bars[i].second;
      out->tickers.push_back(*s.ticker);
      vek::app::state::CachedSeries c;
      for (const auto& bar : p.bars.at(s.id)) {
        // Floor rounds down on both sides of 1970: 1.5 s becomes 1 and -1.5 s becomes -2, where a
        // plain cast would give -1.
        const int64_t t = std::chrono::floor<std::chrono::seconds>(bar.ts).time_since_epoch().count();
        c.points.push_back({t, bar.close.to_double()});
        c.bars.push_back({t, bar.open.to_double(), bar.high.to_double(), bar.low.to_double(),
                          bar.close.to_double(), bar.volume});
      }
      // Series are keyed by security id while panes name tickers; the securities list set below
      // holds both and links them.
      map[{vek::app::state::SeriesKind::Security, s.id.str()}] = std::move(c);
    }
    out->scope = vek::reactive::Scope::root().child();
    // Making the inputs inside the scope ties their reactive values to it; the scope is kept in
    // the same object so they live as long.
    out->scope.run([&] {
      out->in = cp::make_pane_inputs(0);
      out->in.securities.set(p.securities);
      out->in.history.set(vek::app::state::series_cache_of(std::move(map)));
      out->in.pane_width.set(1200.0);
    });
    return out;
  }();
  return *b;
}

vek::core::IndicatorInstance indicator(vek::core::IndicatorKind kind,
                                       std::map<std::string, std::string> params,
                                       vek::core::IndicatorTarget target = vek::core::IndicatorTarget::Main) {
  vek::core::IndicatorInstance i;
  i.kind = kind;
  i.params = std::move(params);
  i.target = target;
  return i;
}

// Replaces the whole workspace with a single pane, so nothing from an earlier call remains. Asking
// for more tickers than were found shows those that exist.
void show(Bench& b, size_t tickers, bool indicators) {
  using K = vek::core::IndicatorKind;
  using T = vek::core::IndicatorTarget;
  vek::core::ChartWorkspace ws;
  ws.time_range = {vek::core::TimeRange::Kind::All};
  vek::core::Pane pane;
  for (size_t i = 0; i < tickers && i < b.tickers.size(); ++i)
    pane.symbols.push_back({vek::core::PaneSubject::Kind::Ticker, b.tickers[i]});
  // The first three use the default target, Main; RSI and MACD are sent to Separate.
  if (indicators)
    pane.indicators = {indicator(K::Sma, {{"window", "50"}}), indicator(K::Ema, {{"window", "20"}}),
                       indicator(K::BollingerBands, {{"window", "20"}}),
                       indicator(K::Rsi, {{"period", "14"}}, T::Separate),
                       indicator(K::Macd, {}, T::Separate)};
  ws.panes.push_back(std::move(pane));
  b.in.workspace.set(std::move(ws));
}

void BM_PaneBodyIndicatorsColdL(benchmark::State& state) {
  Bench& b = bench();
  show(b, 1, true);
  for (auto _ : state) {
    // A new cache on every pass discards all computed lines, and the missing previous key gives
    // the update no earlier run to compare with.
    b.in.indicator_cache = std::make_shared<vek::app::indicator_cache::IndicatorCache>();
    benchmark::DoNotOptimize(cp::update_pane_chart(b.in, std::nullopt));
  }
}
BENCHMARK(BM_PaneBodyIndicatorsColdL)->Unit(benchmark::kMillisecond);

void BM_PaneBodyIndicatorsWarmL(benchmark::State& state) {
  Bench& b = bench();
  show(b, 1, true);
  // Starts from an empty cache, so lines left by another benchmark cannot count here; the untimed
  // update that follows fills it.
  b.in.indicator_cache = std::make_shared<vek::app::indicator_cache::IndicatorCache>();
  auto key = cp::update_pane_chart(b.in, std::nullopt);
  // Each pass hands the key it got back to the next, as consecutive runs of one pane would.
  for (auto _ : state) benchmark::DoNotOptimize(key = cp::update_pane_chart(b.in, key));
}
BENCHMARK(BM_PaneBodyIndicatorsWarmL)->Unit(benchmark::kMillisecond);

void BM_PaneBodyFourTickersRebasedL(benchmark::State& state) {
  Bench& b = bench();
  show(b, 4, false);
  // The first update runs before the loop, so the timed passes start with a key from this
  // four-ticker pane.
  auto key = cp::update_pane_chart(b.in, std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(key = cp::update_pane_chart(b.in, key));
}
BENCHMARK(BM_PaneBodyFourTickersRebasedL)->Unit(benchmark::kMillisecond);

}  // namespace
