// The portfolio snapshot rebuilt from the database, as the window asks for it after every
// write, on the generated M and L portfolios (20,000 and about 119,000 transactions) with
// the benchmark SPY. Cold is a rebuild in a fresh process: a new repository over a new
// pool and a new bar cache each time; warm repeats the rebuild with nothing changed;
// the two after a write rebuild once one new transaction, or one new day of bars and
// quotes for every security, has been stored (the write is not timed). The return series
// alone runs on inputs read beforehand. Resident memory now and at its peak is reported
// beside each.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/services/workers/snapshot/inputs.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/history/return_series.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"

namespace {

namespace snapshot = vek::app::services::snapshot;
namespace core = vek::core;
using vek::bench::Size;

struct Bed {
  std::unique_ptr<vek::bench::TempDatabase> db;
  vek::app::services::snapshot::BuildEnvironment env;
  core::Account account;                    // where the new transactions go
  core::Security security;                  // what they buy
  std::vector<core::PriceBar> newest_bars;  // each security's newest bar, moved on by each new day
  int64_t added = 0;
};

Bed& bed(Size size) {
  static std::map<Size, std::unique_ptr<Bed>> beds;
  auto& slot = beds[size];
  if (slot) return *slot;
  slot = std::make_unique<Bed>();
  Bed& out = *slot;
  out.db = std::move(vek::bench::TempDatabase::seeded(size)).value();
  {
    const vek::bench::Portfolio p = vek::bench::generate(size);
    core::Security spy;
    spy.id = vek::data::repo::benchmark_series_id("SPY");
    spy.name = "SPY benchmark";
    spy.kind = core::SecurityKind::ChartOnly;
    spy.source = "yahoo";
    if (!vek::data::repo::upsert_security(out.db->repo(), spy)) std::abort();
    std::vector<core::PriceBar> bars = p.bars.begin()->second;
    for (auto& b : bars) b.security_id = spy.id;
    if (!vek::data::repo::store_bars(out.db->repo(), bars)) std::abort();
    out.account = p.accounts.front();
    out.security = p.securities.front();
    for (const auto& [id, list] : p.bars) out.newest_bars.push_back(list.back());
    out.env.today = p.last_day;
  }
  // No configuration folder: the default lot method and no classification rules, so a
  // developer's own settings never change the figures.
  out.env.env.var = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  out.env.env.user_db_home = [folder = out.db->folder()] { return std::optional(folder.string()); };
  return out;
}

Size size_of(const benchmark::State& state) { return static_cast<Size>(state.range(0)); }

void memory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  state.counters["rss_MB"] =
      static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  state.SetLabel(vek::bench::size_name(size_of(state)));
}

void rebuild(benchmark::State& state, const vek::data::SqliteRepository& repo,
             vek::data::history::SparklineCache& cache, const Bed& b) {
  auto built =
      vek::app::services::snapshot::build_portfolio_snapshot(repo, cache, "SPY", core::Currency::USD, b.env);
  if (!built) state.SkipWithError(built.error().message.c_str());
  benchmark::DoNotOptimize(built);
}

void BM_SnapshotRebuildCold(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  for (auto _ : state) {
    state.PauseTiming();
    auto pool = vek::data::db::open(b.db->folder() / "vek.db", vek::data::sql::OpenMode::ReadWrite);
    if (!pool) std::abort();
    auto repo = std::make_unique<vek::data::SqliteRepository>(std::move(*pool));
    vek::data::history::SparklineCache cache;
    state.ResumeTiming();
    rebuild(state, *repo, cache, b);
    state.PauseTiming();
    repo.reset();
    state.ResumeTiming();
  }
  memory(state);
}
BENCHMARK(BM_SnapshotRebuildCold)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotRebuildWarm(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  vek::data::history::SparklineCache cache;
  rebuild(state, b.db->repo(), cache, b);
  for (auto _ : state) rebuild(state, b.db->repo(), cache, b);
  memory(state);
}
BENCHMARK(BM_SnapshotRebuildWarm)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// A buy of one share dated on the portfolio's last day, a new id each time.
void BM_SnapshotRebuildAfterOneTransaction(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  vek::data::history::SparklineCache cache;
  rebuild(state, b.db->repo(), cache, b);
  for (auto _ : state) {
    state.PauseTiming();
    core::Transaction t;
    t.id = core::TransactionId("bench-added-" + std::to_string(++b.added));
    t.account_id = b.account.id;
    t.security_id = b.security.id;
    t.kind = core::TransactionKind::Buy;
    t.quantity = core::Decimal(1);
    t.price = core::Money{core::Decimal(100), b.security.currency};
    t.amount = core::Money{core::Decimal(100) + core::Decimal(b.added), b.security.currency};
    t.trade_date = b.env.today;
    t.source = "manual";
    if (!vek::data::repo::upsert_transaction(b.db->repo(), t)) std::abort();
    state.ResumeTiming();
    rebuild(state, b.db->repo(), cache, b);
  }
  memory(state);
}
BENCHMARK(BM_SnapshotRebuildAfterOneTransaction)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Every security's next weekday bar in one batch and its live quote from it, as the
// daily refresh stores them.
void BM_SnapshotRebuildAfterOneDayOfQuotes(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  vek::data::history::SparklineCache cache;
  rebuild(state, b.db->repo(), cache, b);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& bar : b.newest_bars) {
      const auto day = std::chrono::floor<std::chrono::days>(bar.ts);
      const auto next =
          std::chrono::weekday(day) == std::chrono::Friday ? std::chrono::days(3) : std::chrono::days(1);
      bar.ts += next;
      bar.close = bar.close + core::Decimal(1);
    }
    if (!vek::data::repo::store_bars(b.db->repo(), b.newest_bars)) std::abort();
    for (const auto& bar : b.newest_bars) {
      core::Quote q;
      q.security_id = bar.security_id;
      q.ts = bar.ts;
      q.last = bar.close;
      q.previous_close = bar.close - core::Decimal(1);
      q.day_change = core::Decimal(1);
      q.source = "yahoo";
      if (!vek::data::repo::upsert_quote(b.db->repo(), q)) std::abort();
    }
    state.ResumeTiming();
    rebuild(state, b.db->repo(), cache, b);
  }
  memory(state);
}
BENCHMARK(BM_SnapshotRebuildAfterOneDayOfQuotes)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Only the value history and its returns, on inputs read before the clock starts; the CPU
// time is of every thread, as the series run one a thread.
void BM_SnapshotReturnSeriesAlone(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  const auto& repo = b.db->repo();
  // The limits the rebuild reads with, so the series covers the whole history as there.
  const auto first_day = vek::data::repo::earliest_history_date(repo);
  const uint32_t bar_limit =
      vek::data::history::history_bar_limit(first_day ? *first_day : std::nullopt, b.env.today);
  vek::app::services::snapshot::SnapshotInputs in =
      vek::app::services::snapshot::load_snapshot_inputs(repo, "SPY", bar_limit);
  const auto accounts = vek::app::services::snapshot::or_empty(std::move(in.accounts));
  const auto holdings = vek::app::services::snapshot::or_empty(std::move(in.holdings));
  const auto securities = vek::app::services::snapshot::or_empty(std::move(in.securities));
  const auto transactions = vek::app::services::snapshot::or_empty(std::move(in.transactions));
  const auto fx = core::FxRates::from_rows(vek::app::services::snapshot::or_empty(std::move(in.fx_rates)));
  const auto holding_snapshots = vek::app::services::snapshot::or_empty(std::move(in.holding_snapshots));
  core::valuation::SecurityMap security_map;
  for (const auto& s : securities) security_map.insert_or_assign(s.id, s);
  vek::data::history::SparklineCache cache;
  const vek::data::history::BarsHandle bars =
      vek::data::history::load_bars(repo, cache, securities, bar_limit);
  state.counters["transactions"] = static_cast<double>(transactions->size());
  for (auto _ : state) {
    auto series =
        vek::data::history::return_series({accounts, holdings, *transactions, security_map, *bars, fx,
                                           core::Currency::USD, holding_snapshots, b.env.today});
    if (!series) state.SkipWithError(series.error().message.c_str());
    benchmark::DoNotOptimize(series);
  }
  memory(state);
}
BENCHMARK(BM_SnapshotReturnSeriesAlone)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
