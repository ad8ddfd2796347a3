// The Appearance section built and laid out in a 760 px page column with 300 installed font
// families, as it is each time the section is shown; and the Keyboard section's 100 shortcut
// rows built again and laid out after a change of the running keymap.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/keymap/builtin.h"
#include "reactive/reactive.h"

namespace {

// Times one build of the Appearance page per pass: creation, insertion into the column and the
// layout done by the event pass. The context and the font list are made once and shared by the
// passes, while each page gets a child scope that is torn down with the timer paused.
void BM_SettingsAppearanceBuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-sections");
  vek::app::ui::test_support::install_default_theme();
  const vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  const vek::app::state::AppState s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  vek::app::settings::SettingsContext ctx;
  // Run in the outer scope, so that what the draft creates outlives the page scope disposed in
  // each pass.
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
  // Shown while still empty, which keeps the window's own first show out of the timing.
  window->show();
  QApplication::processEvents();
  for (auto _ : state) {
    const vek::reactive::Scope page = outer.child();
    QWidget* built = page.run([&] { return vek::app::ui::settings::appearance_page(ctx, families, false); });
    layout->addWidget(built);
    QApplication::processEvents();
    state.PauseTiming();
    // Deleting the widget also takes it out of the layout, so the column holds one page at a time;
    // it goes before its scope is disposed.
    delete built;
    page.dispose();
    // Objects handed to deleteLater are destroyed here, since processEvents alone doesn't deliver
    // those events outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  delete window;
  outer.dispose();
}
BENCHMARK(BM_SettingsAppearanceBuild)->Arg(300)->Unit(benchmark::kMillisecond);

// Builds the shortcut list once, then times how it follows a change of keymap: each pass sets the
// other of two ready-made keymaps and lets the event pass update and lay out the rows. Parsing and
// copying the keymaps stay outside the loop.
void BM_SettingsShortcutsRebuild(benchmark::State& state) {
  namespace keymap = vek::core::keymap;
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-sections");
  vek::app::ui::test_support::install_default_theme();
  const vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  const vek::app::state::AppState s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  // Two keymaps to alternate between, as a recorded shortcut or Vim Mode swaps them.
  const auto plain =
      std::make_shared<const keymap::Keymap>(*keymap::parse_toml(*keymap::builtin_text("default")));
  // A mutable copy, so the extra J binding leaves the plain keymap as it was and the two differ by
  // one binding.
  auto with_vim = std::make_shared<keymap::Keymap>(*plain);
  with_vim->bindings.push_back(
      keymap::KeyBinding{{keymap::KeyChord{keymap::Key::character(U'j')}},
                         keymap::KeyContext::in_list(),
                         keymap::KeymapAction::plain(keymap::KeymapAction::Kind::ListRowDown)});
  // Set before the section is built, so the rows start from the plain keymap and the first pass,
  // which sets the other one, is already a change.
  s.keys.keymap.set(plain);
  vek::app::settings::ShortcutEditor editor;
  editor.keymap = s.keys.keymap;
  editor.keys = s.keys;
  editor.layers = outer.run([] { return vek::reactive::create_signal(std::vector<std::string>{}); });
  auto* window = new QWidget;
  window->resize(760, 820);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(outer.run([&] { return vek::app::ui::settings::custom_shortcuts(editor); }));
  window->show();
  QApplication::processEvents();
  bool vim = false;
  for (auto _ : state) {
    vim = !vim;
    // The conversion gives both branches the same pointer-to-const type. Odd passes set the keymap
    // with J, even passes the plain one.
    s.keys.keymap.set(vim ? std::shared_ptr<const keymap::Keymap>(with_vim) : plain);
    QApplication::processEvents();
    state.PauseTiming();
    // Deferred deletions left by the update are carried out off the clock, so they don't pile up
    // from pass to pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  delete window;
  outer.dispose();
}
BENCHMARK(BM_SettingsShortcutsRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
