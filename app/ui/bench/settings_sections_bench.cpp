// The Appearance section built and laid out in a 760 px page column with 300 installed font
// families, as it is each time the section is shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/logic/views/settings/draft.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/views/settings/sections_view.h"
#include "reactive/reactive.h"

namespace {

// The Appearance page is built anew on each pass inside one window that stays open, so the
// window's own cost is not in the time. The draft and preferences are made once in an outer scope,
// and each page gets a child scope that is disposed with the clock stopped.
void BM_SettingsAppearanceBuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-sections");
  vek::app::ui::test_support::install_default_theme();
  const vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  const vek::app::state::AppState s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  vek::app::settings::SettingsContext ctx;
  outer.run([&] {
    ctx.draft = vek::app::settings::create_draft();
    ctx.config = s.prefs.config;
    ctx.prefs = s.prefs;
  });
  std::vector<std::string> families;
  for (int i = 0; i < state.range(0); ++i) families.push_back("Family " + std::to_string(i) + " Sans");
  auto* window = new QWidget;
  window->resize(760, 820);
  auto* layout = new QVBoxLayout(window);
  window->show();
  QApplication::processEvents();
  for (auto _ : state) {
    const vek::reactive::Scope page = outer.child();
    QWidget* built = page.run([&] { return vek::app::ui::settings::appearance_page(ctx, families, false); });
    // The window is already visible, so a page added to its layout is shown and laid out when the
    // events run, which is why the next line is timed too.
    layout->addWidget(built);
    QApplication::processEvents();
    state.PauseTiming();
    // Deleting the page also takes it out of the layout, so the next one has the column to itself.
    delete built;
    page.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  delete window;
  outer.dispose();
}
BENCHMARK(BM_SettingsAppearanceBuild)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
