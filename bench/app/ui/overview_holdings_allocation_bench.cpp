// The overview's holdings and allocation bodies over the seeded portfolios, valued as the
// snapshot values them: the holdings body ranked and by account at M and L (20 accounts,
// 500 securities) and a frame of the by-account list scrolled, and the allocation body (slices, items and
// views) for each dimension at L, each built offscreen and laid out once on the UI thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QWidget>
#include <string>
#include <utility>

#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/services/workers/snapshot/allocation.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/pages/overview_grid/allocation_widget_view.h"
#include "app/ui/pages/overview_grid/holdings_widget_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "data/regions/dataset.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
namespace logic = vek::app::overview_grid;
namespace snapshot = vek::app::services::snapshot;
using vek::data::config::WidgetSize;

vek::app::state::PortfolioSnapshot valued_snapshot(vek::bench::Size size) {
  const vek::bench::Portfolio p = vek::bench::generate(size);
  vek::app::window::AccountsById accounts;
  for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
  vek::app::window::SecuritiesById securities;
  for (const auto& s : p.securities) securities[s.id.str()] = &s;
  vek::app::services::snapshot::QuotesById quotes;
  for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
  vek::app::services::snapshot::Valuation v = vek::app::services::snapshot::value_portfolio(
      accounts, p.holdings, securities, quotes, p.fx_rates(), vek::core::Currency::USD);
  vek::app::state::PortfolioSnapshot out;
  out.positions = std::move(v.positions);
  out.accounts = std::move(v.accounts);
  out.allocation = vek::app::services::snapshot::allocation_inputs(p.holdings, accounts, securities, quotes,
                                                                   p.fx_rates(), vek::core::Currency::USD, {},
                                                                   vek::data::regions::dataset());
  return out;
}

struct Bed {
  vek::reactive::Scope scope;
  vek::app::state::AppState state;
};

Bed* make_bed(vek::bench::Size size) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-holdings");
  vek::app::ui::test_support::install_default_theme();
  auto* out = new Bed{vek::reactive::Scope::root().child(), {}};
  out->state = out->scope.run([] { return vek::app::state::AppState::create_empty(); });
  out->state.portfolio.total_value_text.set("$1,000,000.00");
  out->state.portfolio.portfolio_snapshot.set(valued_snapshot(size));
  return out;
}

Bed& bed(vek::bench::Size size = vek::bench::Size::L) {
  static Bed* medium = nullptr;
  static Bed* large = nullptr;
  Bed*& b = size == vek::bench::Size::M ? medium : large;
  if (!b) b = make_bed(size);
  return *b;
}

// The lines the by-account list has built.
size_t built_lines(QWidget* body) {
  auto* lines = body->findChild<vek::app::ui::components::table::VirtualRows*>(
      QStringLiteral("overview-holdings-account-lines"));
  return lines ? lines->line_views() : 0;
}

// Builds the body in a window of the card's body size, lays it out once and drops it
// untimed.
template <class Build>
void time_body(benchmark::State& state, Bed& b, Build build) {
  size_t lines = 0;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(596, 333);
    const vek::reactive::Scope scope = b.scope.child();
    QWidget* body = scope.run([&] { return build(b.state); });
    body->setParent(window);
    body->resize(596, 333);
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    lines = built_lines(body);
    delete window;
    scope.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  if (lines != 0) state.counters["lines_built"] = static_cast<double>(lines);
}

void BM_HoldingsBody(benchmark::State& state) {
  const bool by_account = state.range(0) != 0;
  const vek::bench::Size size = state.range(1) != 0 ? vek::bench::Size::L : vek::bench::Size::M;
  Bed& b = bed(size);
  time_body(state, b, [&](const vek::app::state::AppState& s) {
    return ov::holdings_widget_body(s, "movers", logic::body_height(WidgetSize::L), by_account);
  });
  state.counters["positions"] = static_cast<double>(
      b.state.portfolio.portfolio_snapshot.with_untracked([](const auto& p) { return p.positions.size(); }));
  state.SetLabel(std::string(by_account ? "by account " : "ranked ") + vek::bench::size_name(size));
}
BENCHMARK(BM_HoldingsBody)
    ->ArgNames({"by_account", "large"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One frame of the by-account list scrolled by a screenful: the lines that come into view
// built, those that leave dropped, and the frame laid out; down to the end and back.
void BM_HoldingsByAccountScroll(benchmark::State& state) {
  const vek::bench::Size size = state.range(0) != 0 ? vek::bench::Size::L : vek::bench::Size::M;
  Bed& b = bed(size);
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(596, 333);
  const vek::reactive::Scope scope = b.scope.child();
  QWidget* body = scope.run(
      [&] { return ov::holdings_widget_body(b.state, "movers", logic::body_height(WidgetSize::L), true); });
  body->setParent(&window);
  body->resize(596, 333);
  window.show();
  QCoreApplication::processEvents();
  auto* lines = body->findChild<vek::app::ui::components::table::VirtualRows*>(
      QStringLiteral("overview-holdings-account-lines"));
  if (!lines) {
    state.SkipWithError("no by-account list");
    scope.dispose();
    return;
  }
  QScrollBar* bar = lines->verticalScrollBar();
  int step = bar->pageStep();
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    bar->setValue(bar->value() + step);
    QCoreApplication::processEvents();
  }
  state.counters["lines_built"] = static_cast<double>(lines->line_views());
  state.SetLabel(vek::bench::size_name(size));
  scope.dispose();
}
BENCHMARK(BM_HoldingsByAccountScroll)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AllocationBody(benchmark::State& state) {
  static const char* kDims[] = {"class", "sector", "region", "account", "account_type", "custom"};
  const std::string dim = kDims[state.range(0)];
  logic::AllocationOptions options;
  options.dim = dim;
  options.legend = "both";
  time_body(state, bed(), [&](const vek::app::state::AppState& s) {
    const auto slices =
        s.portfolio.portfolio_snapshot.with_untracked([&](const vek::app::state::PortfolioSnapshot& p) {
          return logic::widget_slices(
              {p.allocation, p.accounts, &p.sector_profiles, vek::core::Currency::USD}, options);
        });
    return ov::allocation_widget_body(s, options, WidgetSize::L, slices, logic::size_bucket(596, 333),
                                      std::string(logic::kNoHoldings));
  });
  state.SetLabel(dim);
}
BENCHMARK(BM_AllocationBody)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
