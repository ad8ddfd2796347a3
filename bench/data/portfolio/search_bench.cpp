// The symbol search index over a generated universe of 20,000 securities and 200
// accounts in a temporary folder: the start-up seed (one document each and one commit),
// search latency at the palette's limit of 12 and the agent's largest of 50 for each way
// of reading (one shared reader, or a reader per search; alone and with four searching
// threads), and one commit after a burst of 1,000 upserts. Latencies come as p50_us and
// p99_us over every call of the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/portfolio.h"
#include "data/search/index.h"
#include "data/search/seed.h"

namespace {

using namespace vek;
using data::search::Index;
using data::search::ReaderMode;
using Clock = std::chrono::steady_clock;

constexpr int kSecurities = 20'000;
constexpr int kAccounts = 200;

void must(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << what << "\n";
    std::abort();
  }
}

class BenchDir {
 public:
  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vek-search-bench-XXXXXX").string();
    must(mkdtemp(tmpl.data()) != nullptr, "mkdtemp failed");
    path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const bench::SymbolUniverse& universe() {
  static const bench::SymbolUniverse u = bench::symbol_universe(kSecurities, kAccounts);
  return u;
}

struct SeededIndex {
  BenchDir dir;
  std::shared_ptr<Index> index;
};

std::unique_ptr<SeededIndex> seeded(ReaderMode mode) {
  auto s = std::make_unique<SeededIndex>();
  auto opened = Index::open(s->dir.path(), mode);
  must(opened.ok(), opened.ok() ? "" : opened.error().fmt());
  s->index = opened->index;
  data::search::seed_symbol_index({universe().securities, universe().accounts, {}}, *s->index);
  return s;
}

// What people type, as the palette sends it after each key: ticker and name prefixes,
// two words, accounts, and text that finds nothing.
const std::vector<std::string>& typed_queries() {
  static const std::vector<std::string> q = {
      "a",     "ap",     "app",       "apple",  "apple in", "g",          "gl",         "global en",
      "xom",   "brk b",  "msf",       "energy", "bank",     "société gé", "сбер",       "nestlé",
      "acct1", "growth", "tech semi", "zzzzzz", "co",       "fund",       "first unit", "water"};
  return q;
}

// The calls of every thread of one run; thread 0 reports once all have handed theirs in.
struct Latencies {
  std::mutex mu;
  std::vector<double> us;
  int handed_in = 0;
};

void BM_SearchSeed(benchmark::State& state) {
  for (auto _ : state) {
    BenchDir dir;
    auto opened = Index::open(dir.path());
    must(opened.ok(), opened.ok() ? "" : opened.error().fmt());
    const auto t0 = Clock::now();
    data::search::seed_symbol_index({universe().securities, universe().accounts, {}}, *opened->index);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["documents"] = kSecurities + kAccounts;
}
BENCHMARK(BM_SearchSeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// range(0): limit; range(1): reader mode.
void BM_SearchLatency(benchmark::State& state) {
  static std::mutex setup_mu;
  static std::map<ReaderMode, std::unique_ptr<SeededIndex>> indexes;
  static Latencies lat;
  const auto mode = static_cast<ReaderMode>(state.range(1));
  const size_t limit = static_cast<size_t>(state.range(0));
  Index* index = nullptr;
  {
    std::lock_guard lock(setup_mu);
    auto& slot = indexes[mode];
    if (!slot) slot = seeded(mode);
    index = slot->index.get();
  }
  const auto& queries = typed_queries();
  std::vector<double> mine;
  size_t i = static_cast<size_t>(state.thread_index()) * 7;
  size_t hits = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto found = index->search(queries[i++ % queries.size()], limit);
    mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    hits += found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits_per_call"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(std::max<size_t>(mine.size(), 1)),
                         benchmark::Counter::kAvgThreads);
  std::unique_lock lock(lat.mu);
  lat.us.insert(lat.us.end(), mine.begin(), mine.end());
  ++lat.handed_in;
  if (state.thread_index() != 0) return;
  while (lat.handed_in < state.threads()) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  std::vector<double> all = std::move(lat.us);
  lat.us.clear();
  lat.handed_in = 0;
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[static_cast<size_t>(p * double(all.size() - 1))];
  };
  // Only thread 0 sets them; the average over threads would divide them.
  state.counters["p50_us"] = benchmark::Counter(pct(0.50) * state.threads(), benchmark::Counter::kAvgThreads);
  state.counters["p99_us"] = benchmark::Counter(pct(0.99) * state.threads(), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_SearchLatency)
    ->ArgNames({"limit", "per_search_reader"})
    ->Args({12, static_cast<int>(ReaderMode::Shared)})
    ->Args({50, static_cast<int>(ReaderMode::Shared)})
    ->Args({12, static_cast<int>(ReaderMode::PerSearch)})
    ->Args({50, static_cast<int>(ReaderMode::PerSearch)})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(4);

void BM_SearchCommitAfterBurst(benchmark::State& state) {
  auto s = seeded(ReaderMode::Shared);
  const auto& securities = universe().securities;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (size_t i = 0; i < 1'000; ++i) {
      const core::Security& sec = securities[(i * 17 + static_cast<size_t>(round)) % securities.size()];
      auto r = s->index->upsert_security(sec.id.str(), *sec.ticker, sec.name + " " + std::to_string(round),
                                         core::key(sec.kind));
      must(r.ok(), "upsert failed");
    }
    const auto t0 = Clock::now();
    auto r = s->index->commit();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    must(r.ok(), r.ok() ? "" : r.error().fmt());
  }
}
BENCHMARK(BM_SearchCommitAfterBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
