// A tab switch of the performance page's widget strip on the seeded M portfolio, from the
// click to the new body laid out (the old widget's scope disposed, the new memos computed,
// the body built and its layout settled), against the 16 ms frame. The argument is the
// tab switched to (0 Top Movers, 1 Contributions, 2 Trades, 3 Dividends); the way back
// from the Dividends tab (Contributions for the Dividends tab itself) is not timed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/performance/widgets/strip_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/app/logic/widget_rows.h"
#include "reactive/reactive.h"

namespace {
namespace performance_widgets_ui_bench {

namespace widgets = vek::app::performance::widgets;
namespace state = vek::app::state;

void click_tab(QWidget* strip, uint32_t index) {
  auto* tab = strip->findChild<vek::app::ui::toolkit::View*>(QStringLiteral("widget-tab-%1").arg(index));
  if (tab) tab->dispatch_click();
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
}

void BM_WidgetTabSwitch(benchmark::State& s) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-perf-widgets");
  vek::app::ui::test_support::install_default_theme();
  static const vek::app::bench::WidgetRows rows =
      vek::app::bench::widget_rows(vek::bench::generate(vek::bench::Size::M));
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  widgets::WidgetInputs in;
  scope.run([&] {
    using vek::reactive::create_signal;
    in.selected = create_signal(uint32_t{3});
    in.timeframes = create_signal(widgets::WidgetTimeframes{"1Y", "MAX", "1Y", "MAX"});
    in.transactions = create_signal(vek::app::state::TransactionRows(rows.transactions));
    in.holdings = create_signal(rows.holdings);
    in.selected_accounts = create_signal(std::vector<std::string>{});
    in.cache = create_signal(rows.cache);
    in.amounts_hidden = create_signal(false);
    in.trades_chart = create_signal(false);
    in.base_currency = create_signal(vek::core::Currency::USD);
    in.card_height = create_signal(420.0);
  });
  in.now = [now = rows.now] { return now; };
  const uint32_t target = static_cast<uint32_t>(s.range(0));
  const uint32_t away = target == 3 ? 1 : 3;
  QWidget* strip = scope.run([&] { return widgets::widget_strip(in, true); });
  strip->setAttribute(Qt::WA_DontShowOnScreen);
  strip->resize(1280, 420);
  strip->show();
  click_tab(strip, away);
  for (auto _ : s) {
    click_tab(strip, target);
    s.PauseTiming();
    click_tab(strip, away);
    s.ResumeTiming();
  }
  delete strip;
  scope.dispose();
}
BENCHMARK(BM_WidgetTabSwitch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace performance_widgets_ui_bench
}  // namespace
