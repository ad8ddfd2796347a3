// Dialogs by keys alone, as a keyboard user meets them in the real `vek` on the generated S
// portfolio, every key sent to the window's QWindow so Qt itself finds the focused widget:
// the note dialog's body is the second Tab stop and its typed work is never dropped by a
// stray Escape, Space on Cancel or click beside it, and Ctrl+K opens no palette behind it; the shown toast's
// action has one key that works wherever the focus is; the hotkey capture takes the first key and gives the
// focus back; a quit, however it comes, stores what the note dialogs hold and the next start says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/notes.h"

namespace vek::app::testing {
namespace {

void dke_key(Running& app, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(app.window().windowHandle(), key, mods);
}

void dke_type(Running& app, const QString& text) {
  for (const QChar c : text) QTest::keyClick(app.window().windowHandle(), c.toLatin1());
}

void dke_settle() {
  for (int i = 0; i < 3; ++i) {
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

std::string dke_focused(Running& app) {
  QWidget* f = app.window().focusWidget();
  return f ? f->objectName().toStdString() : std::string();
}

bool dke_started(Running& app) {
  if (!app.wait_for_startup()) return false;
  app.window().activateWindow();
  return QTest::qWaitForWindowActive(&app.window());
}

// Ctrl+K, the words, Enter: as a person runs a command.
bool dke_run_in_palette(Running& app, const QString& words) {
  const state::AppState& s = app.state();
  dke_key(app, Qt::Key_K, Qt::ControlModifier);
  if (!app.wait_until([&] { return s.nav.palette_open.get_untracked(); })) return false;
  dke_settle();
  dke_type(app, words);
  if (!app.wait_until([&] { return s.nav.palette_query.get_untracked() == words.toStdString(); }))
    return false;
  dke_settle();
  dke_key(app, Qt::Key_Return);
  return app.wait_until([&] { return !s.nav.palette_open.get_untracked(); });
}

template <class W = QWidget>
W* dke_shown(Running& app, const char* name) {
  for (auto* w : app.window().findChildren<W*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// The texts of the shown fields under no dialog: a key that reached the page shows there.
std::map<QLineEdit*, QString> dke_page_fields(Running& app) {
  std::map<QLineEdit*, QString> out;
  QWidget* backdrop = dke_shown(app, "note-editor-backdrop");
  for (QLineEdit* e : app.window().findChildren<QLineEdit*>())
    if (e->isVisible() && !(backdrop && backdrop->isAncestorOf(e))) out[e] = e->text();
  return out;
}

size_t dke_stored_notes(Running& app) {
  const auto notes = data::repo::list_user_events(app.repository());
  return notes ? notes->size() : 0;
}

// Chooses an item of the window's menu bar by the pointer: a press on the menu's title, then
// on the item in the menu that opens. A greyed item takes the press and runs nothing; Escape
// then closes its menu.
enum class MenuChoice { Ran, Greyed, Missing };
MenuChoice dke_choose_in_menu_bar(Running& app, const QString& menu, const QString& label) {
  QMenuBar* bar = app.window().menuBar();
  QAction* title = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == menu) title = a;
  if (!title || !title->menu()) return MenuChoice::Missing;
  // The bar is built anew when the page changes, its old menus deleted.
  QPointer<QMenu> popup = title->menu();
  ui::test_support::pointer_click(&app.window(),
                                  bar->mapTo(&app.window(), bar->actionGeometry(title).center()));
  if (!app.wait_until([&] { return popup && QApplication::activePopupWidget() == popup.data(); }))
    return MenuChoice::Missing;
  QAction* item = nullptr;
  for (QAction* a : popup->actions())
    if (a->text().section(QLatin1Char('\t'), 0, 0) == label) item = a;
  if (!item) return MenuChoice::Missing;
  const bool enabled = item->isEnabled();
  const QPoint at = popup->actionGeometry(item).center();
  QTest::mouseMove(popup->windowHandle(), at);
  QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, at);
  if (!enabled) {
    dke_settle();
    if (popup && popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  }
  if (!app.wait_until([&] { return !popup || !popup->isVisible(); })) return MenuChoice::Missing;
  return enabled ? MenuChoice::Ran : MenuChoice::Greyed;
}

// Over the Charts page, where plain letters pick drawing tools: the new note from the palette
// puts the caret in its title, Tab takes it to the body, and each way of closing (Escape, a
// Space on the focused Cancel, a press beside the card) asks instead of dropping the note.
// The question opens on Keep editing, so the next Space keeps editing; nothing typed meanwhile
// reaches the chart. Only Discard closes, and stores nothing; an empty dialog closes at once.
TEST(DialogKeysEndToEnd, TheNoteDialogKeepsWhatWasTypedWhicheverWayItIsClosed) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(dke_started(app));
    const state::AppState& s = app.state();
    app.open(state::View::Chart);
    ASSERT_TRUE(app.wait_until([&] { return window::active_workspace(s).has_value(); }));
    const std::optional<core::ChartWorkspace> workspace = window::active_workspace(s);
    const uint8_t tool = s.chart.drawing_tool.get_untracked();
    const auto fields = dke_page_fields(app);
    const size_t notes_before = dke_stored_notes(app);

    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("new note")));
    const auto title_focused = [&] {
      auto* t = dke_shown<ui::components::TextInput>(app, "note-title-input");
      return t && t->editor()->hasFocus();
    };
    ASSERT_TRUE(app.wait_until(title_focused)) << "the caret starts in the title";
    dke_settle();
    dke_type(app, QStringLiteral("Margin idea"));
    dke_key(app, Qt::Key_Tab);
    EXPECT_EQ(dke_focused(app), "note-body") << "the body is the second Tab stop";
    dke_type(app, QStringLiteral("watch the spread"));
    auto* title = dke_shown<ui::components::TextInput>(app, "note-title-input");
    auto* body = dke_shown<ui::notes::MarkdownEditorView>(app, "note-body");
    ASSERT_TRUE(title && body);
    EXPECT_EQ(title->editor()->text().toStdString(), "Margin idea");
    EXPECT_EQ(body->text(), "watch the spread");

    struct Closer {
      const char* name;
      std::function<void()> close;
    };
    const Closer closers[] = {
        {"Escape", [&] { dke_key(app, Qt::Key_Escape); }},
        {"Space on the focused Cancel",
         [&] {
           // Into the title by a press, then back round the ends: Save, then Cancel.
           ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(title));
           ASSERT_TRUE(app.wait_until(title_focused));
           dke_key(app, Qt::Key_Tab, Qt::ShiftModifier);
           dke_key(app, Qt::Key_Tab, Qt::ShiftModifier);
           ASSERT_EQ(dke_focused(app), "note-cancel");
           dke_key(app, Qt::Key_Space);
         }},
        {"a press beside the card",
         [&] {
           QWidget* backdrop = dke_shown(app, "note-editor-backdrop");
           ASSERT_NE(backdrop, nullptr);
           ui::test_support::pointer_click(&app.window(), backdrop->mapTo(&app.window(), QPoint(8, 8)));
         }},
    };
    for (const Closer& c : closers) {
      SCOPED_TRACE(c.name);
      c.close();
      ASSERT_TRUE(app.wait_until([&] { return dke_focused(app) == "note-keep-editing"; }))
          << dke_focused(app);
      EXPECT_TRUE(s.overlays.note_editor_request.get_untracked().has_value()) << "still open";
      EXPECT_NE(dke_shown(app, "note-discard-question"), nullptr);
      // The rest of the words, as the person typed on: the space keeps editing.
      dke_type(app, QStringLiteral("x y"));
      ASSERT_TRUE(app.wait_until([&] { return dke_shown(app, "note-discard-question") == nullptr; }));
      EXPECT_EQ(title->editor()->text().toStdString(), "Margin idea");
      EXPECT_TRUE(body->text().starts_with("watch the spread")) << body->text();
      EXPECT_EQ(window::active_workspace(s), workspace) << "the chart under the dialog changed";
      EXPECT_EQ(s.chart.drawing_tool.get_untracked(), tool) << "a letter picked a drawing tool";
      EXPECT_EQ(dke_page_fields(app), fields) << "a field under the dialog took keys";
    }

    // Discard, by keys: the question opens on Keep editing; Discard is the control before it.
    dke_key(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return dke_focused(app) == "note-keep-editing"; }));
    dke_key(app, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(dke_focused(app), "note-discard");
    dke_key(app, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
    dke_settle();
    EXPECT_EQ(dke_stored_notes(app), notes_before) << "nothing was stored";

    // Ctrl+K over the dialog opens no palette behind it, where the dialog kept the keys; and,
    // nothing typed, Escape closes at once.
    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("new note")));
    ASSERT_TRUE(app.wait_until([&] { return dke_shown(app, "note-title-input") != nullptr; }));
    ASSERT_TRUE(app.wait_until(title_focused));
    dke_settle();
    dke_key(app, Qt::Key_K, Qt::ControlModifier);
    dke_settle();
    EXPECT_FALSE(s.nav.palette_open.get_untracked()) << "the palette opened under the dialog";
    EXPECT_TRUE(title_focused()) << "the caret stays in the title";
    dke_key(app, Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
    EXPECT_EQ(window::active_workspace(s), workspace);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The menu bar stays in reach over a dialog in the window, and its items do what their keys do
// there: what serves the whole window runs (the sidebar), what would act under the dialog shows
// greyed and runs nothing (no palette or symbol search opens hidden under it, no other page
// opens behind it), and the dialog keeps the caret. With no dialog the palette's item opens the
// palette, and closes it again with its query emptied, as Ctrl+K does.
TEST(DialogKeysEndToEnd, TheMenuBarRunsOverADialogOnlyWhatItsKeysRunThere) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(dke_started(app));
    const state::AppState& s = app.state();
    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("new note")));
    const auto title_focused = [&] {
      auto* t = dke_shown<ui::components::TextInput>(app, "note-title-input");
      return t && t->editor()->hasFocus();
    };
    ASSERT_TRUE(app.wait_until(title_focused));
    dke_settle();
    const state::View page = s.nav.current_view.get_untracked();
    const struct {
      const char* menu;
      const char* item;
    } greyed[] = {{"View", "Command Palette\u2026"}, {"View", "Symbol Search\u2026"}, {"Go", "Holdings"}};
    for (const auto& c : greyed) {
      SCOPED_TRACE(c.item);
      EXPECT_EQ(dke_choose_in_menu_bar(app, QString::fromUtf8(c.menu), QString::fromUtf8(c.item)),
                MenuChoice::Greyed);
      dke_settle();
      EXPECT_FALSE(s.nav.palette_open.get_untracked()) << "the palette opened under the dialog";
      EXPECT_FALSE(s.nav.symbol_palette_open.get_untracked()) << "the symbol search opened under the dialog";
      EXPECT_EQ(s.nav.current_view.get_untracked(), page) << "another page opened behind the dialog";
      EXPECT_TRUE(s.overlays.note_editor_request.get_untracked().has_value());
      EXPECT_TRUE(app.wait_until(title_focused)) << "the caret stays in the title";
    }
    const bool sidebar = s.nav.sidebar_visible.get_untracked();
    EXPECT_EQ(dke_choose_in_menu_bar(app, QStringLiteral("View"), QStringLiteral("Toggle Sidebar")),
              MenuChoice::Ran);
    EXPECT_NE(s.nav.sidebar_visible.get_untracked(), sidebar) << "the sidebar is the window's";
    dke_key(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
    dke_settle();

    ASSERT_EQ(dke_choose_in_menu_bar(app, QStringLiteral("View"), QStringLiteral("Command Palette\u2026")),
              MenuChoice::Ran);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_open.get_untracked(); }));
    dke_settle();
    dke_type(app, QStringLiteral("zz"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "zz"; }));
    ASSERT_EQ(dke_choose_in_menu_bar(app, QStringLiteral("View"), QStringLiteral("Command Palette\u2026")),
              MenuChoice::Ran);
    EXPECT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));
    EXPECT_EQ(s.nav.palette_query.get_untracked(), "") << "closed as Ctrl+K closes it";
    EXPECT_EQ(dke_choose_in_menu_bar(app, QStringLiteral("Go"), QStringLiteral("Holdings")), MenuChoice::Ran);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A setting changed from the palette is undone by the toast's key, whatever has the focus:
// the key the toast names (Ctrl+.) runs its Undo on every page, from a page control or from a
// text field, and the toast then goes.
TEST(DialogKeysEndToEnd, TheToastsKeyUndoesABaseCurrencyChangeFromAnywhere) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(dke_started(app));
    const state::AppState& s = app.state();
    ASSERT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
    for (const state::View view : {state::View::Overview, state::View::Holdings, state::View::Chart,
                                   state::View::Transactions, state::View::Notes, state::View::Settings}) {
      SCOPED_TRACE(std::string(state::view_name(view)));
      app.open(view);
      dke_settle();
      ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("base currency eur")));
      ASSERT_TRUE(
          app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::EUR; }));
      QWidget* key = nullptr;
      ASSERT_TRUE(app.wait_until([&] { return (key = dke_shown(app, "toast-action-key")) != nullptr; }));
      EXPECT_EQ(static_cast<ui::toolkit::TextLabel*>(key)->text(), QStringLiteral("Ctrl+."))
          << "the toast names its key";
      // A few Tabs put the focus on some control of the page, or in one of its fields.
      for (int i = 0; i < 3; ++i) dke_key(app, Qt::Key_Tab);
      dke_key(app, Qt::Key_Period, Qt::ControlModifier);
      EXPECT_TRUE(app.wait_until([&] {
        return s.portfolio.base_currency.get_untracked() == core::Currency::USD;
      })) << "focused: "
          << dke_focused(app);
      EXPECT_TRUE(app.wait_until([&] { return dke_shown(app, "toast-action-key") == nullptr; }));
    }
    // From the settings' search field, a text field.
    QLineEdit* search = nullptr;
    for (QLineEdit* e : app.window().findChildren<QLineEdit*>())
      if (e->isVisible() && e->placeholderText() == QStringLiteral("Search settings")) search = e;
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("base currency eur")));
    ASSERT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::EUR; }));
    ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(search));
    ASSERT_TRUE(app.wait_until([&] { return search->hasFocus(); }));
    dke_key(app, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::USD; }));
    EXPECT_TRUE(search->text().isEmpty()) << "the key typed nothing into the field";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Settings › Keyboard by keys: Return on a focused Record opens the capture recording, so the
// first key pressed is the shortcut's; Escape closes it and the focus is back on Record, where
// Return opens it again.
TEST(DialogKeysEndToEnd, TheHotkeyCaptureTakesTheFirstKeyAndGivesTheFocusBackToRecord) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(dke_started(app));
    const state::AppState& s = app.state();
    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("shortcut")));
    ASSERT_TRUE(app.wait_until([&] { return dke_shown(app, "settings-shortcut-record") != nullptr; }));
    dke_settle();
    for (int i = 0; i < 200 && dke_focused(app) != "settings-shortcut-record"; ++i) dke_key(app, Qt::Key_Tab);
    ASSERT_EQ(dke_focused(app), "settings-shortcut-record");
    QPointer<QWidget> record = app.window().focusWidget();

    dke_key(app, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }));
    dke_settle();
    dke_key(app, Qt::Key_F6);
    ASSERT_TRUE(app.wait_until([&] { return s.keys.hotkey_capture.get_untracked().chords.size() == 1; }))
        << "the first key did not land";
    EXPECT_EQ(s.keys.hotkey_capture.get_untracked().chords.front().key,
              core::keymap::Key::named(core::keymap::NamedKey::F6));

    dke_key(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.keys.hotkey_dialog_open.get_untracked(); }));
    EXPECT_TRUE(app.wait_until([&] { return record && app.window().focusWidget() == record.data(); }))
        << "focus on " << dke_focused(app);
    dke_key(app, Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.keys.hotkey_dialog_open.get_untracked(); }))
        << "Return reopens it";
    dke_key(app, Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return !s.keys.hotkey_dialog_open.get_untracked(); }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

std::optional<core::UserEvent> dke_stored_titled(Running& app, const std::string& title) {
  const auto notes = data::repo::list_user_events(app.repository());
  if (!notes) return std::nullopt;
  for (const core::UserEvent& n : *notes)
    if (n.title == title) return n;
  return std::nullopt;
}

// Every door out of the window with a note dialog holding typed work: Ctrl+Q pressed in its
// body, the window manager's close, and the request a SIGTERM handler records. None asks; each
// stores the note through the dialog's own save (a title the rule refuses gives way to the
// body's first line), and the next start names it once. A dialog nobody typed in quits without
// a note or a word.
TEST(DialogKeysEndToEnd, AQuitStoresWhatANoteDialogHoldsAndTheNextStartSaysSo) {
  Harness harness(Seed::S);
  const std::filesystem::path told =
      services::notes_vault_dir_in(harness.sandbox().data_dir()) / ".vek" / "saved-at-quit";
  const auto notice = [](const std::string& title) {
    return QString::fromStdString(startup::saved_at_quit_notice({{"", title, std::nullopt}}).title);
  };
  const auto open_and_type = [](Running& app, const QString& words, const char* title_field,
                                const QString& title, const QString& body) {
    ASSERT_TRUE(dke_run_in_palette(app, words));
    ASSERT_TRUE(app.wait_until([&] {
      auto* t = dke_shown<ui::components::TextInput>(app, title_field);
      return t && t->editor()->hasFocus();
    }));
    dke_settle();
    dke_type(app, title);
    dke_key(app, Qt::Key_Tab);
    dke_type(app, body);
  };
  size_t notes_at_start = 0;

  // Nothing typed: no note, nothing to tell.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(dke_started(app));
                    notes_at_start = dke_stored_notes(app);
                    app.open(state::View::Chart);
                    ASSERT_TRUE(dke_run_in_palette(app, QStringLiteral("new note")));
                    ASSERT_TRUE(
                        app.wait_until([&] { return dke_shown(app, "note-title-input") != nullptr; }));
                    dke_settle();
                    dke_key(app, Qt::Key_Q, Qt::ControlModifier);
                  })
                  .clean());
  EXPECT_FALSE(std::filesystem::exists(told));

  // Ctrl+Q with the caret in the note dialog's body, over the Charts page.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(dke_started(app));
                    EXPECT_EQ(dke_stored_notes(app), notes_at_start) << "the empty dialog made a note";
                    app.open(state::View::Chart);
                    open_and_type(app, QStringLiteral("new note"), "note-title-input",
                                  QStringLiteral("Margin idea"), QStringLiteral("watch the spread"));
                    ASSERT_EQ(dke_focused(app), "note-body");
                    dke_key(app, Qt::Key_Q, Qt::ControlModifier);
                  })
                  .clean());
  EXPECT_TRUE(std::filesystem::exists(told));

  // Told at the next start; then quick capture and the window manager's close.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(dke_started(app));
                    const auto kept = dke_stored_titled(app, "Margin idea");
                    ASSERT_TRUE(kept.has_value());
                    EXPECT_EQ(kept->body, std::optional<std::string>("watch the spread"));
                    EXPECT_TRUE(
                        app.wait_until([&] { return app.find_text(notice("Margin idea")) != nullptr; }));
                    open_and_type(app, QStringLiteral("quick note"), "capture-title", QStringLiteral("Rates"),
                                  QStringLiteral("cut in June?"));
                    QCloseEvent close;
                    QCoreApplication::sendEvent(app.window().windowHandle(), &close);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }));
                  })
                  .clean());

  // A signal's quit, with a title the name rule refuses.
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(dke_started(app));
                    const auto kept = dke_stored_titled(app, "Rates");
                    ASSERT_TRUE(kept.has_value());
                    EXPECT_EQ(kept->body, std::optional<std::string>("cut in June?"));
                    EXPECT_TRUE(app.wait_until([&] { return app.find_text(notice("Rates")) != nullptr; }));
                    EXPECT_EQ(app.find_text(notice("Margin idea")), nullptr) << "told once";
                    open_and_type(app, QStringLiteral("new note"), "note-title-input", QStringLiteral("Plan"),
                                  QStringLiteral("hedge the euro"));
                    // Back in the title by a press, a direction mark typed at its end, which the name
                    // rule refuses.
                    auto* title = dke_shown<ui::components::TextInput>(app, "note-title-input");
                    ASSERT_NE(title, nullptr);
                    ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(title));
                    ASSERT_TRUE(app.wait_until([&] { return title->editor()->hasFocus(); }))
                        << dke_focused(app);
                    dke_key(app, Qt::Key_End);
                    QTest::sendKeyEvent(QTest::Click, app.window().windowHandle(), Qt::Key_unknown,
                                        QStringLiteral("\u202E"), Qt::NoModifier);
                    ASSERT_EQ(title->editor()->text(), QStringLiteral("Plan\u202E"));
                    startup::quit_signals::request(SIGTERM);
                    EXPECT_TRUE(app.wait_until([&] { return !app.window().isVisible(); }))
                        << "the signal's quit closes the window";
                  })
                  .clean());

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(dke_started(app));
                    const auto kept = dke_stored_titled(app, "hedge the euro");
                    ASSERT_TRUE(kept.has_value()) << "kept under the body's first line";
                    EXPECT_TRUE(
                        app.wait_until([&] { return app.find_text(notice("hedge the euro")) != nullptr; }));
                    EXPECT_EQ(dke_stored_notes(app), notes_at_start + 3);
                  })
                  .clean());
  EXPECT_FALSE(std::filesystem::exists(told));
}

}  // namespace
}  // namespace vek::app::testing
