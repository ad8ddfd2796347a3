// The palette's row menu and the application menu as a new user meets them: the real `vek`
// on the generated S portfolio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <string>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/row.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/window/main_window.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

// Finds an entry by its id and returns a reference into `all`, so the vector has to outlive the
// result. The id must be one that the list holds.
const palette::PaletteEntry& pe_entry(const std::vector<palette::PaletteEntry>& all, std::string_view id) {
  return *std::find_if(all.begin(), all.end(), [&](const palette::PaletteEntry& e) { return e.id == id; });
}

// Opens the row menu through the palette's own function instead of a real right click. The flags,
// position and size in `RowPointer` are fixed because no row is on screen here.
void pe_open_row_menu(Running& app, const palette::PaletteEntry& entry) {
  EXPECT_TRUE(
      palette::row_context_menu(app.state(), entry, palette::RowPointer{true, true, {300, 200}, {10, 8}}));
  // Handles the events already queued, so work the call posted is done before the caller looks for
  // the menu's text.
  QCoreApplication::processEvents();
}

// Walks from a top-level menu down `path`, one label per level. For "File" and {"Export",
// "Transactions to CSV…"}, step 0 matches Export and moves into its submenu, and step 1 is the
// last and returns that action. The result is null when the menu or a step is not found, and for
// an empty path. The action may be disabled, so a caller that cares has to check.
QAction* pe_menu_action(ui::MainWindow& w, const QString& menu, const QStringList& path) {
  QMenu* at = nullptr;
  for (QAction* m : w.menuBar()->actions())
    if (m->text() == menu) at = m->menu();
  for (qsizetype i = 0; at && i < path.size(); ++i) {
    QMenu* next = nullptr;
    for (QAction* a : at->actions()) {
      // The label, before the shortcut column a key sequence is told in.
      if (a->text().section(QLatin1Char('\t'), 0, 0) != path[i]) continue;
      // The last label names the action itself, so it is returned without asking whether it has a
      // submenu.
      if (i + 1 == path.size()) return a;
      next = a->menu();
    }
    // Null when no label matched or the match has no submenu; the loop condition then ends the
    // walk.
    at = next;
  }
  return nullptr;
}

TEST(PaletteCatalogEndToEnd, AFavouriteAndAHotkeySetFromTheRowMenuSurviveARestart) {
  Harness harness(Seed::S);
  // Built outside both runs, because `sync` points into this list and the second run still needs
  // the action taken from it.
  const auto entries = palette::catalog::build_entries({});
  const palette::PaletteEntry& sync = pe_entry(entries, "action.sync_now");
  const core::keymap::KeymapAction action = *sync.shortcut_action;

  // A failed ASSERT in here returns from the lambda, not from the test, so the checks after `run`
  // still execute.
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    pe_open_row_menu(app, sync);
    ASSERT_TRUE(app.click_text(QStringLiteral("Add to favorites")));
    // Expects exactly one favorite, so the seed has to start with none.
    EXPECT_TRUE(app.wait_until([&] { return s.prefs.palette_favorites.get_untracked().size() == 1; }));

    pe_open_row_menu(app, sync);
    ASSERT_TRUE(app.click_text(QStringLiteral("Set hotkey...")));
    ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }));
    ui::toolkit::TextLabel* box = nullptr;
    // Existing is not enough: the box must also hold the focus before keys are sent to it. The
    // pointer is looked up again on each poll, so it is current when the wait ends.
    ASSERT_TRUE(app.wait_until([&] {
      box = app.window().findChild<ui::toolkit::TextLabel*>(QStringLiteral("hotkey-recording-box"));
      return box != nullptr && QApplication::focusWidget() == box;
    }));
    box->dispatch_click();
    // Recording has to be on before the chord is typed, or the key press would not be taken as a
    // hotkey.
    ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_capture.get_untracked().recording; }));
    // Ctrl+Shift+Y typed into the recorder, Enter to stop recording, then its Save button.
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    // The chord must have arrived before Enter ends the recording; one key press with two
    // modifiers counts as one chord.
    ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_capture.get_untracked().chords.size() == 1; }));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return !s.keys.hotkey_capture.get_untracked().recording; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Save")));
    EXPECT_TRUE(app.wait_until([&] { return !s.keys.hotkey_dialog_open.get_untracked(); }));
    // The keymap can be null, hence the check before its bindings are read.
    const auto keymap = s.keys.keymap.get_untracked();
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keymap::shortcut_for_action(action, keymap->bindings),
              std::optional<std::string>("Ctrl+Shift+Y"));
    app.quit();
  });
  EXPECT_TRUE(first.clean()) << first.error;

  // Starts again on the same harness, so the favorite and the hotkey can only come from what the
  // first run stored.
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.prefs.palette_favorites.get_untracked(), std::vector<std::string>{"action.sync_now"});
    // The favorites are read as soon as startup is over, while the keymap is polled and may
    // arrive, or gain the binding, a little later.
    EXPECT_TRUE(app.wait_until([&] {
      const auto keymap = s.keys.keymap.get_untracked();
      return keymap && keymap::shortcut_for_action(action, keymap->bindings) ==
                           std::optional<std::string>("Ctrl+Shift+Y");
    }));
    app.quit();
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

TEST(PaletteCatalogEndToEnd, TheMenuGoesToTransactionsExportsThereChecksForUpdatesAndBackReturns) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ui::MainWindow& w = app.window();
    QAction* transactions = pe_menu_action(w, "Go", {"Transactions"});
    ASSERT_NE(transactions, nullptr);
    transactions->trigger();
    EXPECT_TRUE(
        app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Transactions; }));
    // The action is looked up anew on each poll and must be enabled as well as present, since the
    // export belongs to the page just opened.
    EXPECT_TRUE(app.wait_until([&] {
      QAction* csv = pe_menu_action(w, "File", {"Export", "Transactions to CSV\u2026"});
      return csv && csv->isEnabled();
    }));

    int checks = 0;
    // Counts update-check requests with an effect that reruns whenever the tracked signal changes.
    // It is created in the root scope, so no page's teardown ends it.
    auto counter = reactive::Scope::root().run([&] {
      return reactive::create_effect([&, t = s.update_check_request] {
        t.track();
        ++checks;
      });
    });
    // Taken after the effect exists, so a run made on creation is not counted as a request. If
    // creation ran it once, `before` is 1 and the check below wants 2.
    const int before = checks;
    s.status.network_state.set(0);
    QAction* update = pe_menu_action(w, "Vek", {"Check for Updates\u2026"});
    ASSERT_NE(update, nullptr);
    update->trigger();
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Settings; }));
    // The Settings page opens on the section asked for (built now, or already built ahead).
    auto* settings_root = w.findChild<ui::settings::SettingsPageView*>(QStringLiteral("settings-page"));
    ASSERT_NE(settings_root, nullptr);
    EXPECT_EQ(settings_root->inputs().frame.section.get_untracked(), app::settings::SettingsSection::About);
    // Exactly one more: the menu item has to raise the request, and must not raise it twice.
    EXPECT_EQ(checks, before + 1);
    // The effect writes to the local `checks` and lives in the root scope, so it has to be
    // disposed while that variable still exists.
    counter.dispose();

    auto* back = w.findChild<QWidget*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    // Back leads to the page that was open before the update check, not to the page the app
    // started on.
    EXPECT_TRUE(
        app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Transactions; }));
    app.quit();
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace
}  // namespace vek::app::testing
