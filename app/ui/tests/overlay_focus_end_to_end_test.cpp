// The window's overlays and the keyboard focus as a new user meets them: the real `vek` on the
// generated S portfolio, keys and clicks sent to the window's QWindow, so Qt itself finds the
// focused widget or the one under the pointer. Whatever opens a dialog, picker or palette (its
// key, a palette command, a pointer), the first key typed lands in it and none reaches the page
// behind; its closing gives the focus back where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <map>
#include <optional>
#include <string>

#include "app/logic/window/frame/key_handler.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

void ofe_settle() {
  for (int i = 0; i < 3; ++i) {
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void ofe_key(Running& app, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(app.window().windowHandle(), key, mods);
}

void ofe_type(Running& app, const QString& text) {
  for (const QChar c : text) QTest::keyClick(app.window().windowHandle(), c.toLatin1());
}

// The topmost shown overlay that takes keys or presses (a dialog, picker, palette); null when
// none shows. Found by the hosts' own lists, as a person sees it: on top, and not on its way out.
QWidget* ofe_overlay(Running& app) {
  QWidget* top = nullptr;
  int top_z = 0;
  for (const auto* host : app.window().findChildren<ui::toolkit::OverlayHost*>())
    for (const ui::toolkit::OverlayHost::Entry* e : host->stacked()) {
      const bool takes = e->spec.on_key || e->spec.on_outside_press || e->spec.fill_window;
      if (!takes || !e->view || !e->view->isVisible() ||
          e->view->testAttribute(Qt::WA_TransparentForMouseEvents))
        continue;
      if (!top || e->spec.z > top_z) {
        top = e->view;
        top_z = e->spec.z;
      }
      break;
    }
  return top;
}

QWidget* ofe_focused(Running& app) { return app.window().focusWidget(); }

bool ofe_focus_inside(Running& app) {
  QWidget* overlay = ofe_overlay(app);
  QWidget* focused = ofe_focused(app);
  return overlay && focused && overlay->isAncestorOf(focused);
}

// What the focused field holds; empty for a control that takes no text.
std::string ofe_field_text(Running& app) {
  QWidget* focused = ofe_focused(app);
  if (!focused || !focused->testAttribute(Qt::WA_InputMethodEnabled)) return {};
  return focused->inputMethodQuery(Qt::ImSurroundingText).toString().toStdString();
}

// The text of every shown field under no overlay: a key that reached the page shows there.
std::map<QLineEdit*, QString> ofe_page_fields(Running& app) {
  std::map<QLineEdit*, QString> out;
  QWidget* overlay = ofe_overlay(app);
  for (QLineEdit* e : app.window().findChildren<QLineEdit*>())
    if (e->isVisible() && !(overlay && overlay->isAncestorOf(e))) out[e] = e->text();
  return out;
}

// A control of the Charts page with the focus, as Tab gives it: where a closing gives it back.
QPointer<QWidget> ofe_focus_a_page_control(Running& app) {
  for (int i = 0; i < 6; ++i) {
    ofe_key(app, Qt::Key_Tab);
    ofe_settle();
    QWidget* focused = ofe_focused(app);
    if (focused && focused->isVisible() && !ofe_overlay(app) &&
        !focused->inputMethodQuery(Qt::ImEnabled).toBool())
      return focused;
  }
  return nullptr;
}

bool ofe_on_charts(Running& app) {
  const state::AppState& s = app.state();
  app.open(state::View::Chart);
  return app.wait_until([&] {
    return s.nav.current_view.get_untracked() == state::View::Chart && window::active_workspace(s);
  });
}

// The focused control's name; empty with nothing focused.
std::string ofe_focused_name(Running& app) {
  QWidget* f = app.window().focusWidget();
  return f ? f->objectName().toStdString() : std::string();
}

// A note dialog that holds typed work asks before Escape drops it: "Discard" by keys (the
// question opens on Keep editing, Discard is the control before it).
void ofe_discard_if_asked(Running& app) {
  const std::string keep = ofe_focused_name(app);
  if (!keep.ends_with("-keep-editing")) return;
  ofe_key(app, Qt::Key_Tab, Qt::ShiftModifier);
  if (ofe_focused_name(app).ends_with("-discard")) ofe_key(app, Qt::Key_Return);
}

// Escape until no overlay holds the focus; false when one stays.
bool ofe_escape_all(Running& app) {
  for (int i = 0; i < 3 && ofe_overlay(app); ++i) {
    ofe_key(app, Qt::Key_Escape);
    app.wait_until([&] { return !ofe_overlay(app) || ofe_focused_name(app).ends_with("-keep-editing"); },
                   std::chrono::milliseconds(2000));
    ofe_discard_if_asked(app);
    app.wait_until([&] { return !ofe_overlay(app); }, std::chrono::milliseconds(2000));
  }
  return ofe_overlay(app) == nullptr;
}

// The started window, active, so the keyboard focus shows where it is.
bool ofe_started(Running& app) {
  if (!app.wait_for_startup()) return false;
  app.window().activateWindow();
  return QTest::qWaitForWindowActive(&app.window());
}

// Ctrl+K, the words, Enter: as a person runs a command.
bool ofe_run_in_palette(Running& app, const QString& words) {
  const state::AppState& s = app.state();
  ofe_key(app, Qt::Key_K, Qt::ControlModifier);
  if (!app.wait_until([&] { return s.nav.palette_open.get_untracked() && ofe_focus_inside(app); }))
    return false;
  ofe_type(app, words);
  if (!app.wait_until([&] { return s.nav.palette_query.get_untracked() == words.toStdString(); }))
    return false;
  ofe_settle();
  ofe_key(app, Qt::Key_Return);
  return true;
}

// The issue as it was met: on the Charts page the palette's "new note" opened the note dialog
// with no caret, and what was typed next changed the chart type, picked a drawing tool and
// went into the inspector's search box behind it.
TEST(OverlayFocusEndToEnd, TheNewNoteFromThePaletteTakesWhatIsTypedNext) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(ofe_started(app));
    const state::AppState& s = app.state();
    ASSERT_TRUE(ofe_on_charts(app));
    const QPointer<QWidget> before = ofe_focus_a_page_control(app);
    ASSERT_TRUE(before);
    const std::optional<core::ChartWorkspace> workspace = window::active_workspace(s);
    const uint8_t tool = s.chart.drawing_tool.get_untracked();
    const auto fields = ofe_page_fields(app);

    ASSERT_TRUE(ofe_run_in_palette(app, QStringLiteral("new note")));
    ASSERT_TRUE(app.wait_until([&] { return s.overlays.note_editor_request.get_untracked().has_value(); }));
    ofe_settle();
    ofe_type(app, QStringLiteral("Newcomer note"));
    ofe_key(app, Qt::Key_Return);
    ofe_type(app, QStringLiteral("Body line"));
    ofe_settle();

    auto* title = app.window().findChild<ui::components::TextInput*>(QStringLiteral("note-title-input"));
    auto* body = app.window().findChild<ui::notes::MarkdownEditorView*>(QStringLiteral("note-body"));
    ASSERT_TRUE(title && body);
    EXPECT_EQ(title->editor()->text().toStdString(), "Newcomer note");
    EXPECT_EQ(body->text(), "Body line");
    EXPECT_EQ(window::active_workspace(s), workspace) << "the chart under the dialog changed";
    EXPECT_EQ(s.chart.drawing_tool.get_untracked(), tool);
    EXPECT_EQ(ofe_page_fields(app), fields) << "a field under the dialog took keys";

    // What was typed is not dropped by Escape: the dialog asks, and only Discard closes it.
    ofe_key(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return ofe_focused_name(app) == "note-keep-editing"; }));
    EXPECT_TRUE(s.overlays.note_editor_request.get_untracked().has_value());
    ofe_discard_if_asked(app);
    ASSERT_TRUE(app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
    EXPECT_TRUE(app.wait_until([&] { return before && ofe_focused(app) == before.data(); }))
        << "the focus is back on the control it left";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Each kind of overlay, opened by its key or by a palette command, over the Charts page where a
// plain "t" cycles the chart type: the focus moves into it, a "t" typed while a page control
// has taken the focus back goes into the overlay as well, and Escape gives the focus back.
TEST(OverlayFocusEndToEnd, EachOverlayTakesTheFirstKeyAndGivesTheFocusBack) {
  struct Case {
    const char* name;
    // The chord that opens it, or the words run in the palette.
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* palette;
    bool typed_into_a_field;
  };
  const Case cases[] = {
      {"the palette, by its chord", Qt::Key_K, Qt::ControlModifier, nullptr, true},
      {"the symbol search, by its chord", Qt::Key_P, Qt::ControlModifier, nullptr, true},
      {"the theme picker, by its chord", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, nullptr, true},
      {"the theme picker, from the palette", Qt::Key_unknown, {}, "theme", true},
      {"the note editor, from the palette", Qt::Key_unknown, {}, "new note", true},
      {"quick capture, from the palette", Qt::Key_unknown, {}, "quick note", true},
      {"the account form, from the palette", Qt::Key_unknown, {}, "add account manually", true},
  };
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(ofe_started(app));
    const state::AppState& s = app.state();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(ofe_on_charts(app));
      const QPointer<QWidget> before = ofe_focus_a_page_control(app);
      ASSERT_TRUE(before);
      const std::optional<core::ChartWorkspace> workspace = window::active_workspace(s);
      const auto fields = ofe_page_fields(app);

      if (c.palette) {
        ASSERT_TRUE(ofe_run_in_palette(app, QString::fromUtf8(c.palette)));
        ASSERT_TRUE(
            app.wait_until([&] { return !s.nav.palette_open.get_untracked() && ofe_focus_inside(app); }));
      } else {
        ofe_key(app, c.key, c.mods);
        ASSERT_TRUE(app.wait_until([&] { return ofe_focus_inside(app); }));
      }
      QWidget* overlay = ofe_overlay(app);
      ASSERT_NE(overlay, nullptr);
      ofe_settle();
      EXPECT_EQ(ofe_page_fields(app), fields);
      // A page control takes the focus back (as the inspector's search once did); the next key
      // still goes into the overlay, before anything could move the focus again.
      before->setFocus(Qt::OtherFocusReason);
      ofe_key(app, Qt::Key_T);
      EXPECT_TRUE(ofe_focus_inside(app));
      EXPECT_EQ(ofe_overlay(app), overlay);
      if (c.typed_into_a_field) {
        EXPECT_EQ(ofe_field_text(app), "t");
      }
      EXPECT_EQ(window::active_workspace(s), workspace) << "the page's key ran";
      EXPECT_EQ(ofe_page_fields(app), fields) << "a field under the overlay took the key";
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);

      ASSERT_TRUE(ofe_escape_all(app));
      EXPECT_TRUE(app.wait_until([&] { return before && ofe_focused(app) == before.data(); }))
          << "the focus went back to the control it left";
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A quick note run from the palette on a page where no control has been reached yet, as after a
// start: however the note closes (Escape, Save by its chord, Cancel by the pointer), the focus
// goes back where it was before the palette opened, and never to the window's first control
// (the sidebar's toggle, where it once landed).
TEST(OverlayFocusEndToEnd, AQuickNoteFromThePaletteGivesTheFocusBackToThePage) {
  struct Case {
    const char* name;
    bool page_control;  // a control reached by Tab had the focus, else none
    enum class Close { Escape, SaveChord, CancelByPointer } close;
  };
  const Case cases[] = {
      {"Escape, nothing reached", false, Case::Close::Escape},
      {"Ctrl+S, nothing reached", false, Case::Close::SaveChord},
      {"Cancel clicked, nothing reached", false, Case::Close::CancelByPointer},
      {"Ctrl+S, a control reached by Tab", true, Case::Close::SaveChord},
  };
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(ofe_started(app));
    const state::AppState& s = app.state();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(ofe_on_charts(app));
      QPointer<QWidget> before;
      if (c.page_control) {
        before = ofe_focus_a_page_control(app);
        ASSERT_TRUE(before);
      }
      if (!c.page_control) {
        // The window goes inactive and back, as when a person switches to another window and
        // returns: with no control reached, none takes the focus.
        QWidget other;
        other.resize(80, 60);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        app.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
        ofe_settle();
        EXPECT_EQ(ofe_focused(app), &app.window()) << "the activation focused " << ofe_focused_name(app);
      }
      const std::string before_name = ofe_focused_name(app);
      ASSERT_TRUE(ofe_run_in_palette(app, QStringLiteral("quick note")));
      ASSERT_TRUE(app.wait_until(
          [&] { return s.overlays.quick_capture_request.get_untracked() && ofe_focus_inside(app); }));
      switch (c.close) {
        case Case::Close::Escape: ofe_key(app, Qt::Key_Escape); break;
        case Case::Close::SaveChord:
          ofe_type(app, QStringLiteral("Focus note"));
          ofe_key(app, Qt::Key_S, Qt::ControlModifier);
          break;
        case Case::Close::CancelByPointer: {
          QWidget* cancel = ui::test_support::visible_named(app.window(), QStringLiteral("capture-cancel"));
          ASSERT_NE(cancel, nullptr);
          ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(cancel));
          break;
        }
      }
      ASSERT_TRUE(app.wait_until(
          [&] { return !s.overlays.quick_capture_request.get_untracked() && !ofe_overlay(app); }));
      ofe_settle();
      EXPECT_EQ(ofe_focused_name(app), before_name) << "focus on " << ofe_focused_name(app);
      // Back on the control reached by Tab, else on the window itself: the page's keys.
      EXPECT_EQ(ofe_focused(app), before ? before.data() : &app.window());
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A dialog the settings page asks with as it is left unsaved, by keys alone: it opens on its
// primary button, Tab and Shift+Tab go round its three buttons (they once stopped at the dialog
// and went nowhere), and Return picks the focused one.
TEST(OverlayFocusEndToEnd, TheUnsavedSettingsDialogGoesByKeys) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(ofe_started(app));
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    app.open(state::View::Settings);
    QWidget* section = nullptr;
    ASSERT_TRUE(app.wait_until(
        [&] { return (section = app.find_text(QStringLiteral("Notifications"))) != nullptr; }));
    ui::test_support::pointer_click(&window, ui::test_support::centre_in_window(section));
    QWidget* toggle = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      toggle = ui::test_support::visible_named(window,
                                               QStringLiteral("settings-switch-notifications.price_refresh"));
      return toggle != nullptr;
    }));
    ui::test_support::pointer_click(&window, ui::test_support::centre_in_window(toggle));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.settings_dirty.get_untracked(); }));

    // Off to Holdings by its keys: the page asks first.
    ofe_key(app, Qt::Key_G);
    ofe_key(app, Qt::Key_H);
    const auto focused_name = [&] {
      QWidget* f = ofe_focused(app);
      return f ? f->objectName().toStdString() : std::string();
    };
    ASSERT_TRUE(app.wait_until([&] { return focused_name() == "settings-guard-save"; })) << focused_name();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Settings);
    ofe_key(app, Qt::Key_Tab);
    EXPECT_EQ(focused_name(), "settings-keep-editing") << "Tab goes round the dialog";
    ofe_key(app, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused_name(), "settings-guard-save");
    ofe_key(app, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused_name(), "settings-guard-discard");
    ofe_key(app, Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked()) << "the edit was discarded";
    EXPECT_EQ(ofe_overlay(app), nullptr);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A double click on a button that opens a dialog opens it once and leaves it open: the
// second press lands on the dialog's backdrop, which once took it for a click beside the card.
TEST(OverlayFocusEndToEnd, ADoubleClickOnADialogButtonOpensTheDialogOnce) {
  struct Case {
    const char* name;
    state::View page;
    const char* text;
    const char* dialog;  // the shown widget of the open dialog
  };
  const Case cases[] = {
      {"Add manually", state::View::Accounts, "Add manually", "account-form-name"},
      {"Change…", state::View::Accounts, "Change\u2026", "tracking-card-snapshot"},
      {"+ New tag", state::View::Tags, "+ New tag", "tag-dialog-layer"},
  };
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(ofe_started(app));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      app.open(c.page);
      // Pressed once it rests: a page just opened may still move it, or be built anew under it.
      const std::optional<QPoint> place = ui::test_support::place_when_resting(
          &app.window(), [&]() -> QWidget* { return app.find_text(QString::fromUtf8(c.text)); });
      ASSERT_TRUE(place);
      const QPoint at = *place;
      ui::test_support::pointer_move(&app.window(), at);
      QTest::mouseDClick(app.window().windowHandle(), Qt::LeftButton, {}, at);
      ofe_settle();
      QTest::qWait(50);
      ofe_settle();
      EXPECT_NE(ui::test_support::visible_named(app.window(), QString::fromUtf8(c.dialog)), nullptr)
          << "the dialog is open";
      EXPECT_TRUE(ofe_focus_inside(app)) << "and has the focus";
      ASSERT_TRUE(ofe_escape_all(app));
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
