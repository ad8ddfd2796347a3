/*
 * Drives the window layer offscreen through one QtHost that the whole suite shares. Most tests put
 * their checks into the host's on_shown hook, which receives the live MainWindow, and then call
 * run, which returns once something in the hook has ended the event loop. The unlocking tests call
 * while_unlocking first, which does its work on another thread, and call run afterwards to see the
 * main window take over. Because the host outlives each test, its hook and the recorded quit
 * signal have to be cleared between runs, or one test would act on the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/startup.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/startup/qt_host.h"
#include "app/ui/window/main_window.h"
#include "core/theme/theme.h"
#include "log/log.h"

namespace vek::app::ui {
namespace {

// Qt allows one application object per process, so the suite makes the host once and each test
// borrows it. The tests are told apart only by the hook they install and the context they pass to
// run.
class Window : public ::testing::Test {
 protected:
  // The order matters: Qt picks its platform plugin while the application object is being
  // constructed, so the variables have to be set before create_application runs.
  static void SetUpTestSuite() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The process id keeps two test runs on one machine from sharing a directory, which the
    // teardown of one would delete under the other.
    runtime_dir() = std::filesystem::temp_directory_path() / ("vek-ui-" + std::to_string(::getpid()));
    // The runtime directory must exist and be open to its owner alone, which is what the XDG rules
    // ask of it, before the variable points to it.
    std::filesystem::create_directories(runtime_dir());
    ::chmod(runtime_dir().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_dir().c_str(), 1);
    // Assigned through the reference that host() returns, so later calls to host() in every test
    // give this same object.
    host() = new QtHost(argc, argv);
    host()->create_application();
  }
  static void TearDownTestSuite() {
    // The error_code overload reports a failed removal here instead of throwing out of the suite's
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(runtime_dir(), ec);
  }
  // Returns a reference to the function's static pointer, so the suite setup can fill it in. It is
  // null until then, and a test may use it only after the setup has run.
  static QtHost*& host() {
    static QtHost* h = nullptr;
    return h;
  }
  static std::filesystem::path& runtime_dir() {
    static std::filesystem::path p;
    return p;
  }
  void TearDown() override {
    // The hooks capture locals of their test by reference. Left in place, a hook would be called
    // by the next run with references into a stack frame that is gone.
    host()->on_shown = nullptr;
    // A requested quit stays on record for the process, so it is wiped before another test starts
    // its own run.
    app::startup::quit_signals::reset_for_tests();
  }
  // QApplication requires argc and argv to stay valid for as long as it lives, which static
  // members do and locals of the setup function would not.
  static inline int argc = 1;
  // A writable array, because argv holds char pointers and a string literal is const.
  static inline char arg0[] = "vek_app_ui_tests";
  static inline char* argv[] = {arg0, nullptr};
};

// Keeps the bar's own order, so comparing the result with a list checks the order of the menus as
// well as their names.
QStringList menu_titles(QMenuBar* bar) {
  QStringList out;
  for (QAction* a : bar->actions()) out << a->text();
  return out;
}

TEST_F(Window, OpensWithItsMenuBarAndQuitsThroughTheMenu) {
  app::startup::StartupContext ctx;
  // Counted rather than flagged, so that a second call of the terminate callback would show.
  int terminate_notices = 0;
  bool shown = false;
  host()->on_shown = [&](MainWindow& w) {
    shown = true;
    EXPECT_EQ(w.windowTitle(), "Vek");
    // The offscreen screen is smaller than the configured size: the window fits it.
    QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Each side is the smaller of the configured and the available length. A screen of 800 by 800
    // gives a window of 800 by 800, and one of 1920 by 1080 gives 1280 by 820.
    EXPECT_EQ(w.size(), QSize(std::min(1280, screen.width()), std::min(820, screen.height())));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(menu_titles(w.menuBar()),
              (QStringList{"Vek", "File", "View", "Go", "Chart", "Window", "Help"}));
    QMenu* vek_menu = w.menuBar()->actions().at(0)->menu();
    ASSERT_NE(vek_menu, nullptr);
    // Taken by position: Quit has to be the last entry of the first menu, whatever stands above
    // it.
    QAction* quit = vek_menu->actions().last();
    EXPECT_EQ(quit->text(), "Quit Vek");
    EXPECT_EQ(quit->shortcut().toString(), "Ctrl+Q");

    QPixmap shot = w.grab();
    // The sizes agree only at a device pixel ratio of 1, since grab returns a pixmap in device
    // pixels.
    EXPECT_EQ(shot.size(), w.size());
    EXPECT_TRUE(shot.save("main_window.png"));
    // This is what ends the event loop. The hook has no quit call of its own, so run returning at
    // all shows that the menu item works.
    quit->trigger();
  };
  host()->run(ctx, [&] { ++terminate_notices; });
  // Without this the test would pass with none of the checks in the hook having run.
  EXPECT_TRUE(shown);
  EXPECT_EQ(terminate_notices, 1);
}

// True when `w` is `ancestor` or lies inside it.
bool within(const QWidget* w, const QWidget* ancestor) {
  // Starts with the widget itself, so a widget counts as being within itself. A null `w`, which
  // childAt gives where no child lies, skips the loop and yields false.
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

TEST_F(Window, TheRootStacksTheFrameUnderTheDialogsAndThePickerOverThem) {
  app::startup::StartupContext ctx;
  bool checked = false;
  host()->on_shown = [&](MainWindow& w) {
    // Set explicitly because the window starts fitted to the smaller screen. The events are
    // processed so that the layout has settled before points are computed from it.
    w.resize(1280, 820);
    QApplication::processEvents();
    ASSERT_TRUE(w.app_state().has_value());
    const state::AppState& s = *w.app_state();
    QWidget* content = w.content();
    // The three layers are looked up as direct children of the content widget. They have to be
    // siblings for their stacking order to decide which one covers the others.
    auto* root = content->findChild<QWidget*>(QStringLiteral("window-root"), Qt::FindDirectChildrenOnly);
    auto* picker = content->findChild<QWidget*>(QStringLiteral("theme-picker"), Qt::FindDirectChildrenOnly);
    auto* editor =
        content->findChild<QWidget*>(QStringLiteral("note-editor-backdrop"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(root && picker && editor);
    // Qt keeps a widget's children in stacking order from the bottom up, so the first one is the
    // lowest.
    EXPECT_EQ(content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).first(), root)
        << "the frame is the lowest child";
    // childAt reports the topmost visible child at a point. A small dialog would already be hit at
    // the centre, while the corner is hit only by a layer that covers the whole window.
    const QPoint centre = content->rect().center();
    const QPoint corner(4, content->height() - 4);  // the status bar's end
    EXPECT_TRUE(within(content->childAt(centre), root));
    EXPECT_TRUE(within(content->childAt(corner), root));

    // The request is optional: holding any value, even a default one, opens the dialog, and
    // nullopt closes it again further down.
    s.overlays.note_editor_request.set(state::NoteEditorRequest{});
    QApplication::processEvents();
    EXPECT_TRUE(within(content->childAt(centre), editor));
    EXPECT_TRUE(within(content->childAt(corner), editor)) << "the backdrop covers the window";

    // The note editor's request is still set, so both layers are open from here on and only the
    // stacking order decides what childAt finds.
    s.prefs.theme_picker_open.set(true);
    QApplication::processEvents();
    EXPECT_TRUE(within(content->childAt(centre), picker)) << "the picker is drawn over the dialog";
    EXPECT_TRUE(within(content->childAt(corner), picker));
    auto* overlays = toolkit::OverlayHost::find(content);
    ASSERT_NE(overlays, nullptr);
    ASSERT_FALSE(overlays->stacked().empty());
    EXPECT_EQ(overlays->stacked().front()->view, picker);

    // Typed into the focused filter: only Solarized Dark is left, and Enter keeps it.
    QApplication::processEvents();
    // The keys go to whichever widget inside the picker holds the focus, so the test also covers
    // that opening the picker moves the focus into it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && within(focused, picker));
    // The letters s, d and k stand in this order in "Solarized Dark" but not side by side, so the
    // filter has to match scattered letters and not just a substring.
    QTest::keyClicks(focused, "sdk");
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(s.prefs.theme.get_untracked().name, "Solarized Dark");
    EXPECT_FALSE(s.prefs.theme_picker_open.get_untracked());
    QApplication::processEvents();
    EXPECT_TRUE(within(content->childAt(centre), editor)) << "closed, the picker lets the dialog show again";

    // The dialog stayed open under the picker all along. Clearing its request is what uncovers the
    // frame again.
    s.overlays.note_editor_request.set(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(within(content->childAt(centre), root));
    // Set last, so it is true only when no ASSERT above has left the hook early.
    checked = true;
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
  EXPECT_TRUE(checked);
}

// Workers post to the window's mailbox from their own threads; each burst of wakes must
// reach the drain on the UI thread, and posts made before the window existed get a pass.
TEST_F(Window, WakesFromOtherThreadsReachTheMailboxDrain) {
  app::startup::StartupContext ctx;
  ctx.window = std::make_shared<services::WindowWiring>();
  services::WindowWiring& w = *ctx.window;
  // Made inside the wiring's scope, so the state and the trigger belong to the window and not to
  // the test.
  w.state = w.in_scope([] { return state::AppState::create_empty(); });
  w.mailbox_wake = w.in_scope([] { return reactive::create_trigger(); });
  int passes = 0;
  // The window's scope owns the drain.
  w.in_scope([&, wake = *w.mailbox_wake] {
    // An effect runs once when it is created and again after each change of what it tracked, so
    // the count is one more than the number of wakes that were drained.
    reactive::create_effect([&passes, wake] {
      wake.track();
      ++passes;
    });
  });
  // This one is the run at creation. The catch-up pass makes it 2 and the worker's wake makes it
  // 3.
  ASSERT_EQ(passes, 1);
  host()->on_shown = [&](MainWindow&) {
    // qWaitFor keeps processing events while it waits. The drain runs on this same thread, so a
    // plain sleep would hold back the very pass being waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes == 2; }, 5000))
        << "one catch-up pass once the window is there";
    // The thread takes its own copy of the mailbox. After join the wake has been posted, but the
    // drain still needs a turn of the event loop.
    std::thread worker([mailbox = w.mailbox] { mailbox.wake(); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes == 3; }, 5000));
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
  // Checked again after the loop has ended, so a surplus pass during the shutdown would be
  // noticed.
  EXPECT_EQ(passes, 3);
}

// Counts the paints of the unlocking window, which the work waits for on its own thread.
class UnlockingPaints : public QObject {
 public:
  // Atomic because the window's thread counts up while the thread doing the work reads.
  std::atomic<int> paints{0};
  // Returning false passes every event on to its receiver, so the filter observes the window
  // without changing what it does.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->objectName() == "unlocking-window") ++paints;
    return false;
  }
};

// Found by object name among the top-level widgets, since the host hands out no pointer to it. A
// hidden window would be found too, so null means that it is gone and not just out of sight.
QWidget* unlocking_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "unlocking-window") return w;
  return nullptr;
}

TEST_F(Window, AStartWithAPassphraseShowsUnlockingBeforeTheKeyUntilTheMainWindowReplacesIt) {
  UnlockingPaints spy;
  // Installed on the application and not on the window, which does not exist until while_unlocking
  // creates it.
  qApp->installEventFilter(&spy);
  bool framed_before_key = false;
  std::thread::id derived_on;
  host()->while_unlocking([&] {
    // Written on the thread that does the work and read by the test only after while_unlocking has
    // returned.
    derived_on = std::this_thread::get_id();
    // The key is ready only once the window has drawn a frame; a window thread busy with
    // the key would never draw it.
    for (int i = 0; i < 1000 && spy.paints == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop gives up after 1000 waits of 10 ms, about ten seconds, so a window that never
    // paints makes this false instead of hanging the test.
    framed_before_key = spy.paints > 0;
  });
  qApp->removeEventFilter(&spy);
  EXPECT_TRUE(framed_before_key) << "the unlocking window's first frame comes before the key";
  // The thread was noted inside the work. Were it this one, the window could not have painted
  // while the work was waiting.
  EXPECT_NE(derived_on, std::this_thread::get_id());
  QWidget* shown = unlocking_window();
  ASSERT_NE(shown, nullptr) << "kept up while the rest of the start runs";
  EXPECT_TRUE(shown->isVisible());
  QStringList texts;
  for (QLabel* l : shown->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Unlocking…"))) << texts.join(" | ").toStdString();

  bool gone_when_shown = false;
  // Looked up while the main window is being shown, so the unlocking window has to be gone by then
  // and not merely by the end of the run.
  host()->on_shown = [&](MainWindow&) {
    gone_when_shown = unlocking_window() == nullptr;
    QCoreApplication::quit();
  };
  app::startup::StartupContext ctx;
  host()->run(ctx, [] {});
  EXPECT_TRUE(gone_when_shown) << "the main window replaces the unlocking one";
}

// Quit pressed while the data is being unlocked asks the start to stop as a signal does;
// the window stays until the work under way has finished.
TEST_F(Window, QuitOnTheUnlockingWindowAsksTheStartToStop) {
  // The work below waits for requested() to leave zero. A signal left on record would end that
  // wait before the key was pressed.
  app::startup::quit_signals::reset_for_tests();
  int asked = 0;
  host()->while_unlocking([&] {
    // Widgets may be touched only on the application's thread, and this code runs on another. The
    // queued call returns at once, so the work goes on polling while the key press is handled over
    // there.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          QWidget* shown = unlocking_window();
          ASSERT_NE(shown, nullptr);
          // As a window manager does when the window maps.
          shown->activateWindow();
          ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
          QTest::keyClick(shown, Qt::Key_Q, Qt::ControlModifier);
        },
        Qt::QueuedConnection);
    for (int i = 0; i < 3000 && app::startup::quit_signals::requested() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read inside the work, to show that the request arrives while the work is still going on. It
    // stays 0 if the 3000 waits of 10 ms, about thirty seconds, run out.
    asked = app::startup::quit_signals::requested();
  });
  // The key leaves the same value on record as a real SIGTERM, so the rest of the start needs to
  // know only one way of being stopped.
  EXPECT_EQ(asked, SIGTERM);
  QWidget* shown = unlocking_window();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // Clears the request just tested, so the run below starts with no quit on record.
  app::startup::quit_signals::reset_for_tests();
  host()->on_shown = [](MainWindow&) { QCoreApplication::quit(); };
  app::startup::StartupContext ctx;
  host()->run(ctx, [] {});
  EXPECT_EQ(unlocking_window(), nullptr);
}

TEST_F(Window, SignalsAndClosingTheWindowQuitTheEventLoop) {
  // Each entry is a way to quit and doubles as the on_shown hook. The raised signals need a
  // handler to be in place by then, because their default action would end the test process.
  const std::pair<const char*, std::function<void(MainWindow&)>> quits[] = {
      {"SIGTERM", [](MainWindow&) { std::raise(SIGTERM); }},
      {"SIGINT", [](MainWindow&) { std::raise(SIGINT); }},
      {"SIGHUP", [](MainWindow&) { std::raise(SIGHUP); }},
      {"window closed", [](MainWindow& w) { w.close(); }},
  };
  // The one host goes through four runs here, so run also has to leave it fit to be started again.
  for (const auto& [what, quit] : quits) {
    SCOPED_TRACE(what);
    app::startup::StartupContext ctx;
    int terminate_notices = 0;
    host()->on_shown = quit;
    host()->run(ctx, [&] { ++terminate_notices; });
    EXPECT_EQ(terminate_notices, 1);
    // TearDown comes only after the last case. Without this reset the signal of one case would
    // still be on record when the next one starts.
    app::startup::quit_signals::reset_for_tests();
  }
}

TEST_F(Window, TheMenuBarAndTheWidthFollowTheWindowState) {
  app::startup::StartupContext ctx;
  host()->on_shown = [&](MainWindow& w) {
    // The bar is read straight after this, with no events processed in between, so it has to
    // follow the model at once. Menu pointers taken before the change should not be relied on
    // after it.
    w.state().menu_model().set(window::app_menu(state::View::Chart, {}));
    QMenu* file = w.menuBar()->actions().at(1)->menu();
    EXPECT_EQ(file->title().toStdString(), "File");
    EXPECT_EQ(file->actions().at(2)->text().toStdString(), "Export Workspace\u2026");
    EXPECT_TRUE(file->actions().at(2)->isEnabled());
    // Position 5 is the Window menu in the order Vek, File, View, Go, Chart, Window, Help, and
    // position 1 above is File.
    EXPECT_EQ(w.menuBar()->actions().at(5)->menu()->actions().at(0)->shortcut().toString(), "Ctrl+M");

    w.resize(700, 500);
    QApplication::processEvents();
    // The resize is seen in two places: the width as a signal on the window's state, the height
    // through window_size().
    EXPECT_EQ(w.state().width().get_untracked(), 700);
    EXPECT_EQ(window::window_size().height.load(), 500);
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
}

// Escape in a menu opened from its title closes it and leaves the title unlit, the bar as it
// was before the click.
TEST_F(Window, EscapeClosesABarMenuAndLeavesItsTitleUnlit) {
  app::startup::StartupContext ctx;
  host()->on_shown = [&](MainWindow& w) {
    w.state().menu_model().set(window::app_menu(state::View::Chart, {}));
    QApplication::processEvents();
    QMenuBar* bar = w.menuBar();
    QAction* chart = nullptr;
    // Searched for after the new model is in, so the action belongs to the bar that is on screen
    // now.
    for (QAction* a : bar->actions())
      if (a->text() == QStringLiteral("Chart")) chart = a;
    ASSERT_NE(chart, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(chart).center());
    // The popup may need several turns of the event loop. This polls for up to 50 times 20 ms,
    // about a second, and the ASSERT below catches the case where it never came.
    for (int i = 0; i < 50 && QApplication::activePopupWidget() != chart->menu(); ++i) QTest::qWait(20);
    ASSERT_EQ(QApplication::activePopupWidget(), chart->menu());
    EXPECT_EQ(bar->activeAction(), chart);
    // Sent to the menu and not to the bar, since an open popup is what receives the keyboard.
    QTest::keyClick(chart->menu(), Qt::Key_Escape);
    // Read before the next events: the offscreen window, never active, drops the bar's
    // keyboard mode with the focus change that follows, where a desktop's window keeps it lit.
    EXPECT_FALSE(chart->menu()->isVisible());
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_FALSE(bar->hasFocus());
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
}

// A menu item runs its command on the window state; a chord the keymap binds reaches the
// window's key handler alone, not the menu item showing it as well.
TEST_F(Window, MenuItemsRunTheirCommandAndAChordRunsItsActionOnce) {
  app::startup::StartupContext ctx;
  host()->on_shown = [&](MainWindow& w) {
    ASSERT_TRUE(w.app_state());
    // A copy is enough: it shares its signals with the window, so what the commands change can be
    // read through it.
    const state::AppState s = *w.app_state();
    // Searches the bar anew on each call and gives null when no such entry exists. A keymap change
    // replaces the bar, so actions found earlier must not be used after it.
    const auto find = [&](const QString& menu, const QString& label) -> QAction* {
      for (QAction* m : w.menuBar()->actions())
        if (m->text() == menu && m->menu())
          for (QAction* a : m->menu()->actions())
            if (a->text() == label) return a;
      return nullptr;
    };
    QAction* holdings = find("Go", "Holdings");
    ASSERT_NE(holdings, nullptr);
    holdings->trigger();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);

    auto keymap = std::make_shared<core::keymap::Keymap>();
    core::keymap::KeyChord n;
    n.key = core::keymap::Key::character(U'n');
    // This flag is shown as Ctrl in the menu, and the Ctrl press further down is what matches it.
    n.meta = true;
    keymap->bindings.push_back(core::keymap::KeyBinding{
        {n},
        core::keymap::KeyContext::global(),
        core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::NewWorkspace)});
    // The count before the change, so the checks do not depend on how often the bar was replaced
    // during the start.
    const int replaced = w.menu_bar_replacements();
    s.keys.keymap.set(keymap);
    EXPECT_EQ(w.menu_bar_replacements(), replaced + 1);
    QAction* fresh = find("File", "New Chart Workspace");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->shortcut().toString(), "Ctrl+N");
    // The same shared pointer is set a second time. A bar rebuilt here would also close a menu the
    // user has open.
    s.keys.keymap.set(keymap);
    EXPECT_EQ(w.menu_bar_replacements(), replaced + 1) << "the same keymap keeps the bar";

    const size_t before = s.chart.workspace_list.get_untracked().size();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    // Exactly one more: with 1 workspace before, 2 is right, and 3 would mean that the menu item
    // had run along with the key handler.
    EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), before + 1);
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
}

// The stock surfaces a dark theme used to show light: the menu bar, its menus, and what the
// palette colours (alerts among them).
TEST_F(Window, TheMenuBarItsMenusAndThePaletteAreDrawnInTheTheme) {
  app::startup::StartupContext ctx;
  host()->on_shown = [&](MainWindow& w) {
    const core::theme::Theme dark = core::theme::built_in_default();
    // Makes sure of the premise: with a light default theme the brightness limits below would say
    // nothing.
    ASSERT_EQ(dark.kind, core::theme::ThemeKind::Dark);
    const QImage bar = w.menuBar()->grab().toImage();
    // Four pixels from the right edge at half height lies beyond the last title, so the sample is
    // plain background and not a letter.
    const QColor menu_bar_bg = bar.pixelColor(bar.width() - 4, bar.height() / 2);
    EXPECT_LT(menu_bar_bg.lightnessF(), 0.3) << menu_bar_bg.name().toStdString();
    QMenu* menu = w.menuBar()->actions().at(0)->menu();
    // The menu has never been shown, so it is given its natural size before it is drawn into an
    // image.
    menu->adjustSize();
    const QImage popup = menu->grab().toImage();
    // Sampled near the lower edge, away from the text of the entries. Lightness runs from 0 for
    // black to 1 for white.
    EXPECT_LT(popup.pixelColor(popup.width() / 2, popup.height() - 3).lightnessF(), 0.3);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.3);
    // Checked together with the window colour, since a dark background with dark text would pass
    // the first test and still be unreadable.
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightnessF(), 0.6);
    QCoreApplication::quit();
  };
  host()->run(ctx, [] {});
}

TEST_F(Window, QtMessagesJoinTheLogUnderTheirCategory) {
  vek::log::Capture cap;
  // The dots of a category become double colons in the log target. A message without a category of
  // its own is filed under plain "qt".
  QLoggingCategory font_db("qt.text.font.db");
  qCWarning(font_db) << "no such font";
  qWarning() << "plain warning";
  auto records = cap.records();
  // Exactly two, so any other message logged while the capture is alive makes the test fail.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].target, "qt::text::font::db");
  EXPECT_EQ(records[0].level, vek::log::Level::Warn);
  EXPECT_EQ(records[1].target, "qt");
  EXPECT_EQ(records[1].message, "plain warning");
}

TEST_F(Window, TheApplicationObjectIsCreatedOncePerProcess) {
  try {
    // The suite setup already made the application, so this is the second call and has to panic.
    host()->create_application();
    FAIL() << "created twice";
  } catch (const panic_hook::Panic& p) {
    EXPECT_STREQ(p.what(), "can't start the event loop");
  }
}

// A window manager cuts a long window title to the box's width: the alert's title stands in
// the box above its body, both wrapped inside the screen, and the window title is short.
TEST_F(Window, AnAlertsTitleAndBodyStandWrappedInsideTheBox) {
  const std::string title = "Vek could not checkpoint your database when it last quit";
  const std::string body =
      "The checkpoint that writes the database's log (vek.db-wal) into vek.db did not finish:\n\n"
      "database is locked\n\nNothing was lost: vek.db and its log are in /home/someone/.local/share/vek "
      "and are opened together. Vek tries again when it next quits.";
  const std::unique_ptr<QMessageBox> box = alert_box(QMessageBox::Critical, title, body);
  // Shown without exec, which would block in an event loop of its own until somebody pressed a
  // button.
  box->show();
  QApplication::processEvents();
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Vek"));
  // QMessageBox gives its inner labels these object names itself. They are part of Qt's internals,
  // so a Qt upgrade could change them, and the ASSERT below would then catch it.
  auto* head = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* rest = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  ASSERT_TRUE(head && rest);
  EXPECT_EQ(head->text().toStdString(), title);
  EXPECT_EQ(rest->text().toStdString(), body);
  const QRect screen = box->screen()->availableGeometry();
  EXPECT_LE(box->frameGeometry().width(), screen.width());
  EXPECT_LE(box->frameGeometry().height(), screen.height());
  for (QLabel* label : {head, rest}) {
    EXPECT_TRUE(label->wordWrap());
    // heightForWidth is the height the wrapped text needs at the label's present width. A label
    // lower than that would cut off its last rows.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    EXPECT_LE(label->geometry().right(), box->contentsRect().right());
  }
}

// Return presses the question's preset button: Quit where confirming would start on an empty
// folder, the offered copy where it recovers data.
TEST_F(Window, ReturnOnAQuestionPressesItsPresetButton) {
  using app::startup::AskDefault;
  struct Case {
    AskDefault preset;
    QMessageBox::ButtonRole pressed;
  };
  // The two cases differ only in the preset, so a box that ignored it would fail one of them.
  for (const Case& c : {Case{AskDefault::Cancel, QMessageBox::RejectRole},
                        Case{AskDefault::Confirm, QMessageBox::AcceptRole}}) {
    const auto box =
        question_box("Your data folder is not there", "body", "Start with a new folder", "Quit", c.preset);
    box->show();
    QApplication::processEvents();
    QTest::keyClick(box.get(), Qt::Key_Return);
    // Null until a button has been pressed, which tells a Return that did nothing from one that
    // pressed the wrong button.
    ASSERT_NE(box->clickedButton(), nullptr);
    EXPECT_EQ(box->buttonRole(box->clickedButton()), c.pressed);
  }
}

TEST_F(Window, AlertsWithoutADisplayGoToStandardErrorAndDecline) {
  // The offscreen platform counts as having no display, which is what sends both calls below to
  // standard error instead of opening a box.
  ASSERT_FALSE(QtHost::has_display());
  ::testing::internal::CaptureStderr();
  host()->error("Vek cannot unlock your database", "body text");
  // The preset is Confirm here, yet with no box on screen nobody can have agreed, so it must not
  // be taken for an answer.
  std::string answer = host()->ask("Vek found your data in an encrypted backup", "text", "Recover my data",
                                   "Keep the empty database", app::startup::AskDefault::Confirm);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, "");
  // The title comes first, then an empty line, then the body. Searching for the text instead of
  // comparing it all leaves room for what else is printed.
  EXPECT_NE(err.find("Vek cannot unlock your database\n\nbody text"), std::string::npos);
}

}  // namespace
}  // namespace vek::app::ui
