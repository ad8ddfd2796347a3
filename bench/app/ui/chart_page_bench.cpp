// The chart page over the L portfolio's bars: building the page with a two-by-two workspace
// of four tickers up to its first paint, and a switch between two such tabs (the follow,
// the pane host's rebuild and the paint), against the 16 ms frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "core/chart/chart_bar.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;

// Runs what the page defers when the bench says so.
class QueueScheduler final : public app::animation::Scheduler {
 public:
  // The delay is ignored: a callback waits until drain() is called, however short or long the
  // requested time.
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue_.push_back(std::move(fn));
  }
  void drain() {
    // Callbacks may schedule more callbacks, and each round runs those queued by the round before.
    // The limit of 8 rounds ends the call even if something reschedules itself forever; what is
    // left stays queued for the next drain.
    for (int round = 0; round < 8 && !queue_.empty(); ++round) {
      // The batch is taken out before it runs, so a callback that schedules another appends to the
      // emptied queue and not to the vector being walked.
      auto now = std::move(queue_);
      queue_.clear();
      for (auto& fn : now) fn();
    }
  }

 private:
  std::vector<std::function<void()>> queue_;
};

// Holds the application state, the deferred work and the two workspace ids. Pages from build()
// belong to the caller and must be deleted before the bed, whose destructor disposes the scope.
struct Bed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  std::unique_ptr<app::state::AppState> s;
  std::shared_ptr<QueueScheduler> scheduler = std::make_shared<QueueScheduler>();
  std::vector<core::WorkspaceId> ids;

  Bed() {
    app::ui::test_support::ensure_offscreen_application("vek-bench-chart-page");
    app::ui::test_support::install_default_theme();
    const vek::bench::Portfolio gen = vek::bench::generate(vek::bench::Size::L);
    scope.run([&] {
      s = std::make_unique<app::state::AppState>(app::state::AppState::create_empty());
      std::map<app::state::SeriesKey, app::state::CachedSeries> cache;
      std::vector<std::string> tickers;
      for (const core::Security& sec : gen.securities) {
        const auto it = gen.bars.find(sec.id);
        if (it == gen.bars.end() || !sec.ticker) continue;
        app::state::CachedSeries c;
        for (const core::PriceBar& b : it->second) {
          const auto bar = core::ChartBar::from_price_bar(b);
          if (!bar) continue;
          // Points and bars are filled together from the same converted bar, so both have the same
          // length and times; a bar that fails to convert is left out of both.
          c.points.push_back({bar->time, bar->close});
          c.bars.push_back({bar->time, bar->open, bar->high, bar->low, bar->close, bar->volume});
        }
        // Short histories are passed over, so each chart has at least 200 points to draw.
        if (c.points.size() < 200) continue;
        cache[{app::state::SeriesKind::Security, sec.id.str()}] = std::move(c);
        tickers.push_back(*sec.ticker);
        // Eight tickers are enough for two workspaces of four panes without sharing any.
        if (tickers.size() == 8) break;
      }
      s->portfolio.securities.set(gen.securities);
      s->history.series.set(app::state::series_cache_of(cache));
      std::map<core::WorkspaceId, core::ChartWorkspace> map;
      std::vector<vek::data::repo::WorkspaceSummary> list;
      for (size_t w = 0; w < 2; ++w) {
        core::ChartWorkspace ws;
        ws.id = core::WorkspaceId("bench-" + std::to_string(w));
        ws.name = "Bench " + std::to_string(w);
        ws.layout = core::LayoutPreset::TwoByTwo;
        ws.time_range = {core::TimeRange::Kind::All};
        const auto cells = core::placements(ws.layout);
        for (size_t p = 0; p < 4; ++p) {
          core::Pane pane;
          pane.layout = cells[p];
          // Workspace 1, pane 2 takes ticker 6. With only five usable tickers the remainder wraps
          // that to ticker 1; at least one is required, since the count is the divisor.
          pane.symbols.push_back({core::PaneSubject::Kind::Ticker, tickers.at((w * 4 + p) % tickers.size())});
          ws.panes.push_back(std::move(pane));
        }
        ids.push_back(ws.id);
        list.push_back({ws.id, ws.name, {}});
        // The move comes last because the lines above still read the workspace's id and name.
        map[ws.id] = std::move(ws);
      }
      s->chart.workspaces.set(map);
      s->chart.workspace_list.set(list);
      s->chart.current_workspace.set(ids[0]);
    });
  }
  ~Bed() { scope.dispose(); }

  QWidget* build() {
    QWidget* page = scope.run([&] {
      return app::ui::chart_shell::chart_page(*s, {vek::data::SystemClock::shared(), scheduler});
    });
    // Work deferred during construction runs before the page is shown, so the first layout already
    // includes its results.
    scheduler->drain();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->setFixedSize(1600, 900);
    page->show();
    QApplication::processEvents();
    return page;
  }
};

void paint(QWidget* page, QImage& image) {
  // The painter ends when the function returns, so the image is free for the next call's painter.
  QPainter painter(&image);
  page->render(&painter);
}

void chart_page_build_to_first_paint(benchmark::State& state) {
  Bed bed;
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    vek::reactive::Scope run = bed.scope.child();
    QWidget* page = run.run([&] { return bed.build(); });
    paint(page, image);
    // Taking the page down is not part of the figure, so the clock stops until it is deleted and
    // its posted events have run.
    state.PauseTiming();
    delete page;
    run.dispose();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(chart_page_build_to_first_paint)->Unit(benchmark::kMillisecond);

void chart_page_tab_switch(benchmark::State& state) {
  Bed bed;
  QWidget* page = bed.build();
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  // The bed starts on workspace 0, so the first switch goes to 1; starting at 0 would set the
  // value already there.
  size_t next = 1;
  for (auto _ : state) {
    bed.s->chart.current_workspace.set(bed.ids[next]);
    // The order follows the switch itself: the signal changes, deferred callbacks run, posted
    // events are handled, and only then is the result painted.
    bed.scheduler->drain();
    QApplication::processEvents();
    paint(page, image);
    next = 1 - next;
  }
  delete page;
}
BENCHMARK(chart_page_tab_switch)->Unit(benchmark::kMillisecond);

}  // namespace
