// The chart inspector's Events tab over the L portfolio's notes with Show all on: one note
// retitled, from the write to the pane's rows recomputed, rebuilt and laid out, against the
// 16 ms frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/inspector/events_panel_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;
using K = core::PaneSubject::Kind;

// Only a title write and the event turn after it are timed; the portfolio, tag map, signals and
// the first layout are made before the loop. The signals sit in one argument struct outside the
// setup lambda, because the loop later writes its notes signal, the same one the panel was given.
void events_tab_rows_rebuilt_show_all_l(benchmark::State& state) {
  app::ui::test_support::ensure_offscreen_application("vek-bench-events-tab");
  app::ui::test_support::install_default_theme();
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
  // Members arrive as flat security and tag pairs, so they are first grouped by security. Each
  // group is then copied into a shared constant vector, the value type the symbol tag signal
  // takes.
  std::unordered_map<core::SecurityId, std::vector<core::TagId>> by;
  for (const auto& m : p.tag_members) by[m.security].push_back(m.tag);
  std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> map;
  for (auto& [id, tags] : by) map.emplace(id, std::make_shared<const std::vector<core::TagId>>(tags));
  // The signals and the panel are created inside this child scope, so one dispose at the end
  // releases them together.
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  app::ui::inspector::EventsPanelArgs a;
  QWidget* host = nullptr;
  scope.run([&] {
    core::ChartWorkspace ws;
    core::Pane pane;
    // With no holdings the pane keeps an empty symbol list, as front() may not be called on an
    // empty vector.
    if (!p.holdings.empty()) pane.symbols = {{K::Ticker, p.holdings.front().security_id.str()}};
    ws.panes.push_back(pane);
    a.set_visibility = [](size_t, const core::EventVisibility&) {};
    a.pointer_time = vek::reactive::create_signal(std::optional<double>());
    a.pane = vek::reactive::create_signal(size_t{0});
    a.pane_label = vek::reactive::create_signal(std::string("Pane 1"));
    a.workspace = vek::reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
    a.notes = vek::reactive::create_signal(p.notes);
    a.tags = vek::reactive::create_signal(p.tags);
    a.symbol_tags = vek::reactive::create_signal(
        app::state::SymbolTagMap(std::make_shared<const decltype(map)>(std::move(map))));
    a.range_setter = vek::reactive::create_signal(app::inspector::RangeSetter());
    a.time_range = vek::reactive::create_signal(core::TimeRange{});
    a.note_request = vek::reactive::create_signal(std::optional<app::state::ChartNoteDraft>());
    a.today = [d = p.last_day] { return d; };
    host = app::ui::inspector::events_panel(a);
  });
  // The host counts as shown and gets its layout, but no window appears on the screen.
  host->setAttribute(Qt::WA_DontShowOnScreen);
  host->setFixedSize(320, 900);
  host->show();
  QApplication::processEvents();
  // Show all on, as a click on its switch leaves it.
  if (auto* all = host->findChild<app::ui::toolkit::View*>(QStringLiteral("events-show-all")))
    all->dispatch_click();
  // The work caused by the click is drained here, so the first timed pass does not pay for it.
  QApplication::processEvents();
  bool flip = false;
  for (auto _ : state) {
    // Two titles take turns, so each write differs from the one before: the first pass writes
    // "Retitled", the second "Retitled again".
    flip = !flip;
    a.notes.update([&](std::vector<core::UserEvent>& notes) {
      if (!notes.empty()) notes.front().title = flip ? "Retitled" : "Retitled again";
    });
    QApplication::processEvents();
  }
  state.counters["notes"] = static_cast<double>(p.notes.size());
  // The widgets go first, while the signals they were built on still exist; the scope follows.
  delete host;
  scope.dispose();
}
BENCHMARK(events_tab_rows_rebuilt_show_all_l)->Unit(benchmark::kMillisecond);

}  // namespace
