// The chart pane views in a two-by-two layout, each pane plotting three tickers of 2,500 daily
// points: a pointer move over the first pane with all four selected (the crosshair mirrored
// into the other three) followed by the paint of the four panes, against the 16 ms frame; the
// same paint after the four charts' content changed (a new spec or size: every plot drawn
// again); a crosshair tick over a pane of 12 series and 6 indicators (its legend's values);
// a wheel notch to the repainted views, and to the window as Qt repaints it; and building
// the four pane views (signals, effects, the pane bodies' first runs, the widgets).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QWheelEvent>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;
constexpr int64_t kT0 = 1'500'000'000;
constexpr int64_t kDay = 86400;
constexpr int kPoints = 2500;

struct Bed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  std::unique_ptr<app::state::AppState> s;
  app::chart::ChartPageState page;
  app::ui::chart::PaneViewContext ctx;

  // Four panes of three tickers by default; one pane of `tickers` with `indicators` SMAs.
  explicit Bed(int panes = 4, int tickers = 3, int indicators = 0) {
    app::ui::test_support::ensure_offscreen_application("vek-bench-chart-pane");
    app::ui::test_support::install_default_theme();
    scope.run([&] {
      s = std::make_unique<app::state::AppState>(app::state::AppState::create_empty());
      std::vector<core::Security> securities;
      std::map<app::state::SeriesKey, app::state::CachedSeries> cache;
      core::ChartWorkspace ws;
      ws.id = core::WorkspaceId("bench");
      ws.layout = panes == 1 ? core::LayoutPreset::Single : core::LayoutPreset::TwoByTwo;
      ws.time_range = {core::TimeRange::Kind::All};
      for (int p = 0; p < panes; ++p) {
        core::Pane pane;
        for (int i = 0; i < indicators; ++i) {
          core::IndicatorInstance sma;
          sma.params["window"] = std::to_string(10 + 5 * i);
          pane.indicators.push_back(sma);
        }
        for (int k = 0; k < tickers; ++k) {
          const std::string ticker = "T" + std::to_string(p * tickers + k);
          core::Security sec;
          sec.id = core::SecurityId(ticker);
          sec.ticker = ticker;
          securities.push_back(sec);
          app::state::CachedSeries c;
          for (int i = 0; i < kPoints; ++i) {
            const double v = 100 + 20 * std::sin(i / (30.0 + k)) + 0.01 * i * (p + 1);
            c.points.push_back({kT0 + i * kDay, v});
            c.bars.push_back({kT0 + i * kDay, v, v + 1, v - 1, v, 1000});
          }
          cache[{app::state::SeriesKind::Security, ticker}] = std::move(c);
          pane.symbols.push_back({core::PaneSubject::Kind::Ticker, ticker});
        }
        ws.panes.push_back(std::move(pane));
      }
      s->portfolio.securities.set(securities);
      s->history.series.set(app::state::series_cache_of(cache));
      page = app::chart::make_page_state(*s);
      page.workspace.set(ws);
      std::set<size_t> all;
      for (int p = 0; p < panes; ++p) all.insert(static_cast<size_t>(p));
      page.selection.set({0, all});
      auto shared = std::make_shared<app::indicator_cache::IndicatorCache>();
      ctx.body_inputs = [st = s.get(), pg = page, shared](size_t i) {
        return app::chart_pane::window_inputs(*st, pg.workspace, i, shared);
      };
    });
  }
  ~Bed() { scope.dispose(); }

  QWidget* build() const {
    return scope.run([&] { return app::ui::chart::pane_views(page, ctx); });
  }
};

void pane_pointer_move(benchmark::State& state) {
  Bed bed;
  QWidget* views = bed.build();
  views->setAttribute(Qt::WA_DontShowOnScreen);
  views->setFixedSize(1600, 900);
  views->show();
  QApplication::processEvents();
  auto* chart = views->findChild<app::ui::charts::ChartWidget*>(QStringLiteral("pane-chart"));
  QImage image(views->size(), QImage::Format_ARGB32_Premultiplied);
  double x = 100;
  for (auto _ : state) {
    x = x > 700 ? 100 : x + 7;
    chart->pin_pointer(QPointF(x, 200));
    QPainter painter(&image);
    views->render(&painter);
  }
  delete views;
}
BENCHMARK(pane_pointer_move)->Unit(benchmark::kMillisecond);

void pane_full_paint(benchmark::State& state) {
  Bed bed;
  QWidget* views = bed.build();
  views->setAttribute(Qt::WA_DontShowOnScreen);
  views->setFixedSize(1600, 900);
  views->show();
  QApplication::processEvents();
  const auto charts = views->findChildren<app::ui::charts::ChartWidget*>(QStringLiteral("pane-chart"));
  QImage image(views->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    for (auto* chart : charts) chart->refresh();
    QPainter painter(&image);
    views->render(&painter);
  }
  delete views;
}
BENCHMARK(pane_full_paint)->Unit(benchmark::kMillisecond);

// A crosshair tick over a pane of 12 series and 6 indicators: the span moves, the legend's
// values follow, and the pane paints.
void pane_legend_tick(benchmark::State& state) {
  Bed bed(1, 12, 6);
  QWidget* views = bed.build();
  views->setAttribute(Qt::WA_DontShowOnScreen);
  views->setFixedSize(1400, 700);
  views->show();
  QApplication::processEvents();
  QImage image(views->size(), QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : state) {
    i = (i + 7) % 2000;
    const double t = static_cast<double>(kT0 + (200 + i) * kDay);
    bed.scope.run([&] { bed.page.crosshair_span.set(std::pair{t, t}); });
    QPainter painter(&image);
    views->render(&painter);
  }
  delete views;
}
BENCHMARK(pane_legend_tick)->Unit(benchmark::kMillisecond);

// One wheel notch over the first pane's body, in and out by turns so the window stays
// inside the data.
void send_notch(QWidget* body, int n) {
  const int notch = n % 2 == 0 ? 120 : -120;
  const QPointF at(200, 150);
  QWheelEvent wheel(at, body->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(body, &wheel);
}

// One wheel notch over the first of four panes, then the paint of the window it moved.
void pane_wheel_zoom(benchmark::State& state) {
  Bed bed;
  QWidget* views = bed.build();
  views->setAttribute(Qt::WA_DontShowOnScreen);
  views->setFixedSize(1600, 900);
  views->show();
  QApplication::processEvents();
  auto* body = views->findChild<QWidget*>(QStringLiteral("pane-body"));
  QImage image(views->size(), QImage::Format_ARGB32_Premultiplied);
  int n = 0;
  for (auto _ : state) {
    send_notch(body, n++);
    QPainter painter(&image);
    views->render(&painter);
  }
  delete views;
}
BENCHMARK(pane_wheel_zoom)->Unit(benchmark::kMillisecond);

// The same notch in a shown window, repainted as Qt repaints it: only what the notch made
// dirty (the first pane's plot and what it moved), not every view of the four panes.
void pane_wheel_zoom_window_repaint(benchmark::State& state) {
  Bed bed;
  QWidget* views = bed.build();
  views->setFixedSize(1600, 900);
  views->show();
  QApplication::processEvents();
  auto* body = views->findChild<QWidget*>(QStringLiteral("pane-body"));
  const auto charts = views->findChildren<app::ui::charts::ChartWidget*>(QStringLiteral("pane-chart"));
  app::ui::test_support::EventCounter first(QEvent::Paint), other(QEvent::Paint);
  charts.front()->installEventFilter(&first);
  charts.back()->installEventFilter(&other);
  int n = 0;
  for (auto _ : state) {
    send_notch(body, n++);
    QCoreApplication::sendPostedEvents(views, QEvent::UpdateRequest);
  }
  if (first.count < n) state.SkipWithError("the zoomed pane was not repainted for every notch");
  state.counters["other_pane_paints"] = other.count;
  delete views;
}
BENCHMARK(pane_wheel_zoom_window_repaint)->Unit(benchmark::kMillisecond);

void pane_views_build(benchmark::State& state) {
  Bed bed;
  for (auto _ : state) {
    vek::reactive::Scope run = bed.scope.child();
    QWidget* views = run.run([&] { return app::ui::chart::pane_views(bed.page, bed.ctx); });
    benchmark::DoNotOptimize(views);
    delete views;
    run.dispose();
  }
}
BENCHMARK(pane_views_build)->Unit(benchmark::kMillisecond);

}  // namespace
