// The window's keys through the real key filter and the production dispatcher: who gets a
// key first when a text field has the focus, and the palette's chord.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/frame/window_keys.h"
#include "core/keymap/builtin.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::ui {
namespace {

// A line edit that writes down the chords it was given.
class ChordRecordingEdit final : public QLineEdit {
 public:
  // Records the chord before the base class acts on it, so `seen` holds exactly what reached the
  // field, including keys the line edit then ignores.
  void keyPressEvent(QKeyEvent* event) override {
    // The modifier keys' own presses are not chords.
    const int key = event->key();
    // QTest presses Control itself before the chord's key; if that were kept, one Ctrl+B would
    // leave two entries and the size checks below would fail.
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
      seen.push_back(event->keyCombination());
    // The base class still edits the text and leaves a key it has no use for unaccepted, so Qt can
    // offer that key to the parent.
    QLineEdit::keyPressEvent(event);
  }
  // Nothing clears this during a test, so counts add up over all the keys clicked so far.
  std::vector<QKeyCombination> seen;
};

// Each test gets a fresh window with one text field and one button: focus on the field shows what
// typing keeps, focus on the button shows what the window's bindings do. `moves` stands in for a
// list on screen.
class WindowKeysTest : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, because no QWidget may be built before the application
  // object exists.
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-keys"); }
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    // State and key handler are both created inside this child scope, so disposing it in TearDown
    // ends what they registered there without touching the root.
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The default and vim layers: "j" moves down a list.
    auto km = data::keymap::load(home.home() / "config", {"default", "vim"});
    // A failure here leaves SetUp and skips the test body, but TearDown still runs; the null
    // defaults of the pointers below make that harmless.
    ASSERT_TRUE(km.ok());
    s.keys.keymap.set(std::make_shared<const core::keymap::Keymap>(std::move(km).value()));
    app::components::table::NavHandle nav;
    // The handler only notes the distance, so a single "j" shows up as one entry of 1. It captures
    // the fixture, which must outlive every call.
    nav.move_by =
        app::components::table::share_handler<void(ptrdiff_t)>([this](ptrdiff_t d) { moves.push_back(d); });
    s.nav.list_navigator.set(nav);
    s.nav.current_view.set(state::View::Holdings);

    // The window has no parent and is deleted by hand in TearDown; the layout makes the field and
    // the button its children, so they go with it.
    window = new QWidget;
    window->resize(400, 200);
    auto* layout = new QVBoxLayout(window);
    edit = new ChordRecordingEdit;
    button = new QPushButton(QStringLiteral("Row"));
    layout->addWidget(edit);
    layout->addWidget(button);
    keys = scope.run([&] {
      return std::make_shared<frame::WindowKeys>(window, s, nullptr, data::SystemClock::shared(),
                                                 std::nullopt);
    });
    router = std::make_unique<toolkit::EventRouter>(keys);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    edit->setText(QStringLiteral("abc"));
    // setText leaves the cursor at the end. Moved to 0, a typed "j" gives "jabc", the text the
    // tests expect, rather than "abcj".
    edit->setCursorPosition(0);
    focus(edit);
  }
  void TearDown() override {
    // The router goes first so that it takes no part in the window's destruction or in the events
    // handled after it. The scope goes last, since the key handler and the state were made in it.
    router.reset();
    delete window;
    QApplication::processEvents();
    keys.reset();
    scope.dispose();
  }
  void focus(QWidget* w) {
    w->window()->activateWindow();
    w->setFocus();
    // Activation and focus may arrive only as events, so up to 20 rounds are processed, stopping
    // as soon as the widget has the focus.
    for (int i = 0; i < 20 && !w->hasFocus(); ++i) QApplication::processEvents();
    // A fatal assertion in a helper returns from the helper alone: the test is marked failed but
    // its remaining lines still run.
    ASSERT_TRUE(w->hasFocus());
  }
  bool palette_open() const { return s.nav.palette_open.get_untracked(); }
  int control_k_seen() const {
    int n = 0;
    // Adds 1 for an exact match of key and modifiers, so Ctrl+Shift+K or a plain "k" would not
    // count.
    for (QKeyCombination k : edit->seen) n += k == QKeyCombination(Qt::ControlModifier, Qt::Key_K);
    return n;
  }

  // Members are destroyed in reverse order, so the temporary home, declared first, outlasts the
  // state and the key handler.
  app::testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  QWidget* window = nullptr;
  ChordRecordingEdit* edit = nullptr;
  QPushButton* button = nullptr;
  std::shared_ptr<frame::WindowKeys> keys;
  std::unique_ptr<toolkit::EventRouter> router;
  std::vector<ptrdiff_t> moves;
};

TEST_F(WindowKeysTest, TypingIntoAFieldNeverReachesAListBinding) {
  QTest::keyClick(edit, Qt::Key_J);
  EXPECT_EQ(edit->text(), QStringLiteral("jabc"));
  EXPECT_TRUE(moves.empty()) << "the field took the letter";

  focus(button);
  QTest::keyClick(button, Qt::Key_J);
  // Comparing the whole vector also proves that the press moved the list once and the release
  // added nothing.
  EXPECT_EQ(moves, std::vector<ptrdiff_t>{1}) << "away from the field the list moves";
}

TEST_F(WindowKeysTest, AKeyTheFieldIgnoresReachesTheWindow) {
  s.nav.palette_open.set(true);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(palette_open()) << "the field let Escape go and the cascade closed the palette";
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

// Escape unwinds one step at a time: the window's open layer, then the field, which keeps
// what was typed and lets the window's keys reach the list.
TEST_F(WindowKeysTest, EscapeInAFieldClosesTheOpenLayerFirstThenLeavesTheFieldWithItsText) {
  s.nav.palette_open.set(true);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(palette_open());
  EXPECT_TRUE(edit->hasFocus()) << "the palette closed, the field stays";

  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_EQ(edit->text(), QStringLiteral("abc")) << "a field with no Escape step of its own keeps its text";
  // Once the field gives up the focus there may be no focus widget at all, and keyClick needs a
  // widget to send to, so the window takes its place.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  QTest::keyClick(target, Qt::Key_J);
  EXPECT_EQ(moves, std::vector<ptrdiff_t>{1}) << "the list has the keys";
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST_F(WindowKeysTest, ControlKFromAFieldOpensThePaletteAndLeavesItsText) {
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(palette_open());
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
  EXPECT_EQ(control_k_seen(), 0) << "the field never saw the chord";
  // The same chord closes the palette again, still sent to the field, so opening it did not stop
  // the window from getting the chord first.
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(palette_open());
}

TEST_F(WindowKeysTest, AFieldThatDeclaresControlKKeepsIt) {
  core::keymap::KeyChord control_k;
  control_k.key = core::keymap::Key::character(U'k');
  // `meta` is the flag that Qt's ControlModifier matches here, so this chord equals the Ctrl+K
  // clicked below.
  control_k.meta = true;
  toolkit::declare_own_chords(edit, {control_k});
  EXPECT_TRUE(toolkit::owns_chord(edit, control_k));
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(palette_open());
  EXPECT_EQ(control_k_seen(), 1);
  // A new declaration replaces the earlier one instead of adding to it, so an empty list gives the
  // chord back to the window.
  toolkit::declare_own_chords(edit, {});
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(palette_open()) << "declared away again";
}

TEST_F(WindowKeysTest, AFieldWithAKeyTableLeavesTheWindowEveryOtherControlChord) {
  core::keymap::KeyChord control_b;
  control_b.key = core::keymap::Key::character(U'b');
  control_b.meta = true;
  toolkit::declare_own_chords(edit, {control_b});
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);  // the keymap's sidebar chord
  // This relies on the sidebar being visible at the start: had the window taken Ctrl+B, it would
  // now be hidden.
  EXPECT_TRUE(s.nav.sidebar_visible.get_untracked()) << "the field's own chord";
  EXPECT_EQ(edit->seen, std::vector<QKeyCombination>{QKeyCombination(Qt::ControlModifier, Qt::Key_B)});
  QTest::keyClick(edit, Qt::Key_J, Qt::ControlModifier);  // the activity log's
  EXPECT_TRUE(s.status.activity_log_open.get_untracked());
  EXPECT_EQ(edit->seen.size(), 1u) << "the window took it first";
  QTest::keyClick(edit, Qt::Key_J);
  EXPECT_EQ(edit->text(), QStringLiteral("jabc"));
  EXPECT_TRUE(moves.empty()) << "plain keys stay the field's";
  // The count so far: Ctrl+B made 1, Ctrl+J never arrived, plain "j" made 2, and this Ctrl+A makes
  // 3.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // bound to nothing
  EXPECT_EQ(edit->seen.size(), 3u) << "what the window passes the field still gets";
}

TEST_F(WindowKeysTest, AnotherWindowKeepsItsKeys) {
  // A top-level widget of its own, not a child of the fixture's window. It lives on the stack and
  // takes its button with it before TearDown runs.
  QWidget alert;
  auto* ok = new QPushButton(QStringLiteral("OK"), &alert);
  alert.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
  focus(ok);
  s.nav.palette_open.set(true);
  QTest::keyClick(ok, Qt::Key_J);
  QTest::keyClick(ok, Qt::Key_Escape);
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(palette_open()) << "Escape was the alert's";
  // With the focus back in the main window the same Escape closes the palette, which shows that it
  // could have been closed all along and that only the window receiving the key differed.
  focus(button);
  QTest::keyClick(button, Qt::Key_Escape);
  EXPECT_FALSE(palette_open());
}

TEST_F(WindowKeysTest, ControlKPassesWhileTheHotkeyDialogRecords) {
  // Only the state flag is set and no dialog is shown, so the flag alone is enough to hold the
  // chord back from the palette.
  s.keys.hotkey_dialog_open.set(true);
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(palette_open());
  EXPECT_EQ(control_k_seen(), 1) << "it went on to the field";
}

// A column `height` px tall holding `inside`, in a scroll area.
QScrollArea* tall_area(int height, QWidget* inside = nullptr) {
  auto* content = new QWidget;
  content->setMinimumHeight(height);
  auto* rows = new QVBoxLayout(content);
  if (inside) rows->addWidget(inside);
  // The stretch takes up the spare height and keeps `inside` at the top of the column.
  rows->addStretch(1);
  auto* area = new QScrollArea;
  // The content follows the area's width but cannot shrink below its minimum height, so a column
  // taller than the area gives a vertical scroll range.
  area->setWidgetResizable(true);
  area->setWidget(content);
  return area;
}

// A page in the window's page area: a narrow rail and the page's own wide area, which holds a
// card whose short list scrolls inside it. PageDown and End move what the focus is in (the
// card's list, and once it is at its end the page), else the page's own area, whatever the
// pointer rests on; a key a text field left moves nothing.
TEST_F(WindowKeysTest, APageKeyMovesWhatTheFocusIsInElseThePageAndNothingAFieldLeft) {
  // Removes the fixture's list handler, so the page keys are tested on scroll areas rather than on
  // a list.
  s.nav.list_navigator.set(std::nullopt);
  s.nav.current_view.set(state::View::Security);
  auto* page_area = new QWidget;
  page_area->setObjectName(QStringLiteral("page-area"));
  auto* page = new QWidget(page_area);
  (new QVBoxLayout(page_area))->addWidget(page);
  auto* columns = new QHBoxLayout(page);
  QScrollArea* rail = tall_area(3000);
  // The rail's content is as tall as the body's, so a rail that stays at 0 was passed over, not
  // unable to scroll.
  rail->setFixedWidth(80);
  auto* in_card = new QPushButton(QStringLiteral("Card row"));
  QScrollArea* card = tall_area(600, in_card);
  // A column of at least 600 px in an 80 px card leaves roughly 520 px to scroll, far more than
  // one page.
  card->setFixedHeight(80);
  QScrollArea* body = tall_area(3000, card);
  columns->addWidget(rail);
  columns->addWidget(body, 1);
  window->layout()->addWidget(page_area);
  window->resize(600, 500);
  // Scroll ranges exist only after layout has run; with a maximum of 0, the checks that a bar
  // stays at 0 would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return body->verticalScrollBar()->maximum() > 0; }));
  QScrollBar* rail_bar = rail->verticalScrollBar();
  QScrollBar* card_bar = card->verticalScrollBar();
  QScrollBar* body_bar = body->verticalScrollBar();
  ASSERT_GT(card_bar->maximum(), 0);
  // The pointer rests on the rail throughout.
  QTest::mouseMove(window->windowHandle(), rail->mapTo(window, rail->rect().center()));

  QTest::keyClick(edit, Qt::Key_PageDown);
  QTest::keyClick(edit, Qt::Key_End);
  EXPECT_EQ(body_bar->value(), 0) << "a text field left the keys: the page stays";
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));

  // A page down moves most of the area's height, keeping a strip of the last screen.
  const auto one_page_down = [](const QScrollBar* bar, int from) {
    const int moved = bar->value() - from;
    // With a page step of 400, moves from 201 to 399 pass; a full 400 fails because no strip of
    // the last screen would remain.
    return moved > bar->pageStep() / 2 && moved < bar->pageStep();
  };
  focus(button);
  QTest::keyClick(button, Qt::Key_PageDown);
  EXPECT_TRUE(one_page_down(body_bar, 0))
      << "with the focus off the page, the page's own area; at " << body_bar->value();
  QTest::keyClick(button, Qt::Key_End);
  EXPECT_EQ(body_bar->value(), body_bar->maximum());
  // Besides testing Home, this puts the body back at 0, the starting point for the card checks
  // that follow.
  QTest::keyClick(button, Qt::Key_Home);
  EXPECT_EQ(body_bar->value(), 0);
  EXPECT_EQ(rail_bar->value(), 0) << "never the rail the pointer rests on";

  focus(in_card);
  QTest::keyClick(in_card, Qt::Key_PageDown);
  EXPECT_GT(card_bar->value(), 0) << "the card's list the focus is in";
  EXPECT_EQ(body_bar->value(), 0);
  QTest::keyClick(in_card, Qt::Key_End);
  EXPECT_EQ(card_bar->value(), card_bar->maximum());
  // The card is already at its maximum, so this press has to move the body, which was still at 0.
  QTest::keyClick(in_card, Qt::Key_PageDown);
  EXPECT_TRUE(one_page_down(body_bar, 0))
      << "a list at its end hands on to the page; at " << body_bar->value();
  EXPECT_EQ(rail_bar->value(), 0);
}

TEST_F(WindowKeysTest, TheWidgetTreeNamesEveryWidget) {
  window->setObjectName(QStringLiteral("keys-window"));
  const std::string tree = frame::widget_tree_text(window);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the root comes first, without indentation.
  EXPECT_EQ(tree.rfind("QWidget \"keys-window\" ", 0), 0u) << tree;
  // The recording edit has no Q_OBJECT, so its meta-object reports the base class and it is listed
  // as QLineEdit. The two spaces mark a direct child of the window.
  EXPECT_NE(tree.find("\n  QLineEdit"), std::string::npos) << tree;
  EXPECT_NE(tree.find("\n  QPushButton"), std::string::npos) << tree;
  focus(button);
  QTest::keyClick(button, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);  // the relayout chord
  EXPECT_FALSE(palette_open());
}

}  // namespace
}  // namespace vek::app::ui
