// The Overview page offscreen over the seeded L portfolio's accounts and positions: the
// page's build with the Default layout, laid out once; and one frame of a card dragged
// over a grid of 30 widgets in customizing mode (the target slot, the placements and the
// cards' restyle, then the relayout and repaint the frame shows), each timed on the UI
// thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "bench/app/ui/overview_bench_window.h"
#include "bench/support/portfolio.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
using vek::data::config::WidgetPref;
using vek::data::config::WidgetSize;

// The L portfolio as the page reads it: its accounts and one position per holding.
void seed_large(const vek::app::state::AppState& s) {
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
  vek::app::state::PortfolioSnapshot snap;
  for (const vek::core::Holding& h : p.holdings) {
    vek::app::state::PositionRow row;
    row.security_id = h.security_id.str();
    row.account_id = h.account_id.str();
    row.symbol = h.security_id.str();
    snap.positions.push_back(std::move(row));
  }
  s.portfolio.snapshot_row_count.set(snap.positions.size());
  s.portfolio.accounts.set(p.accounts);
  s.portfolio.portfolio_snapshot.set(std::move(snap));
}

std::vector<WidgetPref> thirty_widgets() {
  static const char* kKinds[] = {"metric", "income", "activity", "market", "tags", "risk"};
  static const WidgetSize kSizes[] = {WidgetSize::S, WidgetSize::T, WidgetSize::M, WidgetSize::S,
                                      WidgetSize::S};
  std::vector<WidgetPref> out;
  for (int i = 0; i < 30; ++i) {
    WidgetPref w;
    w.id = "w" + std::to_string(100 + i);
    w.kind = kKinds[i % 6];
    w.size = kSizes[i % 5];
    out.push_back(std::move(w));
  }
  return out;
}

void BM_OverviewPageBuild(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-overview-page");
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  seed_large(s);
  s.layout.overview_layout.set(vek::app::window::default_overview_layout("Default"));
  vek::bench::time_fresh_window(state, scope, 1280, 820, [&] { return ov::overview_page(s); });
  scope.dispose();
}
BENCHMARK(BM_OverviewPageBuild)->Unit(benchmark::kMillisecond);

void BM_OverviewDragFrame(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-overview-page");
  const auto w = vek::bench::overview_window([](const vek::app::state::AppState& s) {
    seed_large(s);
    s.layout.overview_layout.set(thirty_widgets());
    s.layout.customize_overview.set(true);
  });
  // The first card lifted, then carried across the grid, a frame a step.
  vek::bench::drag_frames(state, *w->parts.grid->sortable_state(), "w100", {40, 40}, {60, 60}, {1040, 740});
}
BENCHMARK(BM_OverviewDragFrame)->Unit(benchmark::kMillisecond);

// One card of each of the nine kinds built offscreen over the L portfolio with the Overview
// showing, its first derivation included, laid out once; the kinds in catalog order.
void BM_OverviewCardBuild(benchmark::State& state) {
  vek::bench::ensure_overview_application("vek-bench-overview-page");
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  seed_large(s);
  s.nav.current_view.set(vek::app::state::View::Overview);
  const auto& card = vek::app::catalog::cards().at(static_cast<size_t>(state.range(0)));
  WidgetPref w;
  w.id = "w100";
  w.kind = std::string(card.id);
  w.size = card.sizes.back();
  w.options = vek::app::catalog::default_card_options(card.id);
  const auto ctx = scope.run([&] { return vek::app::overview_grid::make_overview_ctx(s); });
  vek::bench::time_fresh_window(state, scope, 600, 400, [&] { return ov::render_widget(ctx, w, false); });
  state.SetLabel(std::string(card.id));
  scope.dispose();
}
BENCHMARK(BM_OverviewCardBuild)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
