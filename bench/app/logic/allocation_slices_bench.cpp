// The allocation builders over the L portfolio's inputs (20 accounts, 500 securities, every
// account's cash), as the allocation page and the overview widget call them: each scheme
// over all accounts, and the asset-class list once per account as the comparison does.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/services/workers/snapshot/allocation.h"
#include "app/logic/window/allocation/slices.h"
#include "bench/support/portfolio.h"
#include "core/theme/theme.h"
#include "data/regions/dataset.h"
#include "reactive/reactive.h"

namespace {

namespace lc = vek::app::allocation;
namespace core = vek::core;

// What the benchmarks below share: the rows go to every builder, the profiles only to the sector
// one, and the account ids only to the per-account pass.
struct Inputs {
  std::vector<lc::AllocationHolding> rows;
  lc::SectorProfiles profiles;
  std::vector<std::string> accounts;
};

// Built on the first call and kept for the process. Each benchmark calls this before its loop, so
// generating the portfolio is never part of a timed iteration.
const Inputs& inputs() {
  static const Inputs in = [] {
    // Static, so the signal outlives this lambda, and created under the root scope rather than one
    // that could end while the benchmarks run.
    static const auto theme = vek::reactive::Scope::root().run(
        [] { return vek::reactive::create_signal(core::theme::built_in_default()); });
    vek::app::theme::install_theme_signal(theme);
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    // This map and the two after it hold pointers into p's vectors, so p must stay alive and
    // unchanged until allocation_inputs has returned. If an id came twice, the later element would
    // win.
    vek::app::window::AccountsById accounts;
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    vek::app::window::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    vek::app::services::snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    Inputs out;
    out.rows = vek::app::services::snapshot::allocation_inputs(p.holdings, accounts, securities, quotes,
                                                               p.fx_rates(), core::Currency::USD, {},
                                                               vek::data::regions::dataset());
    // Every third security a fund spread over four sectors, the others one sector each.
    size_t i = 0;
    for (const auto& s : p.securities) {
      auto& entries = out.profiles[s.id.str()].entries;
      // The modulo keeps the value in 0 to 10 and wraps past the end: security 9, a fund, gets
      // kinds 9, 10, 0 and 1.
      const auto kind = [&](size_t k) { return static_cast<core::Sector::Kind>((i + k) % 11); };
      // The weights add up to 1 in both branches, four times 0.25 or a single 1. With 500
      // securities, i from 0 to 498 in steps of three gives 167 funds, so 167 * 4 + 333 = 1,001
      // entries in all.
      if (i % 3 == 0) {
        for (size_t k = 0; k < 4; ++k) entries.push_back({kind(k), std::nullopt, core::dec("0.25")});
      } else {
        entries.push_back({kind(0), std::nullopt, core::dec("1")});
      }
      ++i;
    }
    for (const auto& a : p.accounts) out.accounts.push_back(a.id.str());
    return out;
  }();
  return in;
}

// The targets add up to 1. Only the two asset-class benchmarks pass them.
const lc::AssetClassTargets kTargets{{lc::AssetClass::Equity, core::dec("0.6")},
                                     {lc::AssetClass::FixedIncome, core::dec("0.3")},
                                     {lc::AssetClass::Cash, core::dec("0.1")}};

void asset_class_l(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(lc::asset_class_slices(in.rows, {}, false, kTargets, core::Currency::USD));
  state.counters["rows"] = static_cast<double>(in.rows.size());
}
BENCHMARK(asset_class_l)->Unit(benchmark::kMicrosecond);

void sector_l(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(lc::sector_slices(in.rows, in.profiles, {}, false, core::Currency::USD));
}
BENCHMARK(sector_l)->Unit(benchmark::kMicrosecond);

void region_l(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) benchmark::DoNotOptimize(lc::region_slices(in.rows, {}, false, core::Currency::USD));
}
BENCHMARK(region_l)->Unit(benchmark::kMicrosecond);

// The scheme comes in as the benchmark's integer argument and is cast back, so one body serves the
// three schemes registered below.
void grouped_l(benchmark::State& state) {
  const Inputs& in = inputs();
  const auto scheme = static_cast<lc::AllocationScheme>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(lc::grouped_slices(in.rows, {}, false, scheme, core::Currency::USD));
}
BENCHMARK(grouped_l)
    ->Arg(lc::kSchemeAccountType)
    ->Arg(lc::kSchemeCustom)
    ->Arg(lc::kSchemeCurrency)
    ->Unit(benchmark::kMicrosecond);

// One iteration goes through all accounts, so the reported time is for the whole pass. With 20
// accounts, a twentieth of it is the average cost of one list.
void asset_class_per_account_l(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    for (const std::string& account : in.accounts)
      benchmark::DoNotOptimize(
          lc::asset_class_slices(in.rows, {account}, false, kTargets, core::Currency::USD));
  }
  state.counters["accounts"] = static_cast<double>(in.accounts.size());
}
BENCHMARK(asset_class_per_account_l)->Unit(benchmark::kMicrosecond);

}  // namespace
