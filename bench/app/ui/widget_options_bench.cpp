// The market widget's options popover offscreen over the seeded L portfolio's securities:
// its build with five chosen symbols, laid out once; and one keystroke in its symbol input
// that brings eight hits, through the rebuilt results area and its relayout. Both on the UI
// thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/overview_grid/options_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
using vek::data::config::WidgetPref;

struct MarketPopover {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  vek::app::state::AppState s;
  vek::app::overview_grid::OverviewCtx ctx;
  vek::app::state::WidgetOptionsTarget target{"w100", {900, 120}};

  MarketPopover() {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-widget-options");
    vek::app::ui::test_support::install_default_theme();
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    s.portfolio.securities.set(vek::bench::generate(vek::bench::Size::L).securities);
    WidgetPref w;
    w.id = "w100";
    w.kind = "market";
    w.size = vek::data::config::WidgetSize::T;
    w.options = vek::app::catalog::default_card_options("market");
    s.layout.overview_layout.set({w});
    ctx = scope.run([&] { return vek::app::overview_grid::make_overview_ctx(s); });
    ctx.page_size.set({1000, 700});
  }
  ~MarketPopover() { scope.dispose(); }
  QWidget* build(QWidget* window) const {
    QWidget* popover = ov::widget_options_popover(ctx, target);
    popover->setParent(window);
    popover->resize(1000, 700);
    return popover;
  }
};

void BM_MarketOptionsBuild(benchmark::State& state) {
  MarketPopover m;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1000, 700);
    const vek::reactive::Scope page = m.scope.child();
    page.run([&] { m.build(window); });
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MarketOptionsBuild)->Unit(benchmark::kMillisecond);

// The query alternates between two texts that each begin eight or more of the L
// portfolio's tickers ("XAAA", "XAAB", …), so every keystroke rebuilds the results.
void BM_MarketOptionsKeystroke(benchmark::State& state) {
  MarketPopover m;
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1000, 700);
  m.scope.run([&] { m.build(&window); });
  window.show();
  QCoreApplication::processEvents();
  QLineEdit* editor = nullptr;
  for (auto* e : window.findChildren<QLineEdit*>())
    if (e->placeholderText() == QStringLiteral("Add symbol or name")) editor = e;
  if (!editor) {
    state.SkipWithError("no symbol input");
    return;
  }
  const char* texts[] = {"XA", "XB"};
  int step = 0;
  for (auto _ : state) {
    editor->setText(QString::fromLatin1(texts[step++ % 2]));
    Q_EMIT editor->textEdited(editor->text());
    QCoreApplication::processEvents();
    // The rows of the last results go as they would on the next turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  int shown = 0;
  for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("overview-symbol-hit")))
    shown += row->isVisible();
  state.counters["hit_rows"] = shown;
}
BENCHMARK(BM_MarketOptionsKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
