// The settings page's work on the window's thread: building each section page that
// exists (its rows bound to the draft) and the navigation list rebuilt for one keystroke
// of the search field, with the page shown in a 1280 × 820 window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace ui_settings = vek::app::ui::settings;
using vek::app::settings::SettingsSection;

struct ShownSettings {
  vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  vek::app::state::AppState s;
  QWidget* window = nullptr;
  ui_settings::SettingsPageView* page = nullptr;

  ShownSettings() {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-frame");
    vek::app::ui::test_support::install_default_theme();
    s = outer.run([] { return vek::app::state::AppState::create_empty(); });
    s.nav.current_view.set(vek::app::state::View::Settings);
    s.shared->search_document_count = [] { return uint64_t{4'211}; };
    window = new QWidget;
    window->resize(1280, 820);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* built = outer.run([&] { return ui_settings::settings_page(s); });
    page = static_cast<ui_settings::SettingsPageView*>(built);
    layout->addWidget(built);
    window->show();
    QApplication::processEvents();
  }
  ~ShownSettings() {
    delete window;
    outer.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// One section shown after another, laid out: arg 0 Notifications, 1 Search, 2 a section
// without its page yet.
void BM_SettingsSectionBuild(benchmark::State& state) {
  ShownSettings shown;
  const auto& f = shown.page->inputs().frame;
  const SettingsSection sections[] = {SettingsSection::Notifications, SettingsSection::Search,
                                      SettingsSection::Privacy};
  const SettingsSection target = sections[state.range(0)];
  for (auto _ : state) {
    f.section.set(target);
    QApplication::processEvents();
    state.PauseTiming();
    f.section.set(SettingsSection::Appearance);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SettingsSectionBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The list rebuilt and laid out for one more letter of "performance", then one less.
void BM_SettingsFilterKeystroke(benchmark::State& state) {
  ShownSettings shown;
  const auto& f = shown.page->inputs().frame;
  const std::string texts[] = {"perf", "perfo"};
  size_t i = 0;
  for (auto _ : state) {
    f.query.set(texts[i++ % 2]);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_SettingsFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
