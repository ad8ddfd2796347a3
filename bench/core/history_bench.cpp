// The portfolio's value history with its time- and money-weighted returns on generated
// S, M and L portfolios, the tax lots of one long position, and XIRR over many flows.
// Each path sits beside a plain reference run in the same process, so the ratio holds
// on a loaded machine. "peak_MB" is the heap one call needed beyond what was in use.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "bench/alloc_meter.h"
#include "bench/portfolio.h"
#include "core/lots.h"
#include "core/returns.h"
#include "core/valuation.h"

namespace {

using namespace vek;
using bench::Size;

// Times portfolio calculations on generated data: the value history alone, the history with its
// returns, lot building and XIRR, with plain Decimal passes to compare against. The history
// benchmarks, the bar sweep and the flow builder share one cached input per size, generated on
// first use and outside the timed loops; the lot benchmarks generate their own transactions.
// Results go through DoNotOptimize or into counters and labels, so the compiler cannot drop the
// work.
struct Prepared {
  bench::Portfolio portfolio;
  core::valuation::SecurityMap securities;
  core::FxRates fx;
};

// Fills the slot on first use and returns a reference that stays valid for the rest of the run,
// since the unique_ptr keeps each Prepared at one address while the map grows. Callers only read
// it, so the benchmarks of one size work on the same data.
const Prepared& prepared(Size size) {
  static std::map<Size, std::unique_ptr<Prepared>> cache;
  auto& slot = cache[size];
  if (!slot) {
    slot = std::make_unique<Prepared>();
    slot->portfolio = bench::generate(size);
    slot->securities = slot->portfolio.security_map();
    slot->fx = slot->portfolio.fx_rates();
  }
  return *slot;
}

Size size_arg(const benchmark::State& state) { return static_cast<Size>(state.range(0)); }

double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// What the performance page computes on a refresh: the history, its flows, the growth
// index and the money-weighted rate over the whole span.
struct Returns {
  size_t points = 0;
  std::optional<core::Decimal> money_weighted;
};

Returns history_and_returns(const Prepared& p) {
  const auto& pf = p.portfolio;
  Returns r;
  auto points = core::valuation::portfolio_value_history(pf.holdings, pf.transactions, p.securities, pf.bars,
                                                         p.fx, core::Currency::USD);
  // Without points there is no first or last value for the rate below, so the result stays at zero
  // points and no rate.
  if (points.empty()) return r;
  std::set<core::Date> dates;
  for (const auto& pt : points) dates.insert(core::local_date(pt.at));
  // Traded securities join the held ones, so a position sold in full is still in the set given to
  // trade_flows.
  std::unordered_set<core::SecurityId> held;
  for (const auto& h : pf.holdings) held.insert(h.security_id);
  for (const auto& t : pf.transactions) held.insert(t.security_id);
  auto flows = core::valuation::trade_flows(pf.transactions, held, dates, p.securities, pf.bars, p.fx,
                                            core::Currency::USD);
  auto index = core::time_weighted_return_with_flows(points, flows);
  // The index is not returned, so this keeps its computation from being dropped.
  benchmark::DoNotOptimize(index);
  r.points = points.size();
  r.money_weighted = core::window_money_weighted_return(points.front().at, points.front().value,
                                                        points.back().at, points.back().value, flows);
  return r;
}

void BM_ValueHistory(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  size_t peak = 0, points = 0;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    auto history =
        core::valuation::portfolio_value_history(p.portfolio.holdings, p.portfolio.transactions, p.securities,
                                                 p.portfolio.bars, p.fx, core::Currency::USD);
    points = history.size();
    // The previous iteration's history is gone before the next reset, so it does not count in the
    // new base; the largest difference of the iterations is kept.
    peak = std::max(peak, bench::alloc_meter::peak() - base);
    benchmark::DoNotOptimize(history);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_MB"] = megabytes(peak);
  state.SetLabel(bench::size_name(size_arg(state)));
}
// A fixed three iterations at each size keep the count from depending on how long a call takes.
BENCHMARK(BM_ValueHistory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ValueHistoryAndReturns(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  size_t peak = 0;
  Returns r;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    r = history_and_returns(p);
    peak = std::max(peak, bench::alloc_meter::peak() - base);
  }
  state.counters["points"] = static_cast<double>(r.points);
  state.counters["peak_MB"] = megabytes(peak);
  // The rate is shown as the first eight characters of its text, cut and not rounded.
  state.SetLabel(std::string(bench::size_name(size_arg(state))) +
                 (r.money_weighted ? " mwr " + r.money_weighted->to_string().substr(0, 8) : " mwr none"));
}
BENCHMARK(BM_ValueHistoryAndReturns)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Reference: one forward sweep over the same bars in Decimal, each day's close times a
// fixed quantity summed per day.
void BM_ReferenceForwardSweep(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  for (auto _ : state) {
    std::map<core::Date, core::Decimal> by_day;
    // With prices 20 and 30 on one UTC day, that day's sum is 20 * 10 + 30 * 10 = 500; no currency
    // is converted.
    const core::Decimal quantity(10);
    for (const auto& [id, bars] : p.portfolio.bars)
      for (const auto& b : bars) by_day[core::utc_date(b.ts)] += b.price() * quantity;
    benchmark::DoNotOptimize(by_day);
  }
  state.counters["bars"] = static_cast<double>(p.portfolio.bar_count());
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_ReferenceForwardSweep)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_BuildLots(benchmark::State& state) {
  const auto txns = bench::lot_position(static_cast<int>(state.range(0)));
  const auto method = static_cast<core::LotMethod>(state.range(1));
  size_t open = 0;
  for (auto _ : state) {
    auto book = core::lots::build_lots(txns, method, {});
    open = book.lots.size();
    benchmark::DoNotOptimize(book);
  }
  state.counters["open_lots"] = static_cast<double>(open);
  state.SetLabel(method == core::LotMethod::Fifo ? "fifo" : "lifo");
}
// The product gives six runs: each of the three lengths under both methods.
BENCHMARK(BM_BuildLots)
    ->ArgsProduct({{1'000, 8'000, 16'000},
                   {static_cast<int>(core::LotMethod::Fifo), static_cast<int>(core::LotMethod::Lifo)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reference: one pass summing each transaction's quantity and amount.
void BM_ReferenceLotPass(benchmark::State& state) {
  const auto txns = bench::lot_position(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    core::Decimal q, cost;
    for (const auto& t : txns) {
      q += t.quantity;
      cost += t.amount.amount;
    }
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(cost);
  }
}
// The same length as the largest lot run, so those two times can be set side by side.
BENCHMARK(BM_ReferenceLotPass)->Arg(16'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The investor-side flows of the L portfolio's trades and the final value as the last.
std::vector<core::DatedFlow> many_flows(size_t count) {
  const Prepared& p = prepared(Size::L);
  std::vector<core::DatedFlow> flows;
  for (const auto& t : p.portfolio.transactions) {
    // Leaves a place for the closing flow: a count of 62,000 takes at most 61,999 trades.
    if (flows.size() + 1 >= count) break;
    if (t.kind != core::TransactionKind::Buy && t.kind != core::TransactionKind::Sell) continue;
    auto usd = p.fx.convert(core::Currency::USD, t.amount.amount, t.amount.currency);
    // A trade that cannot be converted to USD is left out, so fewer flows than asked for may come
    // back.
    if (!usd) continue;
    flows.push_back({core::start_of_day(t.trade_date), core::Money{-*usd, core::Currency::USD}});
  }
  core::Decimal paid;
  // Subtracting undoes the negation above: converted amounts of 100 and 50 become flows of -100
  // and -50, paid is 150, and the final flow is 300.
  for (const auto& f : flows) paid -= f.amount.amount;
  flows.push_back(
      {core::start_of_day(p.portfolio.last_day), core::Money{paid * core::Decimal(2), core::Currency::USD}});
  return flows;
}

void BM_Xirr(benchmark::State& state) {
  const auto flows = many_flows(static_cast<size_t>(state.range(0)));
  std::string rate = "none";
  for (auto _ : state) {
    auto r = core::returns::xirr(flows);
    if (r) rate = r->to_string().substr(0, 8);
    benchmark::DoNotOptimize(r);
  }
  state.counters["flows"] = static_cast<double>(flows.size());
  state.SetLabel("rate " + rate);
}
BENCHMARK(BM_Xirr)->Arg(62'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered before it started;
// a program can hold this line only once.
BENCHMARK_MAIN();
