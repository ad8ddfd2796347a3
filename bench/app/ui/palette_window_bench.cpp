// The palette's window offscreen over a 1280 x 820 window on the L portfolio's catalog (100
// tags, its notes): opening it up to its first painted frame, and one keystroke ("a", "p",
// "p", "l" typed, then erased) from the query's change to the new list ranked, rebuilt and
// painted. Each timed on the UI thread against the 16 ms frame.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace {

void settle_palette() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Paints the window once, as the next frame would.
void paint_frame(QWidget& window) {
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&frame);
  window.render(&p);
}

struct PaletteBenchWindow {
  PaletteBenchWindow() {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-palette-window");
    vek::app::ui::test_support::install_default_theme();
    scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      vek::app::animation::MotionPrefs still;
      still.enabled = false;
      motion = vek::reactive::create_signal(still);
      hidden = vek::reactive::create_signal(false);
    });
    // The benchmark runs on the process's first thread, which is the UI thread here.
    vek::app::panic_hook::set_main_thread();
    vek::app::ui_context::install({motion, hidden, nullptr, std::make_shared<vek::data::ManualClock>()});
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    s.subject.tags.set(p.tags);
    s.subject.notes.set(p.notes);
    window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    scope.run([&] { vek::app::ui::palette::install_palette(window.get(), s, {}); });
    window->show();
    settle_palette();
  }
  ~PaletteBenchWindow() {
    window.reset();
    QCoreApplication::processEvents();
    scope.dispose();
    vek::app::ui_context::uninstall();
  }
  PaletteBenchWindow(const PaletteBenchWindow&) = delete;
  PaletteBenchWindow& operator=(const PaletteBenchWindow&) = delete;

  vek::reactive::Scope scope;
  vek::reactive::Signal<vek::app::animation::MotionPrefs> motion;
  vek::reactive::Signal<bool> hidden;
  vek::app::state::AppState s;
  std::unique_ptr<QWidget> window;
};

void BM_PaletteOpenToFirstFrame(benchmark::State& state) {
  PaletteBenchWindow w;
  for (auto _ : state) {
    w.s.nav.palette_open.set(true);
    settle_palette();
    paint_frame(*w.window);
    state.PauseTiming();
    w.s.nav.palette_open.set(false);
    settle_palette();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PaletteOpenToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PaletteKeystrokeToFrame(benchmark::State& state) {
  PaletteBenchWindow w;
  w.s.nav.palette_open.set(true);
  settle_palette();
  static const std::string kTyped[] = {"a", "ap", "app", "appl", "app", "ap", "a", ""};
  size_t i = 0;
  for (auto _ : state) {
    w.s.nav.palette_query.set(kTyped[i++ % std::size(kTyped)]);
    settle_palette();
    paint_frame(*w.window);
  }
}
BENCHMARK(BM_PaletteKeystrokeToFrame)->Unit(benchmark::kMillisecond);

}  // namespace
