// The palette's window offscreen over a 1280 x 820 window on the L portfolio's catalog (100
// tags, its notes): opening it up to its first painted frame, and one keystroke ("a", "p",
// "p", "l" typed, then erased) from the query's change to the new list ranked, rebuilt and
// painted. Each timed on the UI thread against the 16 ms frame. Closing it as Escape does,
// under the default motion settings on a real frame clock, until the layer is gone: the
// wall time includes any closing motion, the thread's CPU time is the work it costs.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/animation/qt_scheduler.h"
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
  explicit PaletteBenchWindow(bool default_motion = false) {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-palette-window");
    vek::app::ui::test_support::install_default_theme();
    scope = vek::reactive::Scope::root().child();
    scope.run([&] {
      vek::app::animation::MotionPrefs prefs;
      prefs.enabled = default_motion;
      motion = vek::reactive::create_signal(prefs);
      hidden = vek::reactive::create_signal(false);
    });
    // The benchmark runs on the process's first thread, which is the UI thread here.
    vek::app::panic_hook::set_main_thread();
    if (default_motion)
      vek::app::ui_context::install(
          {motion, hidden, std::make_shared<vek::app::ui::animation::QtScheduler>(), nullptr});
    else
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

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the loop until `done` holds, painting as a shown window would on each turn.
template <class Done>
void run_until(QWidget& window, Done done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    paint_frame(window);
  }
}

void BM_PaletteCloseToStill(benchmark::State& state) {
  PaletteBenchWindow w(true);
  const auto palette = vek::app::ui::palette::find_palette(w.window.get());
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.s.nav.palette_open.set(true);
    run_until(*w.window, [&] { return palette.settled().get_untracked(); });
    w.s.nav.palette_query.set("hold");
    settle_palette();
    const double cpu_start = thread_cpu_ms();
    state.ResumeTiming();
    vek::reactive::batch([&] {
      w.s.nav.palette_open.set(false);
      w.s.nav.palette_query.set(std::string());
    });
    run_until(*w.window, [&] { return palette.progress().get_untracked() == 0.0; });
    state.PauseTiming();
    cpu += thread_cpu_ms() - cpu_start;
    state.ResumeTiming();
  }
  state.counters["thread_cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PaletteCloseToStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
