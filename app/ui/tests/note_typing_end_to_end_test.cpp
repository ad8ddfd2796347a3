// Typing a new note in the real window, keys and pointer through the window's own event
// path: the title, then a click on the body's placeholder while the first save rebuilds
// the editor, then the body's text with a "/" in it. The typing once went nowhere after
// the click, and from the "/" on into the notes search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace note_typing_tests {

using ui::notes::MarkdownEditorView;
using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;

QWidget* top_of(Running& app) { return app.window().window(); }

// Keys as the keyboard sends them: to the window, which hands them to the focused widget.
void type(Running& app, const std::string& text) {
  for (const char c : text) QTest::keyClick(top_of(app)->windowHandle(), c);
}

MarkdownEditorView* shown_body(Running& app) {
  for (auto* body : app.window().findChildren<MarkdownEditorView*>(QStringLiteral("note-body")))
    if (body->isVisible()) return body;
  return nullptr;
}

QLineEdit* shown_line(Running& app, const QString& name) {
  for (auto* input : app.window().findChildren<ui::components::TextInput*>(name))
    if (input->isVisible()) return input->editor();
  return nullptr;
}

bool stored(const state::AppState& s, const std::string& title) {
  const auto notes = s.subject.notes.get_untracked();
  return std::any_of(notes.begin(), notes.end(), [&](const core::UserEvent& n) { return n.title == title; });
}

// On the Notes page: "+ New", a click in the title field and the title typed into it.
void start_new_note(Running& app, const char* text, QLineEdit*& title) {
  app.open(state::View::Notes);
  QWidget* add = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (add = app.find_text("+ New")) != nullptr; }));
  pointer_click(top_of(app), centre_in_window(add));
  ASSERT_TRUE(app.wait_until([&] { return (title = shown_line(app, "note-title-input")) != nullptr; }));
  pointer_click(top_of(app), centre_in_window(title));
  ASSERT_TRUE(app.wait_until([&] { return title->hasFocus(); }));
  type(app, text);
}

TEST(NoteTypingEndToEnd, TheBodyClickedAfterTheTitleTakesTheTypingAndItsSlash) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QLineEdit* title = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_new_note(app, "Fast title", title));

    // At once, on the placeholder's first line.
    MarkdownEditorView* clicked = shown_body(app);
    ASSERT_NE(clicked, nullptr);
    ASSERT_TRUE(clicked->showing_placeholder());
    pointer_click(top_of(app), clicked->mapTo(top_of(app), QPoint(24, 12)));
    // The first save rebuilds the editor for the stored note; the typing comes after.
    ASSERT_TRUE(app.wait_until([&] { return stored(s, "Fast title"); }));
    app.wait_until([] { return false; }, std::chrono::milliseconds(500));
    type(app, "abc/def");

    EXPECT_TRUE(app.wait_until([&] {
      MarkdownEditorView* body = shown_body(app);
      return body && body->text() == "abc/def";
    })) << "the body holds what was typed";
    for (auto* search :
         app.window().findChildren<ui::components::TextInput*>(QStringLiteral("note-list-search")))
      EXPECT_TRUE(search->editor()->text().isEmpty())
          << "the notes search took " << search->editor()->text().toStdString();

    // Control-K is the palette's, even in the body; the link moved to Control-Shift-K.
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.palette_open.get_untracked(); }));
    EXPECT_EQ(shown_body(app)->text(), "abc/def");
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The first save of a new note selects the stored note and builds its editor anew. A key
// typed after that save, before the rebuild (in the same turn), is stored and shown: the
// outgoing editor saves it before its successor starts from the stored note.
TEST(NoteTypingEndToEnd, AKeyTypedAsTheFirstSaveSelectsTheNoteIsKept) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QLineEdit* title = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_new_note(app, "Kept", title));

    // Control-S and then "!" in one turn of the event loop, as keys queued by a fast typist
    // arrive: both are handled before the switch to the stored note, which waits for a timer.
    const auto queue_key = [&](Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
      QCoreApplication::postEvent(title, new QKeyEvent(QEvent::KeyPress, key, mods, text));
      QCoreApplication::postEvent(title, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
    };
    queue_key(Qt::Key_S, Qt::ControlModifier, QString());
    queue_key(Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(s.notes.new_note.get_untracked()) << "the switch to the stored note comes later";
    ASSERT_EQ(title->text(), QStringLiteral("Kept!"));
    const QPointer<QLineEdit> first = title;

    EXPECT_TRUE(app.wait_until([&] { return stored(s, "Kept!"); })) << "the last key is stored";
    EXPECT_TRUE(app.wait_until([&] {
      return !s.notes.new_note.get_untracked() && s.notes.selected_note.get_untracked().has_value();
    }));
    QLineEdit* shown = nullptr;
    EXPECT_TRUE(app.wait_until([&] {
      shown = shown_line(app, "note-title-input");
      return shown && shown != first.data() && shown->text() == QStringLiteral("Kept!");
    })) << "the stored note's editor shows "
        << (shown ? shown->text().toStdString() : std::string("none"));
    app.wait_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(stored(s, "Kept!"));
    EXPECT_FALSE(stored(s, "Kept"));

    // A key and at once Escape, which closes the editor: the key is stored as it goes.
    ASSERT_TRUE(shown);
    pointer_click(top_of(app), centre_in_window(shown));
    ASSERT_TRUE(app.wait_until([&] { return shown->hasFocus(); }));
    type(app, "?");
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return !s.notes.selected_note.get_untracked().has_value(); }))
        << "the editor closes";
    EXPECT_TRUE(app.wait_until([&] { return stored(s, "Kept!?"); })) << "the key typed before Escape";
    app.wait_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(s.notes.selected_note.get_untracked().has_value()) << "and stays closed";

    // A key that arrives as the stored note's editor is shown, before it has taken the focus
    // (it takes it a turn later): it finds no focused field, and is held for the new editor
    // rather than lost. It is typed from inside the new title's showing, where a key from the
    // keyboard lands when the window is busy.
    QLineEdit* second = nullptr;
    // Closing the note in a narrow window left the list folded away: Control-\ brings it back.
    if (!app.find_text("+ New"))
      QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Backslash, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(start_new_note(app, "Gap", second));
    struct KeyAsShown : QObject {
      QPointer<QLineEdit> outgoing;
      QWindow* window = nullptr;
      bool typed = false;
      bool focused_then = false;
      bool eventFilter(QObject* watched, QEvent* event) override {
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (typed || event->type() != QEvent::Show || !line || line == outgoing.data() || !line->parent() ||
            line->parent()->objectName() != QStringLiteral("note-title-input"))
          return false;
        typed = true;
        focused_then = line->hasFocus();
        QTest::keyClick(window, '1');
        return false;
      }
    } as_shown;
    as_shown.outgoing = second;
    as_shown.window = top_of(app)->windowHandle();
    qApp->installEventFilter(&as_shown);
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(app.wait_until([&] { return as_shown.typed; })) << "the first save rebuilt the editor";
    qApp->removeEventFilter(&as_shown);
    EXPECT_FALSE(as_shown.focused_then) << "the key came before the focus";
    EXPECT_TRUE(app.wait_until([&] { return stored(s, "Gap1"); })) << "the key typed in between";
    EXPECT_TRUE(app.wait_until([&] {
      QLineEdit* shown = shown_line(app, "note-title-input");
      return shown && shown->hasFocus() && shown->text() == QStringLiteral("Gap1");
    })) << "and shown in the editor that has the focus";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The shown rows of the notes list, top to bottom.
std::vector<QWidget*> shown_rows(Running& app) {
  std::vector<QWidget*> rows;
  for (auto* row : app.window().findChildren<QWidget*>(QStringLiteral("note-row")))
    if (row->isVisible()) rows.push_back(row);
  std::sort(rows.begin(), rows.end(), [&](QWidget* a, QWidget* b) {
    return a->mapTo(top_of(app), QPoint(0, 0)).y() < b->mapTo(top_of(app), QPoint(0, 0)).y();
  });
  return rows;
}

QWidget* shown_row(Running& app, const std::string& id) {
  for (QWidget* row : shown_rows(app))
    if (row->property("note_id").toString().toStdString() == id) return row;
  return nullptr;
}

std::optional<core::UserEvent> stored_note(const state::AppState& s, const std::string& id) {
  for (const core::UserEvent& n : s.subject.notes.get_untracked())
    if (n.id.str() == id) return n;
  return std::nullopt;
}

// A key typed in a shown note, then a click on another row: the focus leaving the body
// saves the first note, and that save neither selects it again nor leaves its "Saving…" on
// the note clicked.
TEST(NoteTypingEndToEnd, AnEditedNoteLeftByAClickOpensTheClickedNote) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // Wide enough for the list beside the note.
    top_of(app)->resize(1440, 900);
    app.open(state::View::Notes);
    ASSERT_TRUE(app.wait_until([&] { return shown_rows(app).size() >= 2; }));
    const std::string left = shown_rows(app)[0]->property("note_id").toString().toStdString();
    const std::string clicked = shown_rows(app)[1]->property("note_id").toString().toStdString();
    const std::optional<core::UserEvent> left_note = stored_note(s, left);
    const std::optional<core::UserEvent> clicked_note = stored_note(s, clicked);
    ASSERT_TRUE(left_note && clicked_note);

    pointer_click(top_of(app), centre_in_window(shown_row(app, left)));
    MarkdownEditorView* body = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      QLineEdit* title = shown_line(app, "note-title-input");
      body = shown_body(app);
      return title && body && title->text().toStdString() == left_note->title;
    }));
    pointer_click(top_of(app), body->mapTo(top_of(app), QPoint(24, 12)));
    ASSERT_TRUE(app.wait_until([&] { return body->hasFocus(); }));
    type(app, "z");
    ASSERT_TRUE(shown_row(app, clicked) != nullptr) << "the list stays beside the note";
    pointer_click(top_of(app), centre_in_window(shown_row(app, clicked)));

    EXPECT_TRUE(app.wait_until([&] {
      const auto stored = stored_note(s, left);
      return stored && stored->body != left_note->body;
    })) << "the key typed in the left note is stored";
    // Past the save's own "Saved" delay and the turn its selection would have waited for.
    app.wait_until([] { return false; }, std::chrono::milliseconds(600));
    const auto selected = s.notes.selected_note.get_untracked();
    EXPECT_EQ(selected ? selected->str() : std::string("none"), clicked);
    QLineEdit* title = shown_line(app, "note-title-input");
    EXPECT_EQ(title ? title->text().toStdString() : std::string("none"), clicked_note->title);
    auto* status = app.window().findChild<ui::toolkit::TextLabel*>(QStringLiteral("notes-save-text"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->text().startsWith(QStringLiteral("Saving"))) << status->text().toStdString();
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A new note's row is listed at its first save, with the title alone; the body typed after
// it shows in the row's preview once it is saved, and a changed title replaces the old one.
TEST(NoteTypingEndToEnd, ARowShowsWhatLaterSavesStored) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    top_of(app)->resize(1440, 900);
    QLineEdit* title = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_new_note(app, "Row title", title));
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return stored(s, "Row title"); }));
    ASSERT_TRUE(app.wait_until([&] {
      MarkdownEditorView* body = shown_body(app);
      return body && body->hasFocus();
    }));
    type(app, "first line");
    ASSERT_TRUE(app.wait_until([&] {
      for (const core::UserEvent& n : s.subject.notes.get_untracked())
        if (n.title == "Row title" && n.body == "first line") return true;
      return false;
    })) << "the body is saved";
    const auto row_reads = [&](const QString& text) {
      for (QWidget* row : shown_rows(app))
        for (auto* label : row->findChildren<ui::toolkit::TextLabel*>())
          if (label->isVisible() && label->text() == text) return true;
      return false;
    };
    EXPECT_TRUE(app.wait_until([&] { return row_reads(QStringLiteral("first line")); }))
        << "the row's preview shows the saved body";
    EXPECT_TRUE(row_reads(QStringLiteral("Row title")));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// "+ New" and the title typed at once, without a click in it: the title field has the keys,
// none of them reaches the window's single-key bindings.
TEST(NoteTypingEndToEnd, ANewNotesTitleTakesTheKeysTypedAtOnce) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Notes);
    QWidget* add = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (add = app.find_text("+ New")) != nullptr; }));
    pointer_click(top_of(app), centre_in_window(add));
    QLineEdit* title = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      title = shown_line(app, "note-title-input");
      return title && title->hasFocus();
    })) << "the new note's title has the focus";
    type(app, "gagh quick");
    EXPECT_EQ(title->text(), QStringLiteral("gagh quick"));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes) << "a go-to sequence ran";
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return stored(s, "gagh quick"); }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Escape in the body leaves it, as it leaves every field of the page: the focus goes back to
// the page, whose keys then reach the list, and leaving stores every key typed. The note
// stays shown. Escape once went to the body and stayed there.
TEST(NoteTypingEndToEnd, EscapeLeavesTheBodyAndStoresWhatWasTyped) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QLineEdit* title = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_new_note(app, "Leaving", title));
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Return);
    MarkdownEditorView* body = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (body = shown_body(app)) && body->hasFocus(); }))
        << "Return in the title moves into the body";
    type(app, "first line");
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] {
      QWidget* focused = QApplication::focusWidget();
      return !focused || !qobject_cast<MarkdownEditorView*>(focused);
    })) << "the focus stays in the body";
    EXPECT_TRUE(app.wait_until([&] {
      const auto notes = s.subject.notes.get_untracked();
      return std::any_of(notes.begin(), notes.end(), [](const core::UserEvent& n) {
        return n.title == "Leaving" && n.body == std::optional<std::string>("first line");
      });
    })) << "the body as typed is stored";
    app.wait_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(qobject_cast<MarkdownEditorView*>(QApplication::focusWidget()))
        << "the stored note's editor took the focus back";
    ASSERT_TRUE((body = shown_body(app)) != nullptr) << "the note stays shown";
    EXPECT_EQ(body->text(), "first line");
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace note_typing_tests
}  // namespace
}  // namespace vek::app::testing
