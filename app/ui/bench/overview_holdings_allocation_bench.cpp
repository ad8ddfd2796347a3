// The overview's holdings and allocation bodies over the seeded L portfolio (20 accounts,
// 500 securities), valued as the snapshot values it: the holdings body ranked and by
// account, and the allocation body (slices, items and views) for each dimension, each
// built offscreen and laid out once on the UI thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>
#include <utility>

#include "app/logic/main/workers/snapshot/allocation.h"
#include "app/logic/main/workers/snapshot/valuation.h"
#include "app/logic/state/app_state.h"
#include "app/logic/views/overview_grid/renderer.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/views/overview_grid/allocation_widget_view.h"
#include "app/ui/views/overview_grid/holdings_widget_view.h"
#include "bench/portfolio.h"
#include "data/regions/dataset.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
namespace logic = vek::app::overview_grid;
namespace snapshot = vek::app::main::snapshot;
using vek::data::config::WidgetSize;

// A generated portfolio is valued once and kept in a window state that both benchmarks share; what
// they time is a body's build, layout and first events in a fresh window. The shared state is made
// on first use, before the timed loop, so the valuation is in no result. Each pass builds its body
// in a child of the shared scope, so the body's reactive parts can be dropped while the state
// stays.
vek::app::state::PortfolioSnapshot large_snapshot() {
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
  vek::app::main::AccountsById accounts;
  // The three maps hold pointers to p's own elements, so p has to outlive them and its lists must
  // not change while they are in use.
  for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
  vek::app::main::SecuritiesById securities;
  for (const auto& s : p.securities) securities[s.id.str()] = &s;
  snapshot::QuotesById quotes;
  for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
  snapshot::Valuation v = snapshot::value_portfolio(accounts, p.holdings, securities, quotes, p.fx_rates(),
                                                    vek::core::Currency::USD);
  vek::app::state::PortfolioSnapshot out;
  out.positions = std::move(v.positions);
  out.accounts = std::move(v.accounts);
  // Takes the same maps and rates as the valuation above, so the slices and the positions rest on
  // the same holdings and prices.
  out.allocation = snapshot::allocation_inputs(p.holdings, accounts, securities, quotes, p.fx_rates(),
                                               vek::core::Currency::USD, {}, vek::data::regions::dataset());
  return out;
}

struct Bed {
  vek::reactive::Scope scope;
  vek::app::state::AppState state;
};

// The first caller builds the bed and later callers get the same one. It is held by pointer and
// not deleted, so no destructor of it runs at process exit.
Bed& bed() {
  static Bed* b = [] {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-holdings");
    vek::app::ui::test_support::install_default_theme();
    // The state starts as a default value and is replaced on the next line, because the real one
    // is created inside the scope, which has to exist first.
    auto* out = new Bed{vek::reactive::Scope::root().child(), {}};
    out->state = out->scope.run([] { return vek::app::state::AppState::create_empty(); });
    out->state.portfolio.total_value_text.set("$1,000,000.00");
    out->state.portfolio.portfolio_snapshot.set(large_snapshot());
    return out;
  }();
  return *b;
}

// Builds the body in a window of the card's body size, lays it out once and drops it
// untimed.
template <class Build>
void time_body(benchmark::State& state, Build build) {
  Bed& b = bed();
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(596, 333);
    const vek::reactive::Scope scope = b.scope.child();
    QWidget* body = scope.run([&] { return build(b.state); });
    body->setParent(window);
    // The window owns the body from here, so the one delete below takes both.
    body->resize(596, 333);
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    // The widgets go while the scope they were built in still stands. Events that either step
    // leaves behind are run before the clock starts again, or the next pass would pay for them.
    delete window;
    scope.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_HoldingsBody(benchmark::State& state) {
  const bool by_account = state.range(0) != 0;
  time_body(state, [&](const vek::app::state::AppState& s) {
    return ov::holdings_widget_body(s, "movers", logic::body_height(WidgetSize::L), by_account);
  });
  state.SetLabel(by_account ? "by account" : "ranked");
}
BENCHMARK(BM_HoldingsBody)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AllocationBody(benchmark::State& state) {
  static const char* kDims[] = {"class", "sector", "region", "account", "account_type", "custom"};
  // The argument is an index into the table, so the range registered below has to match its six
  // entries: 1 is "sector", 5 is "custom".
  const std::string dim = kDims[state.range(0)];
  logic::AllocationOptions options;
  options.dim = dim;
  options.legend = "both";
  time_body(state, [&](const vek::app::state::AppState& s) {
    // The slices are worked out inside the build, so their cost is part of the time. The sector
    // profiles go in by address, so that pointer is used only while the callback has the snapshot.
    const auto slices =
        s.portfolio.portfolio_snapshot.with_untracked([&](const vek::app::state::PortfolioSnapshot& p) {
          return logic::widget_slices(
              {p.allocation, p.accounts, &p.sector_profiles, vek::core::Currency::USD}, options);
        });
    return ov::allocation_widget_body(s, options, WidgetSize::L, slices, logic::size_bucket(596, 333));
  });
  state.SetLabel(dim);
}
BENCHMARK(BM_AllocationBody)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
