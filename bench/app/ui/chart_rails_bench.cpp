// The chart-type menu over the M portfolio's bars: from the click on a row of the open menu
// (Candles and Line in turn, on the selected pane of a two-by-two workspace) to the pane's new
// chart drawn, that is the workspace change, the menu closing, the panes' specifications
// published again and the paint, against the 16 ms frame. Opening the menu is not timed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "core/chart/chart_bar.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;

// Drives the chart page through real mouse events and times a choice in its chart-type menu. The
// bed fills the state with generated bars and one four-pane workspace, then builds and shows the
// page. Each iteration finds the button, opens the menu with the clock stopped, and finds the row
// by its label; the timed part is the click, the drain of deferred callbacks, the event loop and
// the paint. Callbacks wait in a queue until drained, so that work runs at a known point and not
// after a real delay.
class QueueScheduler final : public app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue_.push_back(std::move(fn));
  }
  void drain() {
    // Each round runs what the previous one scheduled, for 8 rounds at most, so a callback that
    // keeps rescheduling itself cannot hang the benchmark.
    for (int round = 0; round < 8 && !queue_.empty(); ++round) {
      // Emptying the queue first lets callbacks schedule more without disturbing the loop over
      // this batch.
      auto now = std::move(queue_);
      queue_.clear();
      for (auto& fn : now) fn();
    }
  }

 private:
  std::vector<std::function<void()>> queue_;
};

// Sends a press and a release to the centre of the widget. Both are delivered at once and
// directly, without looking up what lies under that point.
void click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // The last button argument is the state after the event, so it holds the left button for the
  // press and none for the release.
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Returns the first visible descendant with this name, or null. Hidden widgets of the same name
// are skipped, and nothing counts as visible until the page has been shown.
QWidget* shown(QWidget* root, const QString& name) {
  for (QWidget* w : root->findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// Returns the label and not the row around it; Qt passes a mouse event that the label ignores on
// to its parents. The text must match exactly, and null means that the menu is closed or has no
// such row.
QWidget* row_labelled(QWidget* root, const QString& text) {
  QWidget* menu = shown(root, QStringLiteral("chart-type-menu"));
  if (!menu) return nullptr;
  for (auto* l : menu->findChildren<app::ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

struct Bed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  std::unique_ptr<app::state::AppState> s;
  std::shared_ptr<QueueScheduler> scheduler = std::make_shared<QueueScheduler>();
  QWidget* page = nullptr;

  Bed() {
    app::ui::test_support::ensure_offscreen_application("vek-bench-chart-rails");
    app::ui::test_support::install_default_theme();
    const vek::bench::Portfolio gen = vek::bench::generate(vek::bench::Size::M);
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
          c.points.push_back({bar->time, bar->close});
          c.bars.push_back({bar->time, bar->open, bar->high, bar->low, bar->close, bar->volume});
        }
        // Securities with fewer than 200 usable bars are skipped, and the search stops at four
        // tickers, one for each pane.
        if (c.points.size() < 200) continue;
        cache[{app::state::SeriesKind::Security, sec.id.str()}] = std::move(c);
        tickers.push_back(*sec.ticker);
        if (tickers.size() == 4) break;
      }
      s->portfolio.securities.set(gen.securities);
      s->history.series.set(app::state::series_cache_of(cache));
      core::ChartWorkspace ws;
      ws.id = core::WorkspaceId("bench-rails");
      ws.name = "Bench";
      ws.layout = core::LayoutPreset::TwoByTwo;
      ws.time_range = {core::TimeRange::Kind::All};
      const auto cells = core::placements(ws.layout);
      for (size_t p = 0; p < 4; ++p) {
        core::Pane pane;
        pane.layout = cells[p];
        pane.symbols.push_back({core::PaneSubject::Kind::Ticker, tickers.at(p % tickers.size())});
        ws.panes.push_back(std::move(pane));
      }
      s->chart.workspace_list.set({{ws.id, ws.name, {}}});
      s->chart.current_workspace.set(ws.id);
      // Set last, because the workspace is moved away here and the two lines above still need its
      // id and name.
      s->chart.workspaces.set({{ws.id, std::move(ws)}});
      page = app::ui::chart_shell::chart_page(*s, {vek::data::SystemClock::shared(), scheduler});
    });
    scheduler->drain();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->setFixedSize(1600, 900);
    page->show();
    QApplication::processEvents();
  }
  ~Bed() {
    // The page goes before the scope it was built in, while the signals it reads still exist.
    delete page;
    scope.dispose();
  }
};

void chart_type_row_click_to_paint(benchmark::State& state) {
  Bed bed;
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  const QString names[] = {QStringLiteral("Candles"), QStringLiteral("Line")};
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Looked up again in each iteration, so no pointer is kept across a change that may rebuild
    // parts of the page.
    QWidget* button = shown(bed.page, QStringLiteral("chart-type-button"));
    if (!button) {
      state.SkipWithError("no chart-type button");
      // Reporting the error does not leave the loop by itself, so the break is needed to avoid
      // clicking a null widget.
      break;
    }
    click(button);
    QApplication::processEvents();
    QWidget* row = row_labelled(bed.page, names[next]);
    if (!row) {
      state.SkipWithError("the menu did not open");
      break;
    }
    state.ResumeTiming();
    click(row);
    bed.scheduler->drain();
    QApplication::processEvents();
    QPainter painter(&image);
    bed.page->render(&painter);
    painter.end();
    // Alternates 0, 1, 0, so each click asks for a different type from the one before and the pane
    // has to change.
    next = 1 - next;
  }
}
BENCHMARK(chart_type_row_click_to_paint)->Unit(benchmark::kMillisecond);

}  // namespace
