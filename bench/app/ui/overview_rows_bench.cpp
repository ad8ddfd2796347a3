// The overview widgets' security rows on an offscreen page: the restyle of 500 mounted
// rows after a theme switch (every bound element of every row re-runs its style; nothing
// is rebuilt), alone and with the relayout and repaint it asks for.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace {

namespace ui = vek::app::ui;

// Mounts a column of security rows once, then times the flip of one theme signal between two
// themes. The scope owns the signal, the window state and the rows' bindings, and the signal is
// installed before the rows are built. The timed loop writes the signal, and a flag decides
// whether the events this queues are handled inside the timing or left out of it. On teardown the
// page is deleted before the scope is disposed.
struct MountedRows {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  vek::reactive::Signal<vek::core::theme::Theme> theme;
  std::vector<vek::core::theme::Theme> themes;  // two of another kind each
  QWidget* page = nullptr;

  explicit MountedRows(size_t count) {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-rows");
    // Keeps the first theme loaded and the first later one of another kind: kinds A, A, B, A leave
    // the first and the third.
    for (const auto& t : vek::data::themes::load_all(std::nullopt))
      if (themes.empty() || (themes.size() == 1 && t.kind != themes[0].kind)) themes.push_back(t);
    theme = scope.run([&] { return vek::reactive::create_signal(themes[0]); });
    vek::app::theme::install_theme_signal(theme);
    const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    page = scope.run([&] {
      auto* column = new ui::toolkit::View(ui::toolkit::Axis::Column);
      for (size_t i = 0; i < count; ++i) {
        // Odd rows get a negative value and even rows a positive one, in steps of 0.37: row 8 gets
        // 2.96, row 17 gets -2.96.
        const double sign = i % 2 ? -1 : 1;
        column->add(ui::overview_grid::security_row(
            s, {"SYM" + std::to_string(i), "Security number " + std::to_string(i),
                1000.0 + static_cast<double>(i), sign * 0.37 * static_cast<double>(i % 9), std::nullopt}));
      }
      return column;
    });
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(480, 800);
    page->show();
    // Handles the first show and layout here, so that the first timed switch does not pay for
    // them.
    QApplication::processEvents();
  }
  ~MountedRows() {
    delete page;
    scope.dispose();
  }
};

void restyle_after_switch(benchmark::State& state, bool with_events) {
  MountedRows rows(500);
  if (rows.themes.size() < 2) {
    state.SkipWithError("two built-in themes of different kinds are needed");
    return;
  }
  // Theme 0 is already set, so starting at 1 makes the first write a real change.
  size_t next = 1;
  for (auto _ : state) {
    rows.theme.set(rows.themes[next]);
    if (with_events) QApplication::processEvents();
    next = 1 - next;
  }
}

void BM_OverviewRowsRestyleAfterThemeSwitch(benchmark::State& state) { restyle_after_switch(state, false); }
void BM_OverviewRowsRestyleAndRepaintAfterThemeSwitch(benchmark::State& state) {
  restyle_after_switch(state, true);
}

BENCHMARK(BM_OverviewRowsRestyleAfterThemeSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewRowsRestyleAndRepaintAfterThemeSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
