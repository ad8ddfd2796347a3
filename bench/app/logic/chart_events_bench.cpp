// The chart page's events store built from the L portfolio's 100,000 transactions and its
// notes (with the tag memberships), a four-subject pane's markers gathered from it, one
// wheel step of the pane's pan and zoom, and the performance page's marker effect (a store
// of the trades alone and its marker list) on L.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/chart/shell/pan_zoom.h"
#include "app/logic/pages/performance/range_effects.h"
#include "app/logic/window/charts/events_store.h"
#include "bench/support/portfolio.h"

namespace {

namespace es = vek::app::events_store;
using vek::app::state::TransactionRow;

// Prepares the L portfolio once in the shapes the events store takes, then times building the
// store, querying it and deriving trade markers, plus the pan and zoom arithmetic, which uses none
// of this data. The inputs live in one function-local static that the store benchmarks share, and
// store_inputs lends them out by pointer. The marker query builds its store before the loop, while
// the performance benchmark rebuilds its store on every pass because that cost is part of what it
// measures.
struct Inputs {
  std::vector<TransactionRow> rows;
  std::vector<vek::core::UserEvent> notes;
  std::vector<vek::core::Security> securities;
  vek::app::state::SymbolTagMap symbol_tags;
  vek::app::state::TagColorMap tags;
};

// The first caller pays for generating and converting the portfolio; later calls return the same
// object. Callers fetch it before their timed loop, which keeps that cost out of the figures.
const Inputs& large() {
  static const Inputs in = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    Inputs out;
    out.rows.reserve(p.transactions.size());
    for (const auto& t : p.transactions) {
      TransactionRow r;
      r.id = t.id.str();
      r.account_id = t.account_id.str();
      r.security_id = t.security_id.str();
      r.kind = t.kind;
      r.quantity = t.quantity;
      r.price = t.price.amount;
      r.amount = t.amount.amount;
      r.trade_date = t.trade_date;
      out.rows.push_back(std::move(r));
    }
    out.notes = p.notes;
    out.securities = p.securities;
    // Memberships arrive as flat security and tag pairs, so they are grouped first: pairs (A, x),
    // (B, x), (A, y) become A with [x, y] and B with [x].
    std::unordered_map<vek::core::SecurityId, std::vector<vek::core::TagId>> by_security;
    for (const auto& m : p.tag_members) by_security[m.security].push_back(m.tag);
    auto symbols = std::make_shared<
        std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>>>();
    // The grouping map is local and not read again, so its lists are moved out instead of copied.
    for (auto& [security, tags] : by_security)
      (*symbols)[security] = std::make_shared<const std::vector<vek::core::TagId>>(std::move(tags));
    out.symbol_tags = symbols;
    auto looks = std::make_shared<std::unordered_map<vek::core::TagId, vek::app::state::TagLook>>();
    for (const auto& t : p.tags) (*looks)[t.id] = {t.name, {}};
    out.tags = looks;
    return out;
  }();
  return in;
}

// Rows, securities and notes are passed as addresses inside the argument, which must therefore
// outlive the result; the static from large() does. Without notes, the note and tag fields keep
// their defaults.
es::StoreInputs store_inputs(const Inputs& in, bool with_notes) {
  es::StoreInputs s;
  s.transactions = &in.rows;
  s.securities = &in.securities;
  if (with_notes) {
    s.notes = &in.notes;
    s.symbol_tags = in.symbol_tags;
    s.tags = in.tags;
  }
  return s;
}

void BM_EventsStoreBuildL(benchmark::State& state) {
  const Inputs& in = large();
  for (auto _ : state) benchmark::DoNotOptimize(es::build(store_inputs(in, true)));
}
BENCHMARK(BM_EventsStoreBuildL)->Unit(benchmark::kMillisecond);

void BM_MarkersForFourSubjectsL(benchmark::State& state) {
  const Inputs& in = large();
  const es::EventsStore store = es::build(store_inputs(in, true));
  std::vector<es::MarkerKey> keys;
  // Up to three securities and one tag make the four subjects; a smaller portfolio gives fewer
  // keys rather than an out-of-range read.
  for (size_t i = 0; i < 3 && i < in.securities.size(); ++i)
    keys.push_back({es::kSecurityKey, in.securities[i].id.str()});
  // The map is unordered, so which tag comes first is not specified.
  if (in.tags && !in.tags->empty()) keys.push_back({es::kTagKey, in.tags->begin()->first.str()});
  for (auto _ : state) benchmark::DoNotOptimize(es::markers_for_subjects(store, keys));
}
BENCHMARK(BM_MarkersForFourSubjectsL)->Unit(benchmark::kMicrosecond);

void BM_PanZoomWindow(benchmark::State& state) {
  double delta = 3;
  for (auto _ : state) {
    // The sign flips before each call, so the calls receive -30, 30, -30 and so on. The other
    // arguments are constants and the result is not fed back, so the window never drifts towards a
    // limit.
    delta = -delta;
    benchmark::DoNotOptimize(vek::app::chart_shell::pan_zoom_window(false, 1.6e9, 1.7e9, 1.65e9, 4,
                                                                    delta * 10, 1.5e9, 1.72e9, 900));
  }
}
BENCHMARK(BM_PanZoomWindow)->Unit(benchmark::kNanosecond);

void BM_PerformanceMarkersL(benchmark::State& state) {
  const Inputs& in = large();
  for (auto _ : state) {
    const es::EventsStore store = es::build(store_inputs(in, false));
    benchmark::DoNotOptimize(vek::app::performance::trade_markers(store));
  }
}
BENCHMARK(BM_PerformanceMarkersL)->Unit(benchmark::kMillisecond);

}  // namespace
