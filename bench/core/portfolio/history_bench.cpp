// The portfolio's value history with its time- and money-weighted returns on generated
// S, M and L portfolios, the tax lots of one long position, and XIRR over many flows.
// Each path sits beside a plain reference run in the same process, so the ratio holds
// on a loaded machine. "peak_MB" is the heap one call needed beyond what was in use.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "bench/support/alloc_meter.h"
#include "bench/support/portfolio.h"
#include "core/cost_basis.h"
#include "core/lots.h"
#include "core/returns.h"
#include "core/valuation.h"

namespace {

using namespace vek;
using bench::Size;

struct Prepared {
  bench::Portfolio portfolio;
  core::valuation::SecurityMap securities;
  core::FxRates fx;
};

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
  if (points.empty()) return r;
  std::set<core::Date> dates;
  for (const auto& pt : points) dates.insert(core::local_date(pt.at));
  std::unordered_set<core::SecurityId> held;
  for (const auto& h : pf.holdings) held.insert(h.security_id);
  for (const auto& t : pf.transactions) held.insert(t.security_id);
  auto flows = core::valuation::trade_flows(pf.transactions, held, dates, p.securities, pf.bars, p.fx,
                                            core::Currency::USD);
  auto index = core::time_weighted_return_with_flows(points, flows);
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
    peak = std::max(peak, bench::alloc_meter::peak() - base);
    benchmark::DoNotOptimize(history);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_MB"] = megabytes(peak);
  state.SetLabel(bench::size_name(size_arg(state)));
}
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
  state.SetLabel(std::string(bench::size_name(size_arg(state))) +
                 (r.money_weighted ? " mwr " + r.money_weighted->to_string().substr(0, 8) : " mwr none"));
}
// XL (3) beside L: the same bars under ten times the transactions.
BENCHMARK(BM_ValueHistoryAndReturns)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Reference: one forward sweep over the same bars in Decimal, each day's close times a
// fixed quantity summed per day.
void BM_ReferenceForwardSweep(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  for (auto _ : state) {
    std::map<core::Date, core::Decimal> by_day;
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

// The running cost basis of every security over the whole ledger, as the agent's cost
// basis and valuation series read it.
void BM_PositionLotsWholeLedger(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  size_t points = 0;
  for (auto _ : state) {
    auto history = core::cost_basis::position_lots(p.portfolio.transactions, p.fx, core::Currency::USD);
    points = 0;
    for (const auto& [id, entries] : history) points += entries.size();
    benchmark::DoNotOptimize(history);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["rows"] = static_cast<double>(p.portfolio.transactions.size());
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_PositionLotsWholeLedger)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tax lots of every (account, security) position over the whole ledger, first in first
// out, as the realized gain and the ledger's positions take them: the rows grouped by
// position, then each group's lots.
void BM_TaxLotsEveryPosition(benchmark::State& state) {
  const Prepared& p = prepared(size_arg(state));
  size_t open = 0;
  for (auto _ : state) {
    std::map<std::pair<std::string, std::string>, std::vector<core::Transaction>> groups;
    for (const core::Transaction& t : p.portfolio.transactions)
      groups[{t.account_id.str(), t.security_id.str()}].push_back(t);
    open = 0;
    for (const auto& [key, rows] : groups)
      open += core::lots::build_lots(rows, core::LotMethod::Fifo, {}).lots.size();
    benchmark::DoNotOptimize(open);
  }
  state.counters["open_lots"] = static_cast<double>(open);
  state.counters["rows"] = static_cast<double>(p.portfolio.transactions.size());
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_TaxLotsEveryPosition)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_ReferenceLotPass)->Arg(16'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whether every security's bars of the L portfolio are in time order, as each valuation
// asks before it walks them: a pass over every time (0), what the column was before, or
// the order the column keeps as it is filled (1).
void BM_BarsOrderCheck(benchmark::State& state) {
  static const core::valuation::SeriesMap series =
      core::valuation::series_map(prepared(Size::L).portfolio.bars);
  const bool kept = state.range(0) == 1;
  size_t bars = 0;
  for (const auto& [id, s] : series) bars += s.size();
  for (auto _ : state) {
    size_t ordered = 0;
    for (const auto& [id, s] : series)
      ordered += kept ? s.ts.ascending() : std::is_sorted(s.ts.begin(), s.ts.end());
    benchmark::DoNotOptimize(ordered);
  }
  state.counters["securities"] = static_cast<double>(series.size());
  state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_BarsOrderCheck)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The investor-side flows of the L portfolio's trades and the final value as the last.
std::vector<core::DatedFlow> many_flows(size_t count) {
  const Prepared& p = prepared(Size::L);
  std::vector<core::DatedFlow> flows;
  for (const auto& t : p.portfolio.transactions) {
    if (flows.size() + 1 >= count) break;
    if (t.kind != core::TransactionKind::Buy && t.kind != core::TransactionKind::Sell) continue;
    auto usd = p.fx.convert(core::Currency::USD, t.amount.amount, t.amount.currency);
    if (!usd) continue;
    flows.push_back({*core::start_of_day(t.trade_date), core::Money{-*usd, core::Currency::USD}});
  }
  core::Decimal paid;
  for (const auto& f : flows) paid -= f.amount.amount;
  flows.push_back(
      {*core::start_of_day(p.portfolio.last_day), core::Money{paid * core::Decimal(2), core::Currency::USD}});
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

// The peer side by side: the same portfolio as an hledger journal, daily market prices
// and exchange rates included, each trade at its price with its fee, dividends as
// income, splits and transfers against equity; `hledger roi` over the whole span is
// timed against the history with both returns, and the final values must agree to the
// cent. Skipped when hledger is not installed (it is an optional benchmark package).
std::string journal_of(const bench::Portfolio& pf) {
  std::map<core::SecurityId, std::string> symbol;
  for (size_t i = 0; i < pf.securities.size(); ++i)
    symbol[pf.securities[i].id] = "\"S" + std::to_string(i) + "\"";
  std::map<core::AccountId, std::string> account;
  for (size_t i = 0; i < pf.accounts.size(); ++i)
    account[pf.accounts[i].id] = "assets:inv:a" + std::to_string(i);
  std::string out;
  out.reserve(pf.bar_count() * 40 + pf.transactions.size() * 160);
  for (const auto& r : pf.fx)
    out += "P " + core::format_date(r.date) + " " + std::string(core::code(r.currency)) + " " +
           r.usd_per_unit.to_string() + " USD\n";
  for (const auto& s : pf.securities) {
    auto list = pf.bars.find(s.id);
    if (list == pf.bars.end()) continue;
    const std::string tail = " " + symbol[s.id] + " ";
    const std::string cur = " " + std::string(core::code(s.currency)) + "\n";
    for (const auto& b : list->second)
      out += "P " + core::format_date(core::utc_date(b.ts)) + tail + b.price().to_string() + cur;
  }
  std::map<std::pair<core::AccountId, core::SecurityId>, core::Decimal> held;
  for (const auto& t : pf.transactions) {
    const std::string day = core::format_date(t.trade_date), cur(core::code(t.amount.currency));
    const std::string& inv = account[t.account_id];
    const std::string& sym = symbol[t.security_id];
    core::Decimal& q = held[{t.account_id, t.security_id}];
    const std::string at = " @ " + t.price.amount.to_string() + " " + cur + "\n";
    switch (t.kind) {
      case core::TransactionKind::Buy:
      case core::TransactionKind::Sell: {
        const core::Decimal moved = t.kind == core::TransactionKind::Buy ? t.quantity : -t.quantity;
        q += moved;
        out += day + " trade\n    " + inv + "  " + moved.to_string() + " " + sym + at;
        if (t.fees) out += "    expenses:fees  " + t.fees->amount.to_string() + " " + cur + "\n";
        out += "    assets:cash\n\n";
        break;
      }
      case core::TransactionKind::Dividend:
        out += day + " dividend\n    assets:cash  " + t.amount.amount.abs().to_string() + " " + cur +
               "\n    income:dividends\n\n";
        break;
      case core::TransactionKind::Split: {
        const core::Decimal added = q * (t.quantity - core::Decimal(1));
        q += added;
        if (!added.is_zero())
          out += day + " split\n    " + inv + "  " + added.to_string() + " " + sym + " @ 0 " + cur +
                 "\n    equity:splits  0 " + cur + "\n\n";
        break;
      }
      case core::TransactionKind::Transfer:
        q += t.quantity;
        out += day + " transfer\n    " + inv + "  " + t.quantity.to_string() + " " + sym + at +
               "    equity:transfers\n\n";
        break;
      default: break;
    }
  }
  return out;
}

// The "Value (end)" cell of roi's one-period table, in USD.
std::optional<core::Decimal> roi_end_value(const std::string& table) {
  const auto header = table.find("Value (end)");
  if (header == std::string::npos) return std::nullopt;
  size_t column = 0;
  for (size_t i = table.rfind('\n', header) + 1; i < header; ++i) column += table[i] == '|';
  const auto row_start = table.find("\n| 1 ", header);
  if (row_start == std::string::npos) return std::nullopt;
  size_t i = row_start + 1, seen = 0;
  while (i < table.size() && seen < column) seen += table[i++] == '|';
  const auto end = table.find('|', i);
  std::string cell = table.substr(i, end - i);
  std::string digits;
  for (char c : cell)
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
  auto d = core::Decimal::parse(digits);
  if (!d) return std::nullopt;
  return *d;
}

void BM_PeerHledgerRoi(benchmark::State& state) {
  if (std::system("command -v hledger >/dev/null 2>&1") != 0) {
    state.SkipWithError("hledger is not installed");
    return;
  }
  // hledger takes ten minutes at M, half of a whole benchmark run; L holds five times the
  // prices. Both are asked for by name.
  if (size_arg(state) == Size::M && !std::getenv("VEK_BENCH_HLEDGER_M")) {
    state.SkipWithError("hledger at M runs for ten minutes; set VEK_BENCH_HLEDGER_M=1 to run it");
    return;
  }
  if (size_arg(state) == Size::L && !std::getenv("VEK_BENCH_HLEDGER_L")) {
    state.SkipWithError("hledger at L runs for hours; set VEK_BENCH_HLEDGER_L=1 to run it");
    return;
  }
  const Prepared& p = prepared(size_arg(state));
  const auto& pf = p.portfolio;
  const auto path =
      std::filesystem::temp_directory_path() /
      ("vek-bench-" + std::to_string(::getpid()) + "-" + bench::size_name(size_arg(state)) + ".journal");
  {
    std::ofstream f(path);
    f << journal_of(pf);
  }
  const std::string end =
      core::format_date(core::Date{std::chrono::sys_days{pf.last_day} + std::chrono::days{1}});
  const std::string command = "hledger roi -f '" + path.string() +
                              "' --inv assets:inv --pnl 'income|expenses' --value=end,USD -e " + end +
                              " 2>&1";
  double ours_ms = 0, peer_ms = 0;
  std::string table;
  std::optional<core::Decimal> ours_end;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto points = core::valuation::portfolio_value_history(pf.holdings, pf.transactions, p.securities,
                                                           pf.bars, p.fx, core::Currency::USD);
    history_and_returns(p);
    const auto t1 = std::chrono::steady_clock::now();
    if (!points.empty()) ours_end = points.back().value.amount;
    table.clear();
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buf[4096];
      size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) table.append(buf, n);
      ::pclose(pipe);
    }
    const auto t2 = std::chrono::steady_clock::now();
    ours_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    peer_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  std::filesystem::remove(path);
  const auto peer_end = roi_end_value(table);
  state.counters["vek_ms"] = ours_ms;
  state.counters["hledger_ms"] = peer_ms;
  state.counters["ratio"] = ours_ms > 0 ? peer_ms / ours_ms : 0;
  std::string verdict = "no hledger value:\n" + table;
  if (peer_end && ours_end) {
    const core::Decimal a = ours_end->round_dp(2), b = peer_end->round_dp(2);
    verdict = "end " + a.to_string() + (a == b ? " agrees" : " differs from hledger's " + b.to_string());
  }
  state.SetLabel(std::string(bench::size_name(size_arg(state))) + " " + verdict);
}
BENCHMARK(BM_PeerHledgerRoi)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
