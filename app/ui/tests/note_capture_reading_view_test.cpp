// Quick capture in its modal frame and the note reading view, offscreen: the title's and the
// body's Enter, the save keys, Alt+Enter into the editor request, Escape and a fresh dialog
// after it, the discard question in the buttons' room, a
// double click on an empty body opening the editor, and a body parsed on a worker arriving
// after the frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/ui/kit/components/markdown/word_flow.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/pages/notes/quick_capture_view.h"
#include "app/ui/pages/notes/reading_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/frame/modal_frames_view.h"

namespace vek::app::ui::notes {
namespace note_capture_reading_view_test {

using core::NoteLinkTarget;
using namespace std::chrono;

class CaptureReadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-quick-capture");
    test_support::install_default_theme();
  }
  void SetUp() override {
    // Toasts outlast a single test, so leftovers are dropped here; otherwise a test that expects
    // exactly one could count an earlier one.
    app::testing::drain_toasts();
    scope = reactive::Scope::root().child();
    // The signal members are usable only from here on, and they belong to the scope that TearDown
    // disposes.
    scope.run([&] {
      tags = reactive::create_signal(std::vector<core::Tag>());
      accounts = reactive::create_signal(std::vector<core::Account>());
      holdings = reactive::create_signal(state::HoldingRows());
      request = reactive::create_signal(std::optional<state::QuickCaptureRequest>());
    });
    window = new QWidget;
    window->resize(900, 700);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // The window goes before the scope, so no widget outlives the signals it reads.
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }
  static void settle() {
    // Handling one event can queue more work, such as a focus change or a new layout, so several
    // passes run before a test looks at the result.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  // Finds a visible widget by object name, and by type when W is given. Null means hidden or gone,
  // which is how the tests see that a dialog or a question has closed.
  template <class W = QWidget>
  W* named(const char* name) const {
    for (auto* w : window->findChildren<W*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }

  // The dialog in the window's modal frame, shown while `request` holds one.
  void install_dialog() {
    // Run inside the scope so that the frame's link to `request` ends with the test. It must come
    // before open_dialog(), which only sets the signal.
    scope.run([&] {
      frame::modal_frame<state::QuickCaptureRequest>(
          window, request, [] { return app::components::modal_card_style(520); },
          [this](const state::QuickCaptureRequest& r) -> QWidget* {
            // The props are built afresh on each call, with the links and the date taken from the
            // request being shown.
            QuickCaptureProps p;
            p.links = r.links;
            p.date = r.date;
            // The dialog holds the same signal that opened it, so clearing it from inside closes
            // the frame.
            p.host.request = request;
            p.host.open_editor = [this](app::notes::CaptureDraft d) { drafts.push_back(std::move(d)); };
            p.host.saver = [this]() -> app::notes::NoteSaver { return saver; };
            p.host.clock = clock;
            p.link_picker_context = LinkPickerSources{{}, tags, holdings, nullptr, {}};
            p.tags = tags;
            p.accounts = accounts;
            return quick_capture_view(std::move(p)).view;
          });
    });
    window->show();
    settle();
  }
  // The request carries no links and the date 5 March 2024, the same day the manual clock stands
  // at.
  void open_dialog() {
    request.set(state::QuickCaptureRequest{{}, year{2024} / 3 / 5});
    settle();
  }
  // The named widget wraps the line edit, and keys, focus and text belong to the inner editor.
  // Null when no dialog is shown.
  QLineEdit* title() const {
    auto* t = named<components::TextInput>("capture-title");
    return t ? t->editor() : nullptr;
  }

  reactive::Scope scope;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<std::vector<core::Account>> accounts;
  reactive::Signal<state::HoldingRows> holdings;
  reactive::Signal<std::optional<state::QuickCaptureRequest>> request;
  // What the dialog passed to the editor request, in order.
  std::vector<app::notes::CaptureDraft> drafts;
  // What the saver received, in order; its size tells one save from none or two.
  std::vector<core::UserEvent> saved;
  app::notes::NoteSaver saver = std::make_shared<const std::function<void(const core::UserEvent&)>>(
      [this](const core::UserEvent& n) { saved.push_back(n); });
  // Noon on a fixed day, so nothing in the dialog depends on the real date.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(
      time_point_cast<system_clock::duration>(sys_days{year{2024} / 3 / 5} + hours{12}));
  QWidget* window = nullptr;
};

TEST_F(CaptureReadingTest, EnterInTheTitleMovesOnAndEnterInTheEmptyBodySaves) {
  install_dialog();
  open_dialog();
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->hasFocus());
  QTest::keyClicks(title(), "Call broker");
  QTest::keyClick(title(), Qt::Key_Return);
  settle();
  auto* body = named<MarkdownEditorView>("capture-body");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->hasFocus());
  // The Enter that left the title must only move the focus; the save comes from the second Enter,
  // in the body that is still empty.
  EXPECT_TRUE(saved.empty());
  QTest::keyClick(body, Qt::Key_Return);
  settle();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "Call broker");
  // A save clears the request, and the card then leaves the window.
  EXPECT_FALSE(request.get_untracked().has_value());
  EXPECT_EQ(named("quick-capture"), nullptr);
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Note saved");
}

TEST_F(CaptureReadingTest, EnterInABodyWithTextAddsALine) {
  install_dialog();
  open_dialog();
  QTest::keyClicks(title(), "Plan");
  auto* body = named<MarkdownEditorView>("capture-body");
  ASSERT_NE(body, nullptr);
  body->setFocus();
  QTest::keyClicks(body, "first");
  QTest::keyClick(body, Qt::Key_Return);
  QTest::keyClicks(body, "second");
  settle();
  // Exactly one line break, between the two words: Enter was taken as text and not also as a save.
  EXPECT_EQ(body->text(), "first\nsecond");
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(request.get_untracked().has_value());
}

TEST_F(CaptureReadingTest, AltEnterOpensTheEditorRequestWithTheTypedFields) {
  install_dialog();
  open_dialog();
  QTest::keyClicks(title(), "Trim AAPL?");
  auto* body = named<MarkdownEditorView>("capture-body");
  ASSERT_NE(body, nullptr);
  body->setFocus();
  QTest::keyClicks(body, "after earnings");
  QTest::keyClick(body, Qt::Key_Return, Qt::AltModifier);
  settle();
  EXPECT_FALSE(request.get_untracked().has_value());
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].title, "Trim AAPL?");
  EXPECT_EQ(drafts[0].body, "after earnings");
  // The request had no links, yet the draft links to the portfolio: that is the default target
  // when none is given.
  EXPECT_EQ(drafts[0].links, std::vector<NoteLinkTarget>{NoteLinkTarget::portfolio()});
  EXPECT_EQ(drafts[0].date, year{2024} / 3 / 5);
  EXPECT_TRUE(saved.empty());
}

// The save keys do what the visible "Save" does from each field: Ctrl+S in the title, Ctrl+S
// and Ctrl+Enter in a body that holds text (where Enter adds a line) and in the date field;
// Ctrl+Enter in the title moves on to the body as Enter does.
TEST_F(CaptureReadingTest, CtrlSAndCtrlEnterSaveFromEveryField) {
  // Each row names one chord and the field it is pressed in; the name is printed with any failure,
  // since all the rows share the same checks.
  struct Case {
    const char* name;
    Qt::Key key;
    int field;  // 0 title, 1 body, 2 date
  };
  const Case cases[] = {
      {"Ctrl+S in the title", Qt::Key_S, 0},         {"Ctrl+S in the body", Qt::Key_S, 1},
      {"Ctrl+Enter in the body", Qt::Key_Return, 1}, {"Ctrl+S in the date", Qt::Key_S, 2},
      {"Ctrl+Enter in the date", Qt::Key_Return, 2},
  };
  install_dialog();
  {
    open_dialog();
    QTest::keyClicks(title(), "Rebalance");
    QTest::keyClick(title(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(saved.empty()) << "Ctrl+Enter in the title";
    auto* body = named<MarkdownEditorView>("capture-body");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->hasFocus()) << "the body takes the keys";
    // Clearing the signal from outside closes the dialog without the discard question, although a
    // title was typed, so the loop starts with a fresh one.
    request.set(std::nullopt);
    settle();
  }
  for (const Case& c : cases) {
    // The save in the previous pass closed the dialog, so each pass needs an empty record and a
    // newly opened dialog.
    saved.clear();
    open_dialog();
    ASSERT_NE(title(), nullptr) << c.name;
    QTest::keyClicks(title(), "Rebalance");
    auto* body = named<MarkdownEditorView>("capture-body");
    ASSERT_NE(body, nullptr) << c.name;
    body->setFocus();
    QTest::keyClicks(body, "sell half");
    QWidget* target = title();
    if (c.field == 1) target = body;
    // The date field is found by its text, the request's date written as 2024-03-05.
    if (c.field == 2)
      for (auto* edit : named("quick-capture")->findChildren<QLineEdit*>())
        if (edit->text() == QStringLiteral("2024-03-05")) target = edit;
    // If the date field were not found, the target would still be the title and the case would
    // pass without testing the date.
    ASSERT_TRUE(c.field != 2 || target != title()) << c.name << ": the date field";
    target->setFocus();
    QTest::keyClick(target, c.key, Qt::ControlModifier);
    settle();
    ASSERT_EQ(saved.size(), 1u) << c.name;
    EXPECT_EQ(saved[0].title, "Rebalance") << c.name;
    // The body must match exactly: a chord also taken as typing would leave "sell half" with an
    // extra line break or an "s".
    EXPECT_EQ(saved[0].body, "sell half") << c.name << ": no line or letter added first";
    EXPECT_FALSE(request.get_untracked().has_value()) << c.name;
  }
  // A blank title refuses the chord as it refuses "Save": the reason shows, the dialog stays.
  open_dialog();
  // The dialog has just been opened and nothing typed, so the title is blank and the save must be
  // refused.
  QTest::keyClick(title(), Qt::Key_S, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(request.get_untracked().has_value());
  ASSERT_NE(named("capture-error"), nullptr) << "the refusal shows";
  app::testing::drain_toasts();
}

// The question stands exactly in the buttons' room: the card neither grows nor moves.
TEST_F(CaptureReadingTest, TheDiscardQuestionKeepsTheCardStill) {
  install_dialog();
  open_dialog();
  QTest::keyClicks(title(), "Half a thought");
  settle();
  QWidget* card = named("quick-capture");
  ASSERT_NE(card, nullptr);
  // Position in the window and size are kept together, so the check catches a card that moved as
  // well as one that grew.
  const QRect before(card->mapTo(window, QPoint(0, 0)), card->size());
  QTest::keyClick(title(), Qt::Key_Escape);
  settle();
  ASSERT_NE(named("capture-discard-question"), nullptr);
  EXPECT_EQ(QRect(card->mapTo(window, QPoint(0, 0)), card->size()), before);
  // Space presses the focused button and brings the usual buttons back; the card must hold still
  // on the way back too.
  QTest::keyClick(named("capture-keep-editing"), Qt::Key_Space);
  settle();
  EXPECT_EQ(QRect(card->mapTo(window, QPoint(0, 0)), card->size()), before);
}

// Typed words are never dropped by a stray key: Escape and Cancel ask, the question takes
// the next key on "Keep editing" (a space meant for the body keeps the text), and only
// "Discard" closes; an empty dialog closes at once and opens again empty.
TEST_F(CaptureReadingTest, EscapeOrCancelWithTypedTextAsksAndOnlyDiscardDropsIt) {
  install_dialog();
  open_dialog();
  QTest::keyClicks(title(), "Half a thought");
  QTest::keyClick(title(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(request.get_untracked().has_value()) << "Escape asked instead";
  ASSERT_NE(named("capture-discard-question"), nullptr);
  // named() skips hidden widgets, so this holds whether the button was hidden or removed.
  EXPECT_EQ(named("capture-cancel"), nullptr) << "the question stands in the buttons' place";
  QWidget* keep = named("capture-keep-editing");
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(keep->hasFocus()) << "the next key goes to Keep editing";
  QTest::keyClick(keep, Qt::Key_Space);
  settle();
  EXPECT_EQ(named("capture-discard-question"), nullptr);
  ASSERT_NE(title(), nullptr);
  EXPECT_EQ(title()->text().toStdString(), "Half a thought");
  EXPECT_TRUE(title()->hasFocus()) << "back where the person was typing";

  // Cancel by a press asks the same; Discard closes without a save.
  QWidget* cancel = named("capture-cancel");
  ASSERT_NE(cancel, nullptr);
  // The press is aimed at a point of the window instead of being sent straight to the button, so
  // the button has to be really reachable there.
  test_support::pointer_click(window, test_support::centre_in_window(cancel));
  settle();
  EXPECT_TRUE(request.get_untracked().has_value());
  QWidget* discard = named("capture-discard");
  ASSERT_NE(discard, nullptr);
  test_support::pointer_click(window, test_support::centre_in_window(discard));
  settle();
  EXPECT_FALSE(request.get_untracked().has_value());
  EXPECT_TRUE(saved.empty());

  // A new request must build a new dialog: the discarded "Half a thought" may not come back.
  open_dialog();
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->text().isEmpty());
  QTest::keyClick(title(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(request.get_untracked().has_value()) << "nothing typed: closed at once";
}

TEST_F(CaptureReadingTest, ADoubleClickOnAnEmptyBodyCallsEdit) {
  int edits = 0;
  ReadingViewProps p;
  p.note.id = core::UserEventId("ue-1");
  p.note.title = "Empty";
  p.note.event_date = year{2024} / 3 / 5;
  // Both ways into the editor, the double click and the edit label, raise this one counter, so the
  // checks below expect 1 and then 2.
  p.on_edit = std::make_shared<const std::function<void()>>([&edits] { ++edits; });
  p.tags = tags;
  p.accounts = accounts;
  toolkit::View* view = scope.run([&] { return reading_view(std::move(p)); });
  window->layout()->addWidget(view);
  window->show();
  settle();
  auto* body = named("reading-body");
  ASSERT_NE(body, nullptr);
  // With no text the body still needs some height, or there would be nothing to double-click.
  EXPECT_GE(body->height(), 4);
  QTest::mouseDClick(body, Qt::LeftButton);
  settle();
  EXPECT_EQ(edits, 1);
  auto* edit = named<toolkit::TextLabel>("reading-edit");
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton);
  settle();
  EXPECT_EQ(edits, 2);
}

TEST_F(CaptureReadingTest, TheBodyIsParsedOnAWorkerAndArrivesAfterTheFrame) {
  int edits = 0;
  // Jobs are stored here instead of being run, which lets the test look at the view before,
  // between and after the two stages.
  std::vector<state::OffThreadWork> held;
  ReadingViewProps p;
  p.note.id = core::UserEventId("ue-2");
  p.note.title = "Long";
  p.note.event_date = year{2024} / 3 / 5;
  std::string body;
  // The blank line after each sentence ends a paragraph, so 300 turns give 300 blocks, one
  // WordFlow each.
  for (int i = 0; i < 300; ++i) body += "Paragraph " + std::to_string(i) + " of the review.\n\n";
  p.note.body = body;
  p.on_edit = std::make_shared<const std::function<void()>>([&edits] { ++edits; });
  p.tags = tags;
  p.accounts = accounts;
  p.run_off_thread = std::make_shared<const std::function<void(state::OffThreadWork)>>(
      [&held](state::OffThreadWork w) { held.push_back(std::move(w)); });
  toolkit::View* view = scope.run([&] { return reading_view(std::move(p)); });
  window->layout()->addWidget(view);
  window->show();
  settle();
  // The frame is up with its header; the body waits for the worker.
  EXPECT_NE(named("reading-title"), nullptr);
  const auto flows = [&] { return window->findChildren<markdown::WordFlow*>(); };
  EXPECT_TRUE(flows().isEmpty());
  // One job for the whole body, not one for each paragraph.
  ASSERT_EQ(held.size(), 1u);

  std::function<void()> apply;
  // The job runs in two stages: called on the worker it parses and returns a function, and that
  // function, called on the window's thread, builds the widgets. join() comes before `apply` is
  // read, so the two threads never touch it at once.
  std::thread worker([&] { apply = held.front()(); });
  worker.join();
  settle();
  EXPECT_TRUE(flows().isEmpty()) << "nothing shows before the window's thread applies the answer";
  ASSERT_TRUE(apply);
  apply();
  // The blocks are built over several event loop turns, so the loop pumps until all 300 exist. The
  // limit of 200 turns makes a stalled build fail at the next check instead of hanging.
  for (int turn = 0; turn < 200 && flows().size() < 300; ++turn) QApplication::processEvents();
  ASSERT_EQ(flows().size(), 300);
  // A word keeps the space that follows it, hence "Paragraph " with a trailing blank.
  EXPECT_EQ(flows().back()->words().front().text, "Paragraph ");

  // A block built on a later turn still opens the editor on a double click.
  markdown::WordFlow* last = flows().back();
  // The last of 300 paragraphs lies far below the window's 700 pixels, so it is scrolled into view
  // before it is clicked.
  view->findChild<QScrollArea*>()->ensureWidgetVisible(last);
  settle();
  // Aims at the middle of the first word, in the flow's own coordinates, so the click lands on
  // text and not on empty space.
  QTest::mouseDClick(last, Qt::LeftButton, {}, last->word_rects().front().center().toPoint());
  settle();
  EXPECT_EQ(edits, 1);
}

TEST_F(CaptureReadingTest, AShortBodyIsBuiltAtOnceEvenWithAWorker) {
  std::vector<state::OffThreadWork> held;
  ReadingViewProps p;
  p.note.id = core::UserEventId("ue-4");
  p.note.title = "Short";
  p.note.event_date = year{2024} / 3 / 5;
  p.note.body = "Trim on **strength**.";
  p.tags = tags;
  p.accounts = accounts;
  p.run_off_thread = std::make_shared<const std::function<void(state::OffThreadWork)>>(
      [&held](state::OffThreadWork w) { held.push_back(std::move(w)); });
  toolkit::View* view = scope.run([&] { return reading_view(std::move(p)); });
  // A runner is set, but this body of 21 characters never reaches it; the 5000 characters in the
  // next test do.
  EXPECT_TRUE(held.empty());
  // Bold text stays inside its paragraph's flow, so one paragraph gives one WordFlow, and it is
  // there without any events being pumped.
  EXPECT_EQ(view->findChildren<markdown::WordFlow*>().size(), 1);
  // The view was never added to the window, so the test has to free it, and does so before the
  // scope is disposed.
  delete view;
}

TEST_F(CaptureReadingTest, AReadingViewLeftBeforeItsBodyArrivesDropsTheAnswer) {
  std::vector<state::OffThreadWork> held;
  ReadingViewProps p;
  p.note.id = core::UserEventId("ue-3");
  p.note.title = "Gone";
  p.note.event_date = year{2024} / 3 / 5;
  // Long enough to be sent to the worker, which the count of held jobs confirms.
  p.note.body = std::string(5000, 'x');
  p.tags = tags;
  p.accounts = accounts;
  p.run_off_thread = std::make_shared<const std::function<void(state::OffThreadWork)>>(
      [&held](state::OffThreadWork w) { held.push_back(std::move(w)); });
  toolkit::View* view = scope.run([&] { return reading_view(std::move(p)); });
  ASSERT_EQ(held.size(), 1u);
  // The parsing stage runs here on the test's own thread; only the order matters: parse, delete
  // the view, then apply.
  std::function<void()> apply = held.front()();
  delete view;
  apply();  // the host moved on to another note: nothing to build into, and no crash
  settle();
  EXPECT_TRUE(window->findChildren<markdown::WordFlow*>().isEmpty());
}

}  // namespace note_capture_reading_view_test
}  // namespace vek::app::ui::notes
