// One rebuild of the window's menu bar from the application menu's model, as a keymap
// change asks for it: seven menus and their submenus built and installed on a QMenuBar,
// the previous menus dropped.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "app/logic/window/frame/app_menu.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/frame/menu_bar.h"
#include "core/keymap/builtin.h"

namespace {

void menu_bar_rebuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-menu-bar");
  auto parsed = vek::core::keymap::parse_toml(vek::core::keymap::builtin_text("default").value_or(""));
  const auto model = vek::app::window::app_menu(
      vek::app::state::View::Overview,
      parsed.ok() ? parsed->bindings : std::vector<vek::core::keymap::KeyBinding>{});
  const auto context = std::make_shared<const std::function<void(const vek::app::window::MenuCommand&)>>(
      [](const vek::app::window::MenuCommand&) {});
  QMenuBar bar;
  for (auto _ : state) {
    for (QAction* a : bar.actions())
      if (QMenu* old = a->menu()) old->deleteLater();
    bar.clear();
    for (const auto& menu : model) {
      QMenu* built = vek::app::ui::menu_bar::build_menu(context, menu.title, menu.entries);
      built->setParent(&bar, built->windowFlags());
      bar.addMenu(built);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["menus"] = static_cast<double>(bar.actions().size());
}
BENCHMARK(menu_bar_rebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
