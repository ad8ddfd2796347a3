// The security page's id resolution and held flag per call over the L portfolio (100,000
// transactions, its position rows and 500 securities): a ticker found among the rows, one
// known only to the securities, one known nowhere; the held flag for a security bought
// early, for one whose first buy is late, and for an id with no rows (the whole list).

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/security/security_id.h"
#include "bench/support/portfolio.h"
#include "core/unicode.h"

namespace {

using namespace vek;

struct Fixture {
  std::vector<app::state::TransactionRow> transactions;
  std::vector<app::state::PositionRow> positions;
  std::vector<core::Security> securities;
  std::string last_position_ticker;
  std::string unheld_ticker;
  std::string early_id;
  std::string late_id;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    const bench::Portfolio p = bench::generate(bench::Size::L);
    Fixture out;
    out.securities = p.securities;
    for (const core::Transaction& t : p.transactions) {
      app::state::TransactionRow row;
      row.id = t.id.str();
      row.security_id = t.security_id.str();
      row.kind = t.kind;
      out.transactions.push_back(std::move(row));
    }
    for (const core::Holding& h : p.holdings) {
      app::state::PositionRow row;
      row.security_id = h.security_id.str();
      row.account_id = h.account_id.str();
      row.symbol = h.security_id.str();
      out.positions.push_back(std::move(row));
    }
    out.last_position_ticker = core::unicode::ascii_lower(out.positions.back().symbol);
    for (const core::Security& s : p.securities) {
      bool held = false;
      for (const auto& r : out.positions) held = held || r.security_id == s.id.str();
      if (!held) out.unheld_ticker = core::unicode::ascii_lower(*s.ticker);
    }
    for (const auto& t : out.transactions)
      if (t.kind == core::TransactionKind::Buy) {
        out.early_id = t.security_id;
        break;
      }
    // The security whose first buy, sell or dividend comes last in the list.
    std::vector<std::string> seen;
    for (const auto& t : out.transactions) {
      if (t.kind != core::TransactionKind::Buy && t.kind != core::TransactionKind::Sell &&
          t.kind != core::TransactionKind::Dividend)
        continue;
      bool known = false;
      for (const auto& id : seen) known = known || id == t.security_id;
      if (!known) seen.push_back(t.security_id);
    }
    out.late_id = seen.back();
    return out;
  }();
  return f;
}

void resolve(benchmark::State& state, const std::string& symbol) {
  const Fixture& f = fixture();
  const vek::app::security::SecurityRef ref{symbol, "", std::nullopt};
  for (auto _ : state)
    benchmark::DoNotOptimize(vek::app::security::resolve_security_id(ref, f.positions, f.securities));
  state.counters["positions"] = static_cast<double>(f.positions.size());
}

void BM_ResolveFromPositionRow(benchmark::State& state) { resolve(state, fixture().last_position_ticker); }
BENCHMARK(BM_ResolveFromPositionRow);

void BM_ResolveFromSecurities(benchmark::State& state) {
  resolve(state, fixture().unheld_ticker.empty() ? std::string("xaaa") : fixture().unheld_ticker);
}
BENCHMARK(BM_ResolveFromSecurities);

void BM_ResolveUnknownTicker(benchmark::State& state) { resolve(state, " nothing.here "); }
BENCHMARK(BM_ResolveUnknownTicker);

void held(benchmark::State& state, const std::string& id) {
  const Fixture& f = fixture();
  const std::optional<std::string> target = id;
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::security::security_is_held(target, f.transactions));
  state.counters["transactions"] = static_cast<double>(f.transactions.size());
}

void BM_SecurityIsHeldEarly(benchmark::State& state) { held(state, fixture().early_id); }
BENCHMARK(BM_SecurityIsHeldEarly);

void BM_SecurityIsHeldLate(benchmark::State& state) { held(state, fixture().late_id); }
BENCHMARK(BM_SecurityIsHeldLate);

void BM_SecurityIsHeldNone(benchmark::State& state) { held(state, "NOT-A-SECURITY"); }
BENCHMARK(BM_SecurityIsHeldNone);

}  // namespace
