#include "bench/app/ui/overview_bench_window.h"

#include <QCoreApplication>

#include "app/logic/kit/sortable/listeners.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::bench {

void ensure_overview_application(const char* name) {
  app::ui::test_support::ensure_offscreen_application(name);
  app::ui::test_support::install_default_theme();
}

OverviewWindow::~OverviewWindow() { scope.dispose(); }

std::unique_ptr<OverviewWindow> overview_window(
    const std::function<void(const app::state::AppState&)>& seed) {
  auto w = std::make_unique<OverviewWindow>();
  w->scope = reactive::Scope::root().child();
  w->state = w->scope.run([] { return app::state::AppState::create_empty(); });
  if (seed) seed(w->state);
  w->window.setAttribute(Qt::WA_DontShowOnScreen);
  w->window.resize(1280, 820);
  QWidget* built =
      w->scope.run([&] { return app::ui::overview_grid::overview_page(w->state, {}, &w->parts); });
  built->setParent(&w->window);
  built->resize(1280, 820);
  w->window.show();
  QCoreApplication::processEvents();
  return w;
}

void time_fresh_window(benchmark::State& state, const reactive::Scope& parent, int width, int height,
                       const std::function<QWidget*()>& build) {
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(width, height);
    const reactive::Scope scope = parent.child();
    QWidget* built = scope.run(build);
    built->setParent(window);
    built->resize(width, height);
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    delete window;
    scope.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void drag_frames(benchmark::State& state, app::sortable::SortableState& drag, const std::string& id,
                 app::Point from, app::Point lift, app::Point to) {
  app::sortable::begin_drag(drag, id, from);
  app::sortable::on_pointer_move(drag, lift);
  int step = 0;
  for (auto _ : state) {
    const double t = (step++ % 40) / 40.0;
    app::sortable::on_pointer_move(drag, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    QCoreApplication::processEvents();
  }
  state.counters["dragging"] = drag.dragging_id.get_untracked() ? 1 : 0;
  app::sortable::on_pointer_up(drag);
}

}  // namespace vek::bench
