// The portfolio snapshot rebuilt from the database, as the window asks for it after every
// write: 12 accounts, 300 securities with five years of daily bars, 50,000 transactions.
// Once with a cold bar cache (a new cache per rebuild, as after a price refresh), once
// warm, and the return series alone on inputs read beforehand. Peak resident memory of
// the process is reported beside each.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/main/workers/snapshot/inputs.h"
#include "app/logic/main/workers/snapshot/rebuild.h"
#include "app/logic/main/workers/snapshot/series.h"
#include "bench/store.h"

namespace {

namespace snapshot = vek::app::main::snapshot;
namespace core = vek::core;

const vek::bench::Shape kShape{.accounts = 12, .securities = 300, .transactions = 50'000, .years = 5};

struct Bed {
  std::unique_ptr<vek::bench::TempDatabase> db;
  snapshot::BuildEnvironment env;
};

Bed& bed() {
  static Bed b = [] {
    Bed out;
    out.db = std::move(vek::bench::TempDatabase::open()).value();
    const vek::bench::Portfolio p = vek::bench::generate(kShape);
    (void)vek::bench::write_portfolio(out.db->repo(), p);
    // No configuration folder: the default lot method and no classification rules, so a
    // developer's own settings never change the figures.
    out.env.today = p.last_day;
    out.env.env.var = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    out.env.env.user_db_home = [folder = out.db->folder()] { return std::optional(folder.string()); };
    return out;
  }();
  return b;
}

void peak_rss(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void rebuild(benchmark::State& state, snapshot::SparklineCache& cache) {
  auto built =
      snapshot::build_portfolio_snapshot(bed().db->repo(), cache, "SPY", core::Currency::USD, bed().env);
  if (!built) state.SkipWithError(built.error().message.c_str());
  benchmark::DoNotOptimize(built);
}

void BM_SnapshotRebuildColdCache(benchmark::State& state) {
  bed();
  for (auto _ : state) {
    snapshot::SparklineCache cache;
    rebuild(state, cache);
  }
  peak_rss(state);
}
BENCHMARK(BM_SnapshotRebuildColdCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotRebuildWarmCache(benchmark::State& state) {
  bed();
  snapshot::SparklineCache cache;
  rebuild(state, cache);
  for (auto _ : state) rebuild(state, cache);
  peak_rss(state);
}
BENCHMARK(BM_SnapshotRebuildWarmCache)->Unit(benchmark::kMillisecond)->Iterations(5);

// Only the value history and its returns, on inputs read before the clock starts.
void BM_SnapshotReturnSeriesAlone(benchmark::State& state) {
  const auto& repo = bed().db->repo();
  snapshot::SnapshotInputs in = snapshot::load_snapshot_inputs(repo, "SPY");
  const auto accounts = snapshot::or_empty(std::move(in.accounts));
  const auto holdings = snapshot::or_empty(std::move(in.holdings));
  const auto securities = snapshot::or_empty(std::move(in.securities));
  const auto transactions = snapshot::or_empty(std::move(in.transactions));
  const auto fx = core::FxRates::from_rows(snapshot::or_empty(std::move(in.fx_rates)));
  const auto holding_snapshots = snapshot::or_empty(std::move(in.holding_snapshots));
  core::valuation::SecurityMap security_map;
  for (const auto& s : securities) security_map.insert_or_assign(s.id, s);
  snapshot::SparklineCache cache;
  const snapshot::BarsHandle bars = snapshot::load_bars(repo, cache, securities);
  state.counters["transactions"] = static_cast<double>(transactions.size());
  for (auto _ : state) {
    auto series = snapshot::return_series({accounts, holdings, transactions, security_map, *bars, fx,
                                           core::Currency::USD, holding_snapshots, bed().env.today});
    if (!series) state.SkipWithError(series.error().message.c_str());
    benchmark::DoNotOptimize(series);
  }
  peak_rss(state);
}
BENCHMARK(BM_SnapshotReturnSeriesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
