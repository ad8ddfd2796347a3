// The Indicators tab: a committed parameter on a pane holding all twelve kinds, from the
// write to the Active list rebuilt and laid out; and the MACD documentation card built and
// laid out. Both against the 16 ms frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/inspector/indicator_docs_view.h"
#include "app/ui/pages/chart/inspector/indicator_picker_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;
using Indicators = std::vector<core::IndicatorInstance>;

// The loop times one parameter write plus the event turn that rebuilds and lays out the list. The
// arguments outlive the setup lambda because the loop writes to the indicator signal the picker
// was given.
void indicator_active_list_after_commit(benchmark::State& state) {
  app::ui::test_support::ensure_offscreen_application("vek-bench-indicator-picker");
  app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  app::ui::inspector::PickerArgs args;
  QWidget* host = nullptr;
  scope.run([&] {
    Indicators all;
    // One instance is added for each catalog entry, so the pane grows along with the catalog.
    for (const auto& e : app::inspector::indicator_catalog())
      all.push_back(app::inspector::default_indicator(e.kind, e.default_target));
    args.inspector_open = vek::reactive::create_signal(true);
    args.pane_indicators = vek::reactive::create_signal(all);
    args.multi_symbol_pane = vek::reactive::create_signal(false);
    args.documentation_kind = vek::reactive::create_signal(app::state::kNoDocumentation);
    args.companion_labels = vek::reactive::create_signal(std::vector<std::string>{"MSFT", "QQQ"});
    args.benchmark_symbol = vek::reactive::create_signal(std::string("SPY"));
    // The picker is put in a column view that acts as the host; it gets the fixed size, and
    // deleting it ends the widgets.
    auto* frame = new app::ui::toolkit::View(app::ui::toolkit::Axis::Column);
    frame->add(app::ui::inspector::indicator_picker(args));
    host = frame;
  });
  host->setAttribute(Qt::WA_DontShowOnScreen);
  host->setFixedSize(320, 900);
  host->show();
  // The first layout is finished here, outside the timing.
  QApplication::processEvents();
  int window = 20;
  for (auto _ : state) {
    // The value switches between 20 and 21, starting with 21, so no pass writes the number already
    // there. It is stored as text, like "21", in the first indicator's parameters, which needs a
    // catalog with at least one entry.
    window = window == 20 ? 21 : 20;
    args.pane_indicators.update([&](Indicators& l) { l[0].params["window"] = std::to_string(window); });
    QApplication::processEvents();
  }
  delete host;
  scope.dispose();
}
BENCHMARK(indicator_active_list_after_commit)->Unit(benchmark::kMillisecond);

// Each pass builds a new card from one lasting signal that names the kind. The timer is never
// paused, so the card's deletion is part of the measured time, unlike in benchmarks that pause for
// teardown.
void indicator_macd_documentation_card(benchmark::State& state) {
  app::ui::test_support::ensure_offscreen_application("vek-bench-indicator-picker");
  app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  vek::reactive::Signal<uint8_t> kind;
  scope.run([&] { kind = vek::reactive::create_signal(static_cast<uint8_t>(core::IndicatorKind::Macd)); });
  for (auto _ : state) {
    QWidget* card = nullptr;
    scope.run([&] { card = app::ui::inspector::indicator_docs_panel(kind); });
    card->setAttribute(Qt::WA_DontShowOnScreen);
    // The card takes its preferred size before it is shown, so the event turn lays it out at that
    // size.
    card->adjustSize();
    card->show();
    QApplication::processEvents();
    // Reading the size hint and handing it to the library keeps the result in use.
    benchmark::DoNotOptimize(card->sizeHint());
    delete card;
  }
  scope.dispose();
}
BENCHMARK(indicator_macd_documentation_card)->Unit(benchmark::kMillisecond);

}  // namespace
