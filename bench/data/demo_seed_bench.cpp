// Seeding the demo portfolio into an empty, freshly migrated database: every row in one
// transaction, then the search documents (none here: the bench opens no index) and no note
// files (no vault). Each iteration gets a database of its own, opened outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/store.h"
#include "data/demo/seed.h"

namespace {

void BM_DemoSeedIntoEmptyDatabase(benchmark::State& state) {
  const vek::core::Date today{std::chrono::year(2026), std::chrono::month(9), std::chrono::day(10)};
  uint64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::move(vek::bench::TempDatabase::open()).value();
    state.ResumeTiming();
    auto summary = vek::data::demo::seed(db->repo(), today);
    if (!summary) {
      state.SkipWithError(summary.error().fmt().c_str());
      return;
    }
    rows = summary->transactions();
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["transactions"] = static_cast<double>(rows);
}
BENCHMARK(BM_DemoSeedIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
