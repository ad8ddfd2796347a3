// The note body editor offscreen, its keys through the application's key filter with a
// keymap fake behind it: who gets a chord, the markdown keys, the body signal, wrapping,
// the compact box, the caret watcher and focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/pages/notes/body_editor_view.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::notes {
namespace markdown_editor_test {

// The window's keymap: records every press it is offered and takes Ctrl+S.
class FakeKeymap final : public toolkit::KeyDispatcher {
 public:
  // Notes the chord before deciding, so `seen` holds the presses it takes as well as those it lets
  // through. A press that yields no chord is passed on without being noted.
  app::components::EventFlow dispatch(const keymap::KeyPress& press) override {
    const auto chord = keymap::chord_from_key_event(press);
    if (!chord) return app::components::EventFlow::Continue;
    seen.push_back(*chord);
    // The Ctrl of a key press arrives as the chord's meta flag. Shift is ruled out, so
    // Ctrl+Shift+S is noted but not taken.
    const bool save = chord->meta && !chord->shift && chord->key == core::keymap::Key::character(U's');
    return save ? app::components::EventFlow::Stop : app::components::EventFlow::Continue;
  }
  std::vector<core::keymap::KeyChord> seen;
};

// Keeps each copied text in order, so a test can count the copies and does not touch the system
// clipboard.
class FakeClipboard final : public app::platform::Clipboard {
 public:
  app::platform::ClipboardOutcome set_text(const std::string& text) override {
    copied.push_back(text);
    return app::platform::ClipboardOutcome::Copied;
  }
  std::vector<std::string> copied;
};

class MarkdownEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The application has to exist before any widget is made, and there can be only one in the
    // process, so it belongs to the suite and not to the single test.
    test_support::ensure_offscreen_application("vek-ui-editor");
    test_support::install_default_theme();
  }
  void SetUp() override {
    // Signals, effects and views made through scope.run belong to this child scope and end with
    // it, so none of them reaches into the next test.
    scope = reactive::Scope::root().child();
    keymap_fake = std::make_shared<FakeKeymap>();
    router = std::make_unique<toolkit::EventRouter>(keymap_fake);
    window = new QWidget;
    window->resize(900, 400);
    // A layout constructed with a parent installs itself there and is owned by it, so no pointer
    // needs to be kept.
    new QVBoxLayout(window);
  }
  // The order matters: the router goes first so that no key is routed during the teardown, then
  // the window with the views in it, and last the scope that holds the signals those views use.
  void TearDown() override {
    router.reset();
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }

  // The caller's own clipboard is kept, and the fake is filled in only when there is none. The
  // view is made inside the scope and afterwards belongs to the window, which show puts it into.
  MarkdownEditorView* editor(std::string text, EditorOptions options = {}) {
    if (!options.clipboard) options.clipboard = clipboard;
    auto* v = scope.run([&] { return new MarkdownEditorView(std::move(text), std::move(options)); });
    show(v);
    return v;
  }
  // The focus comes last because a widget can receive it only in a window that is on screen. A
  // failed ASSERT ends this helper and not the test that called it.
  void show(QWidget* w) {
    window->layout()->addWidget(w);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    focus(w);
  }
  // Text as an input method or a keyboard layout delivers it, without a key code.
  static void type_text(QWidget* w, const QString& text) {
    // Each character becomes a press with key code 0, so an editor that looked only at key codes
    // would insert nothing.
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
    }
  }
  void focus(QWidget* w) {
    w->window()->activateWindow();
    w->setFocus();
    // Activating the window may take several turns of the event loop, so this allows up to 20
    // before the ASSERT decides.
    for (int i = 0; i < 20 && !w->hasFocus(); ++i) QApplication::processEvents();
    ASSERT_TRUE(w->hasFocus());
  }
  // Both ends of the selection are the same, which makes it a bare caret behind the last
  // character.
  void caret_to_end(MarkdownEditorView* v) { v->set_selection(v->text().size(), v->text().size()); }

  reactive::Scope scope;
  std::shared_ptr<FakeKeymap> keymap_fake;
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  std::unique_ptr<toolkit::EventRouter> router;
  QWidget* window = nullptr;
};

TEST_F(MarkdownEditorTest, TypingABulletListFillsTheBody) {
  auto body = scope.run([] { return reactive::create_signal(std::string()); });
  BodyEditor b = scope.run([&] { return body_editor(body, false, nullptr, std::nullopt); });
  show(b.view);
  std::vector<std::string> writes;
  scope.run([&] { reactive::create_effect([&] { writes.push_back(body.get()); }); });
  // The effect ran once when it was created and noted the empty body. That entry is dropped so
  // that only the writes made by keys are left.
  writes.clear();
  QTest::keyClicks(b.view, QStringLiteral("- buy"));
  EXPECT_EQ(writes, (std::vector<std::string>{"-", "- ", "- b", "- bu", "- buy"}))
      << "one write for every key";
  QTest::keyClick(b.view, Qt::Key_Return);
  EXPECT_EQ(body.get_untracked(), "- buy\n- ") << "Enter continued the bullet";
  QTest::keyClicks(b.view, QStringLiteral("sell"));
  EXPECT_EQ(body.get_untracked(), "- buy\n- sell");
  EXPECT_TRUE(keymap_fake->seen.empty()) << "typed characters never reach the keymap";

  // Typing is copied from the editor to the signal and not back, so a later change of the signal
  // must leave the typed text alone.
  body.set("changed elsewhere");
  EXPECT_EQ(b.view->text(), "- buy\n- sell") << "the copy goes one way";
}

TEST_F(MarkdownEditorTest, TheEditorsChordsComeFirstAndTheOthersReachTheKeymap) {
  MarkdownEditorView* v = editor("see ");
  caret_to_end(v);
  QTest::keyClick(v, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(v->text(), "see []()");
  // "see " takes the places 0 to 3 and the bracket opens at 4, so a caret at 5 stands before the
  // closing one.
  EXPECT_EQ(v->document().selection().caret, 5u) << "between the brackets";
  EXPECT_TRUE(keymap_fake->seen.empty()) << "Ctrl+Shift+K inserted markup and reached no binding";

  QTest::keyClick(v, Qt::Key_K, Qt::ControlModifier);
  // The list is not cleared between these presses, so the expected sizes 1, 2 and 3 add up over
  // the three chords.
  ASSERT_EQ(keymap_fake->seen.size(), 1u) << "Ctrl+K opens the palette while typing";
  EXPECT_EQ(keymap_fake->seen[0].key, core::keymap::Key::character(U'k'));
  EXPECT_EQ(v->text(), "see []()") << "and inserts nothing";

  // The fake takes this chord, while it lets Ctrl+K and Ctrl+L through. The text has to stay the
  // same in both cases.
  QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(keymap_fake->seen.size(), 2u) << "Ctrl+S saves while typing";
  EXPECT_EQ(keymap_fake->seen[1].key, core::keymap::Key::character(U's'));
  EXPECT_EQ(v->text(), "see []()");

  QTest::keyClick(v, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(keymap_fake->seen.size(), 3u) << "a chord the editor does not use goes on to the keymap";
  EXPECT_EQ(v->text(), "see []()");

  keymap_fake->seen.clear();
  // The caret still stands between the brackets, so the two letters end up there. This also shows
  // that the chords before did not move it.
  QTest::keyClick(v, Qt::Key_G);
  QTest::keyClick(v, Qt::Key_O);
  EXPECT_EQ(v->text(), "see [go]()") << "a key sequence of the keymap stays text";
  EXPECT_TRUE(keymap_fake->seen.empty());

  QTest::keyClick(v, Qt::Key_Escape);
  EXPECT_EQ(keymap_fake->seen.size(), 1u) << "without an escape action Escape is the window's";
}

TEST_F(MarkdownEditorTest, EscapeRunsTheEscapeAction) {
  int escapes = 0;
  EditorOptions o;
  o.on_escape = [&] { ++escapes; };
  MarkdownEditorView* v = editor("text", o);
  QTest::keyClick(v, Qt::Key_Escape);
  // The editor uses the key up when it has an action for it, so the window does not get the same
  // Escape as well.
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(keymap_fake->seen.empty());
}

TEST_F(MarkdownEditorTest, APlainEditorHasNoMarkdownKeys) {
  EditorOptions o;
  o.markdown = false;
  MarkdownEditorView* v = editor("- buy", o);
  // Without markdown there is no styling at all, so code that reads it has to expect null.
  EXPECT_EQ(v->styling(), nullptr);
  caret_to_end(v);
  QTest::keyClick(v, Qt::Key_Return);
  EXPECT_EQ(v->text(), "- buy\n") << "no list continuation";
  QTest::keyClick(v, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(v->text(), "- buy\n");
  // The chord that the markdown editor uses for bold is no longer its own here, so it goes on to
  // the keymap like any other.
  EXPECT_EQ(keymap_fake->seen.size(), 1u) << "Ctrl+B is the window's here";
}

TEST_F(MarkdownEditorTest, TabIndentsAListLineAndKeepsTheFocus) {
  // A second widget that accepts the focus. With the editor alone, Tab would have nowhere to go
  // and the focus checks would prove nothing.
  auto* other = new QWidget;
  other->setFocusPolicy(Qt::StrongFocus);
  window->layout()->addWidget(other);
  MarkdownEditorView* v = editor("- one\n- two");
  caret_to_end(v);
  QTest::keyClick(v, Qt::Key_Tab);
  // One level is two spaces in front of the bullet, and only the line with the caret moves.
  EXPECT_EQ(v->text(), "- one\n  - two");
  EXPECT_TRUE(v->hasFocus());
  QTest::keyClick(v, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(v->text(), "- one\n- two");
  // The line is already at the margin. The key must still be used up, or it would move the focus
  // backwards.
  QTest::keyClick(v, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(v->text(), "- one\n- two") << "nothing left to outdent";
  EXPECT_TRUE(v->hasFocus()) << "Shift+Tab did not move the focus either";

  // Bold and undo are both handled inside the editor, so the keymap sees neither and the text is
  // back where it was.
  QTest::keyClick(v, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(v->text(), "- one\n- two") << "Ctrl+B and its undo";
  EXPECT_TRUE(keymap_fake->seen.empty());
}

TEST_F(MarkdownEditorTest, CopyGivesTheSourceTextAndADoubleClickSelectsAWord) {
  MarkdownEditorView* v = editor("a **bold** word\nnext");
  QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(clipboard->copied.size(), 1u);
  EXPECT_EQ(clipboard->copied[0], "a **bold** word\nnext") << "markers included";
  EXPECT_TRUE(keymap_fake->seen.empty());

  // "next" sits on the second line, away from the caret, so its place does not move.
  v->set_selection(0, 0);
  // The first line and its line break fill the places 0 to 15, so "next" runs from 16 to 20 and 18
  // is its middle. The caret is put there only to learn where on screen that is.
  v->set_selection(18, 18);
  const QPoint inside = v->caret_rect().center();
  v->set_selection(0, 0);
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  // The whole word from 16 to 20, although the click landed in the middle of it.
  EXPECT_EQ(v->document().selection(), (app::notes::EditorSelection{16, 20}));
}

TEST_F(MarkdownEditorTest, WrapWidthsFollowTheReadableWidth) {
  auto body = scope.run([] { return reactive::create_signal(std::string("text")); });
  auto readable = scope.run([] { return reactive::create_signal(true); });
  auto measured = scope.run([] { return reactive::create_signal(0.0); });
  auto wrap = scope.run([] { return reactive::create_signal(std::optional<double>()); });
  // Ties the signals together: `wrap` is worked out from the other two, and the editor only ever
  // sees the result.
  scope.run([&] { app::notes::readable_wrap_width(readable, measured, wrap); });
  BodyEditor b = scope.run([&] { return body_editor(body, false, nullptr, wrap); });
  show(b.view);
  const double viewport = b.view->viewport()->width();
  // The measured width is still 0 here. That must not be taken for a real width, so the text wraps
  // at the viewport.
  EXPECT_EQ(b.view->wrap_width(), viewport) << "before the area is measured";
  measured.set(1000);
  // A width of 500 gives 444 below, which is 56 less. Taking 56 from 1000 would leave 944, so the
  // 804 here comes from an upper limit.
  EXPECT_EQ(b.view->wrap_width(), 804);
  measured.set(500);
  EXPECT_EQ(b.view->wrap_width(), 444);
  // Switched off, the readable width no longer counts, and the viewport decides again even though
  // a measured width is still there.
  readable.set(false);
  EXPECT_EQ(b.view->wrap_width(), viewport);

  // A long line wraps into more rows at the narrower width.
  MarkdownEditorView* v = editor(std::string(60, 'w') + " " + std::string(60, 'w'));
  v->set_wrap_width(2000);
  const int wide = v->content_height();
  v->set_wrap_width(300);
  EXPECT_GT(v->content_height(), wide);
}

TEST_F(MarkdownEditorTest, TheCompactBoxKeepsItsHeightBoundsAndOnlyTheFullLayoutScrollsPastTheEnd) {
  EditorOptions compact;
  compact.compact = true;
  MarkdownEditorView* small = editor("", compact);
  // An empty text needs a single row, so 140 is the lower bound. The sixty lines below need far
  // more than 320 and stop at the upper one.
  EXPECT_EQ(small->sizeHint().height(), 140);
  std::string many;
  for (int i = 0; i < 60; ++i) many += "line\n";
  MarkdownEditorView* tall = editor(many, compact);
  EXPECT_EQ(tall->sizeHint().height(), 320);
  EXPECT_LE(tall->height(), 320);
  // The scroll range is exactly the part of the text that does not fit, so at its end the last
  // line sits at the bottom edge.
  EXPECT_EQ(tall->verticalScrollBar()->maximum(), tall->content_height() - tall->viewport()->height())
      << "no room past the last line";

  // A layout gives hidden widgets no room, so the full editor gets the window's height to itself.
  small->hide();
  tall->hide();
  MarkdownEditorView* full = editor(many);
  // The range is larger than the part that does not fit, which is the room for scrolling past the
  // last line.
  EXPECT_GT(full->verticalScrollBar()->maximum(), full->content_height() - full->viewport()->height());
}

TEST_F(MarkdownEditorTest, ThePlaceholderShowsOnlyWhileEmpty) {
  MarkdownEditorView* v = editor("");
  EXPECT_TRUE(v->showing_placeholder());
  // Kept to compare the drawn result too, since the flag alone would not show what is on screen.
  const QImage empty = v->viewport()->grab().toImage();
  QTest::keyClick(v, Qt::Key_A);
  EXPECT_FALSE(v->showing_placeholder());
  EXPECT_NE(v->viewport()->grab().toImage(), empty);
  QTest::keyClick(v, Qt::Key_Backspace);
  EXPECT_TRUE(v->showing_placeholder());
}

TEST_F(MarkdownEditorTest, TheCaretWatcherCountsBytesAndIgnoresTheAnchor) {
  MarkdownEditorView* v = editor("first\n");
  caret_to_end(v);
  type_text(v, QStringLiteral("\u00e9t\u00e9"));
  // Steps back over the last letter, so the caret stands behind the first two.
  QTest::keyClick(v, Qt::Key_Left);
  const app::notes::MarkdownStyling* s = v->styling();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cursor_line, 1u);
  EXPECT_EQ(s->caret_column, 3u) << "\u00e9 and t are three bytes";

  // The id stands for one state of the styling. It has to rise when the caret moves and must stay
  // when only the other end of the selection does, or the text would be styled again for nothing.
  const uint64_t id = s->styling_id;
  v->set_selection(0, v->document().selection().caret);
  EXPECT_EQ(s->styling_id, id) << "the anchor moved, the caret did not";
  QTest::keyClick(v, Qt::Key_Left, Qt::ShiftModifier);
  // The step goes over the one-byte t, so the column falls from 3 to 2 and the id rises by one.
  EXPECT_EQ(s->styling_id, id + 1);
  EXPECT_EQ(s->caret_column, 2u);
}

TEST_F(MarkdownEditorTest, FocusWaitsForTheView) {
  auto body = scope.run([] { return reactive::create_signal(std::string()); });
  // Holds the focus at first, so a request that comes too early would show as the focus leaving
  // this widget.
  auto* field = new QWidget;
  field->setFocusPolicy(Qt::StrongFocus);
  show(field);
  BodyEditor b = scope.run([&] { return body_editor(body, true, nullptr, std::nullopt); });
  (*b.focus)();
  // The request was made while the view was in no window. Processing events here would bring out a
  // focus change that had merely been put off.
  QApplication::processEvents();
  EXPECT_TRUE(field->hasFocus()) << "the editor's view is not shown yet";
  window->layout()->addWidget(b.view);
  b.view->show();
  QApplication::processEvents();
  (*b.focus)();
  // The early request is not made up for later, so the focus is asked for a second time once the
  // view is shown.
  for (int i = 0; i < 20 && !b.view->hasFocus(); ++i) QApplication::processEvents();
  EXPECT_TRUE(b.view->hasFocus());
  // Deleted directly while the handle lives on. The handle has to notice that its view is gone
  // before it touches it.
  delete b.view;
  (*b.focus)();  // gone: nothing happens
}

}  // namespace markdown_editor_test
}  // namespace vek::app::ui::notes
