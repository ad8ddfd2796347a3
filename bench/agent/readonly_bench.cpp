// The agent's whole-table reads on the generated M portfolio (10 accounts, 200
// securities with ten years of daily bars, 20,000 transactions, notes with links, tags
// and live quotes), through the read-only pool as the tools call them, and the exchange
// rate context every valuing tool loads. Each read is timed on its own; p50 and p99 are
// reported beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/readonly/fx.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"

namespace {
namespace readonly_bench_detail {

namespace ro = vek::agent::readonly;
using Clock = std::chrono::steady_clock;

struct Fixture {
  std::unique_ptr<vek::bench::TempDatabase> db;
  ro::ReadOnlyPool pool;
  std::string busiest_security;  // the one with the most bars
};

Fixture& fixture() {
  static Fixture* f = [] {
    auto* out = new Fixture;
    const auto p = vek::bench::generate(vek::bench::Size::M);
    auto db = vek::bench::TempDatabase::open();
    if (!db) std::abort();
    if (auto written = vek::bench::write_portfolio((*db)->repo(), p); !written) {
      std::fprintf(stderr, "%s\n", written.error().fmt().c_str());
      std::abort();
    }
    size_t most = 0;
    for (const auto& [id, bars] : p.bars)
      if (bars.size() > most) most = bars.size(), out->busiest_security = id.str();
    auto pool = vek::agent::bridge::open_read_only_pool((*db)->folder() / "vek.db");
    if (!pool) std::abort();
    out->pool = *pool;
    out->db = std::move(*db);
    return out;
  }();
  return *f;
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Times each call of `read`, which gives the number of records it read.
template <class Read>
void timed(benchmark::State& state, Read read) {
  Fixture& f = fixture();
  std::vector<double> us;
  size_t records = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    records = read(f);
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    us.push_back(took);
    state.SetIterationTime(took / 1e6);
  }
  state.counters["p50_us"] = percentile(us, 0.50);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["records"] = static_cast<double>(records);
}

template <class T>
size_t count(const ro::ReadResult<std::vector<T>>& r) {
  if (!r) std::abort();
  return r->size();
}

void BM_ReadOnlyHoldings(benchmark::State& state) {
  timed(state, [](Fixture& f) { return count(ro::list_holdings(f.pool)); });
}
BENCHMARK(BM_ReadOnlyHoldings)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_ReadOnlyTransactions50k(benchmark::State& state) {
  timed(state, [](Fixture& f) { return count(ro::list_transactions(f.pool, 50'000)); });
}
BENCHMARK(BM_ReadOnlyTransactions50k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_ReadOnlyLiveQuotes(benchmark::State& state) {
  timed(state, [](Fixture& f) { return count(ro::list_live_quotes(f.pool)); });
}
BENCHMARK(BM_ReadOnlyLiveQuotes)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_ReadOnlyPriceBarsOfOneSecurity(benchmark::State& state) {
  timed(state, [](Fixture& f) { return count(ro::price_bars(f.pool, f.busiest_security, 5000)); });
}
BENCHMARK(BM_ReadOnlyPriceBarsOfOneSecurity)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_ReadOnlyNotesWithLinks(benchmark::State& state) {
  timed(state, [](Fixture& f) { return count(ro::list_notes(f.pool)); });
}
BENCHMARK(BM_ReadOnlyNotesWithLinks)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_ReadOnlyLoadFx(benchmark::State& state) {
  timed(state, [](Fixture& f) {
    auto fx = ro::load_fx(f.pool, f.db->folder());  // no settings files there: USD
    if (!fx) std::abort();
    size_t points = 0;
    for (const auto& [currency, list] : fx->rates.rates()) points += list.size();
    return points;
  });
}
BENCHMARK(BM_ReadOnlyLoadFx)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

}  // namespace readonly_bench_detail
}  // namespace
