// The inspector's Objects tab over four panes of 200 drawings and 8 indicators each: one
// drawing hidden and shown again in turn, timed from the workspace change to the tab laid
// out again (the objects model recomputed, the changed list mirrored, the panel rebuilt),
// against the 16 ms frame; and the model alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/inspector/objects_model.h"
#include "app/ui/pages/chart/inspector/objects_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;

// Times the objects list of a chart workspace twice: through the mounted tab, and as a bare model
// call with no widgets. Both start from the same generated workspace, whose securities list must
// not be empty because panes pick theirs by remainder. The bed owns the signals and the tab; a
// benchmark changes the workspace signal in place and then runs the event loop, so deferred work
// lands inside the measured time. The tab has to go before the scope whose signals it was built
// on.
core::ChartWorkspace big_workspace(const std::vector<core::Security>& securities) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("bench-objects");
  const core::IndicatorKind kinds[] = {core::IndicatorKind::Sma,  core::IndicatorKind::Ema,
                                       core::IndicatorKind::Wma,  core::IndicatorKind::Rsi,
                                       core::IndicatorKind::Macd, core::IndicatorKind::BollingerBands,
                                       core::IndicatorKind::Atr,  core::IndicatorKind::Obv};
  for (size_t p = 0; p < 4; ++p) {
    core::Pane pane;
    const core::Security& sec = securities.at(p % securities.size());
    // A security without a ticker is named by its id, so the pane's symbol and its drawings still
    // agree on one name.
    const std::string ticker = sec.ticker.value_or(sec.id.str());
    pane.symbols.push_back({core::PaneSubject::Kind::Ticker, ticker});
    for (size_t i = 0; i < 200; ++i) {
      core::Drawing d;
      d.kind = static_cast<core::Drawing::Kind>(i % 8);
      // The pane number is part of the id, so ids stay unique across the workspace: drawing 100 of
      // pane 2 is "d-2-100".
      d.id = core::DrawingId("d-" + std::to_string(p) + "-" + std::to_string(i));
      d.from.security = ticker;
      d.at.security = ticker;
      pane.drawings.push_back(std::move(d));
    }
    for (const auto kind : kinds)
      pane.indicators.push_back(app::inspector::default_indicator(kind, core::IndicatorTarget::Main));
    ws.panes.push_back(std::move(pane));
  }
  return ws;
}

struct Bed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  app::ui::inspector::ObjectsTabInputs in;
  std::unique_ptr<QWidget> tab;
  std::vector<core::Security> securities;

  Bed() {
    app::ui::test_support::ensure_offscreen_application("vek-bench-chart-objects");
    app::ui::test_support::install_default_theme();
    securities = vek::bench::generate(vek::bench::Size::M).securities;
    scope.run([&] {
      const core::ChartWorkspace ws = big_workspace(securities);
      in.workspace = vek::reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
      in.workspace_id = vek::reactive::create_signal(std::optional<core::WorkspaceId>(ws.id));
      in.securities = vek::reactive::create_signal(securities);
      in.holding_rows = vek::reactive::create_signal(app::state::HoldingRows());
      in.selection = vek::reactive::create_signal(app::state::DrawingSelection());
      tab.reset(app::ui::inspector::objects_tab_body(in, true));
    });
    // The tab counts as visible and is laid out, but no window appears on the screen.
    tab->setAttribute(Qt::WA_DontShowOnScreen);
    tab->setFixedSize(320, 900);
    tab->show();
    // The first layout is finished here, so that the first timed iteration does not pay for it.
    QApplication::processEvents();
  }
  ~Bed() {
    tab.reset();
    // Runs what deleting the tab may have posted while the signals still exist.
    QApplication::processEvents();
    scope.dispose();
  }
};

void objects_tab_after_one_drawing_change(benchmark::State& state) {
  Bed bed;
  for (auto _ : state) {
    bed.in.workspace.update([](std::optional<core::ChartWorkspace>& ws) {
      core::Drawing& d = ws->panes[2].drawings[100];
      // Flipping the flag makes every iteration a real change; setting a fixed value would change
      // nothing after the first one.
      d.hidden = !d.hidden;
    });
    QApplication::processEvents();
  }
}
BENCHMARK(objects_tab_after_one_drawing_change)->Unit(benchmark::kMillisecond);

void objects_model_of_four_full_panes(benchmark::State& state) {
  const auto securities = vek::bench::generate(vek::bench::Size::M).securities;
  const std::optional<core::ChartWorkspace> ws = big_workspace(securities);
  const app::objects::LabelContext labels{securities, {}};
  // The result is otherwise unused, so it is handed to the library to stop the compiler from
  // dropping the call.
  for (auto _ : state) benchmark::DoNotOptimize(app::objects::build_pane_objects(labels, ws));
}
BENCHMARK(objects_model_of_four_full_panes)->Unit(benchmark::kMillisecond);

}  // namespace
