// One run of the chart inspector's brush and ribbon effect on L: four panes of L tickers
// over the cached bars of every security and the events store of the 100,000 trades and
// the notes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/shell/inspector_effects.h"
#include "app/logic/window/charts/events_store.h"
#include "bench/support/portfolio.h"

namespace {

namespace es = vek::app::events_store;
namespace cs = vek::app::chart_shell;
namespace state = vek::app::state;

// Runs the brush model and then the ribbon built from it, against one prepared set of data. The
// bed is filled once: bars become a series cache, four of the same securities become panes, and
// transactions and notes become an events store. Each timed pass assembles new inputs that mostly
// point into the bed, so the bed must stay unchanged and alive throughout, which its static
// lifetime gives.
struct Bed {
  vek::core::ChartWorkspace workspace;
  state::SeriesCache cache;
  std::vector<vek::core::Security> securities;
  std::vector<state::TransactionRow> rows;
  std::vector<vek::core::UserEvent> notes;
  es::EventsStore store;
};

const Bed& large() {
  static const Bed bed = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    Bed b;
    b.securities = p.securities;
    std::map<state::SeriesKey, state::CachedSeries> map;
    // The cache covers every security with bars, not just the four on show, so lookups run against
    // a map of full size.
    for (const auto& [id, bars] : p.bars) {
      state::DatedSeries points;
      points.reserve(bars.size());
      for (const vek::core::PriceBar& bar : bars)
        points.push_back({std::chrono::duration_cast<std::chrono::seconds>(bar.ts.time_since_epoch()).count(),
                          bar.price().to_double()});
      // Only the dated prices are filled in; the second member stays empty.
      map[{state::SeriesKind::Security, id.str()}] = state::CachedSeries{points, {}};
    }
    b.cache = state::series_cache_of(std::move(map));
    b.workspace.id = vek::core::WorkspaceId("ws-bench");
    b.workspace.layout = vek::core::LayoutPreset::TwoByTwo;
    b.workspace.time_range = {vek::core::TimeRange::Kind::Year1};
    // Panes are taken from the bars rather than the securities list, so each pane's subject has an
    // entry in the cache above.
    for (const auto& [id, bars] : p.bars) {
      if (b.workspace.panes.size() == 4) break;
      vek::core::Pane pane;
      pane.symbols.push_back({vek::core::PaneSubject::Kind::Ticker, id.str()});
      b.workspace.panes.push_back(std::move(pane));
    }
    for (const auto& t : p.transactions) {
      state::TransactionRow r;
      r.id = t.id.str();
      r.account_id = t.account_id.str();
      r.security_id = t.security_id.str();
      r.kind = t.kind;
      r.quantity = t.quantity;
      r.price = t.price.amount;
      r.amount = t.amount.amount;
      r.trade_date = t.trade_date;
      b.rows.push_back(std::move(r));
    }
    b.notes = p.notes;
    // The tag fields are not set here, so this store is built from transactions, notes and
    // securities alone.
    es::StoreInputs in;
    in.transactions = &b.rows;
    in.notes = &b.notes;
    in.securities = &b.securities;
    b.store = es::build(in);
    return b;
  }();
  return bed;
}

void BM_InspectorBrushAndRibbonL(benchmark::State& state) {
  const Bed& bed = large();
  vek::app::state::PaneSelection selection;
  // Indexes of all four panes, matching the number made in large().
  selection.selected = {0, 1, 2, 3};
  // Left empty on purpose of the setup: the model gets a valid list with no holdings in it.
  const std::vector<vek::app::state::HoldingRow> rows;
  for (auto _ : state) {
    // Built inside the loop, so filling the inputs, including the copies of the selection and the
    // cache handle, is part of the measured time.
    cs::BrushInputs in;
    in.workspace = &bed.workspace;
    in.selection = selection;
    in.cache = bed.cache;
    in.range = bed.workspace.time_range;
    in.securities = &bed.securities;
    in.events = &bed.store;
    in.rows = &rows;
    // A fixed date instead of the system clock keeps the inputs the same on whichever day the
    // bench runs.
    in.today = vek::core::Date(std::chrono::year{2026} / 6 / 30);
    cs::BrushModel model = cs::brush_model(in);
    // The ribbon reads the markers and brush the model has just produced, so the two calls must
    // stay in this order.
    benchmark::DoNotOptimize(cs::ribbon_data(model.markers, model.brush, std::nullopt));
  }
}
BENCHMARK(BM_InspectorBrushAndRibbonL)->Unit(benchmark::kMicrosecond);

}  // namespace
