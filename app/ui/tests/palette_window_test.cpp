// The palette's window offscreen: the real key filter and the window's dispatcher in front
// of it, the layer over a plain window, the trigger beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/palette/view.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/window_keys.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::ui {
namespace {

// Drives the palette with synthetic key and mouse events, then checks both the signals held in `s`
// and the widgets found by object name under `window`. SetUp builds the keymap, the state, the
// widgets, the key handler and the router in that order, since later pieces are built from earlier
// ones. The tests share helpers that open the palette, look up its rows and pump the event queue.
// Input must be followed by settle() before its effects are read. Motion is off unless a test sets
// other prefs, so an open or close has ended by then.
class PaletteWindowTest : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    auto km = data::keymap::load(home.home() / "config", {"default"});
    ASSERT_TRUE(km.ok());
    // The value is taken only after the ok() check above; a failed ASSERT returns from SetUp, and
    // gtest then skips the test body but still runs TearDown.
    auto keymap = std::make_shared<const core::keymap::Keymap>(std::move(km).value());
    // One shared keymap goes both here and into the state, so the two cannot disagree about a
    // chord.
    install_keymap(keymap);
    s = scope.run([] { return state::AppState::create_empty(); });
    s.keys.keymap.set(keymap);

    window = new QWidget;
    window->resize(1000, 700);
    auto* layout = new QVBoxLayout(window);
    scope.run([&] {
      trigger = palette::search_trigger(s);
      palette = palette::install_palette(window, s, {nullptr, home.home() / "config", clock, nullptr});
      keys = std::make_shared<frame::WindowKeys>(window, s, nullptr, clock, home.home() / "config");
    });
    // Adding the trigger to the layout makes it a child of `window`, which deletes it later and
    // lets find() reach what is inside it.
    layout->addWidget(trigger);
    layout->addStretch(1);
    router = std::make_unique<toolkit::EventRouter>(keys);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A widget reports hasFocus() only in the active window, so the focus checks depend on this.
    window->activateWindow();
    settle();
  }
  void TearDown() override {
    // The router goes before the window and keys it was set up with; events still queued then run
    // while `keys` and `palette` exist.
    router.reset();
    delete window;
    QApplication::processEvents();
    keys.reset();
    palette = {};
    WidgetSuite::TearDown();
  }
  // Handling one event can post others, so a single pass may not be enough. Five passes are a
  // fixed bound, not a wait for an idle queue.
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Searches all descendants, hidden ones included, and gives null when the name is absent or the
  // widget is not a W.
  template <class W = QWidget>
  W* find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }
  QLineEdit* editor() const { return find<QLineEdit>("palette-editor"); }
  bool open() const { return s.nav.palette_open.get_untracked(); }
  void open_with_keys() {
    // The pointer off the panel: a row under it would take the highlight.
    QTest::mouseMove(window, QPoint(window->width() - 5, window->height() - 5));
    // Sent to the window because the field is not in use yet. The same chord closes an open
    // palette, so call this only while it is closed.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    settle();
  }
  // The shown row with that ordinal.
  QWidget* row(size_t ordinal) const {
    // Row widgets share one object name, and hidden ones are passed over. The result is null when
    // the ordinal is not built or not shown, which callers also use to end a loop.
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("palette-row")))
      if (r->isVisible() && r->property("ordinal").toULongLong() == ordinal) return r;
    return nullptr;
  }

  app::testing::TempHome home;
  state::AppState s;
  // Null until SetUp creates it, so TearDown's delete does nothing if SetUp stopped earlier.
  QWidget* window = nullptr;
  toolkit::View* trigger = nullptr;
  palette::PaletteWindow palette;
  std::shared_ptr<frame::WindowKeys> keys;
  std::unique_ptr<toolkit::EventRouter> router;
};

TEST_F(PaletteWindowTest, ControlKOpensWithTheFocusInTheField) {
  ASSERT_FALSE(palette.backdrop->isVisible());
  auto* keys_chip = find<toolkit::TextLabel>("palette-trigger-keys");
  ASSERT_TRUE(keys_chip);
  EXPECT_EQ(keys_chip->text(), QStringLiteral("Ctrl+K"));
  open_with_keys();
  ASSERT_TRUE(open());
  EXPECT_TRUE(palette.backdrop->isVisible());
  ASSERT_TRUE(editor());
  EXPECT_TRUE(editor()->hasFocus());
  EXPECT_EQ(editor()->placeholderText(), QStringLiteral("Type a command, ticker, or company..."));
  EXPECT_TRUE(find("palette-list")) << "settled at once without motion";

  // The chord again closes it.
  QTest::keyClick(editor(), Qt::Key_K, Qt::ControlModifier);
  settle();
  EXPECT_FALSE(open());
  EXPECT_FALSE(palette.backdrop->isVisible());
}

// The palette moves only under the transitions switch, which is off by default: with the
// default motion it is gone in the frame Escape lands in.
TEST_F(PaletteWindowTest, TheDefaultMotionClosesAtOnce) {
  // Default prefs replace the fixture's, which had motion switched off altogether.
  set_prefs([](app::animation::MotionPrefs& p) { p = app::animation::MotionPrefs{}; });
  open_with_keys();
  ASSERT_TRUE(open());
  EXPECT_TRUE(find("palette-list")) << "settled at once";
  QTest::keyClick(editor(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(open());
  EXPECT_FALSE(palette.backdrop->isVisible());
  EXPECT_EQ(palette.progress().get_untracked(), 0);
}

TEST_F(PaletteWindowTest, TheBackdropStaysWhileThePanelCloses) {
  open_with_keys();
  // Switched on only after opening, so the panel starts fully open and just the close is animated.
  set_prefs([](app::animation::MotionPrefs& p) { p.transitions_enabled = p.enabled = true; });
  settle();
  QTest::keyClick(editor(), Qt::Key_Escape);
  settle();
  ASSERT_FALSE(open());
  EXPECT_TRUE(palette.backdrop->isVisible()) << "the closing motion is seen";
  EXPECT_TRUE(palette.backdrop->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks pass meanwhile";
  bool faded = false;
  // The limit of 40 ticks turns a close that never ends into a failed check below instead of a
  // hang.
  for (int i = 0; i < 40 && palette.backdrop->isVisible(); ++i) {
    tick();
    settle();
    // Visibility is read again because this tick may have finished the close; a hidden backdrop at
    // progress 0 must not count as a fade.
    faded = faded || (palette.backdrop->isVisible() && palette.progress().get_untracked() < 1);
  }
  EXPECT_TRUE(faded) << "shown part-way";
  EXPECT_FALSE(palette.backdrop->isVisible());
  EXPECT_EQ(palette.progress().get_untracked(), 0);
}

TEST_F(PaletteWindowTest, TypingAndEnterOpenThePageAndClose) {
  open_with_keys();
  QTest::keyClicks(editor(), QStringLiteral("hol"));
  settle();
  EXPECT_EQ(s.nav.palette_query.get_untracked(), "hol");
  ASSERT_TRUE(row(0));
  // No arrow key is pressed first, so Return acts on the row highlighted by default.
  QTest::keyClick(editor(), Qt::Key_Return);
  settle();
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
  EXPECT_FALSE(open());
  EXPECT_EQ(s.nav.palette_query.get_untracked(), "");
}

TEST_F(PaletteWindowTest, ABackdropClickClosesAndClears) {
  open_with_keys();
  QTest::keyClicks(editor(), QStringLiteral("set"));
  settle();
  // Inside the panel nothing closes.
  QTest::mouseClick(find("palette-footer"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(open());
  // Near the bottom left corner, outside the panel: a backdrop 700 high gives the point (20, 680).
  QTest::mouseClick(palette.backdrop, Qt::LeftButton, {}, QPoint(20, palette.backdrop->height() - 20));
  settle();
  EXPECT_FALSE(open());
  EXPECT_EQ(s.nav.palette_query.get_untracked(), "");
}

TEST_F(PaletteWindowTest, TheClearButtonHidesForABlankQueryAndRefocusesTheField) {
  open_with_keys();
  auto* clear = find("palette-clear");
  ASSERT_TRUE(clear);
  EXPECT_FALSE(clear->isVisible());
  QTest::keyClicks(editor(), QStringLiteral("   "));
  settle();
  EXPECT_FALSE(clear->isVisible()) << "blank after trimming";
  // The field now holds three spaces and "ap", which is no longer blank once trimmed.
  QTest::keyClicks(editor(), QStringLiteral("ap"));
  settle();
  ASSERT_TRUE(clear->isVisible());
  QTest::mouseClick(clear, Qt::LeftButton);
  settle();
  EXPECT_EQ(s.nav.palette_query.get_untracked(), "");
  EXPECT_TRUE(open());
  EXPECT_TRUE(editor()->hasFocus());
  EXPECT_FALSE(clear->isVisible());
}

TEST_F(PaletteWindowTest, HoveringARowHighlightsItWithoutScrolling) {
  open_with_keys();
  auto* area = find<QScrollArea>("palette-scroll");
  ASSERT_TRUE(area);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the empty query lists more than fits";
  // The lowest row the area shows, part of it cut off.
  QWidget* lowest = nullptr;
  size_t ordinal = 0;
  // Stops at the first row whose top is at or below the viewport's bottom edge. In a viewport 300
  // high, a row with its top at 280 is kept and one at 320 ends the loop.
  for (size_t i = 0; QWidget* r = row(i); ++i) {
    const QPoint top = r->mapTo(area->viewport(), QPoint(0, 0));
    if (top.y() >= area->viewport()->height()) break;
    lowest = r;
    ordinal = i;
  }
  ASSERT_TRUE(lowest);
  // The highlight starts at 0, so hovering row 0 would prove nothing.
  ASSERT_GT(ordinal, 0u);
  const int before = area->verticalScrollBar()->value();
  // Two pixels below the row's top, to stay in the part that shows when the rest is cut off.
  QTest::mouseMove(lowest, QPoint(20, 2));
  QEnterEvent enter(QPointF(20, 2), QPointF(20, 2), QPointF(20, 2));
  // Sent directly, so the row gets an enter event whether or not the simulated move produces one.
  QApplication::sendEvent(lowest, &enter);
  settle();
  EXPECT_EQ(palette.session()->highlight.get_untracked(), ordinal);
  EXPECT_EQ(area->verticalScrollBar()->value(), before);

  // A key move does scroll.
  for (size_t i = 0; i < 3; ++i) QTest::keyClick(editor(), Qt::Key_Down);
  settle();
  EXPECT_GT(area->verticalScrollBar()->value(), before);
}

TEST_F(PaletteWindowTest, KeystrokesKeepTheRowsStillListedAndOnlyShownRowsAreBuilt) {
  open_with_keys();
  const auto results = [&] { return palette.session()->results.get_untracked(); };
  const auto built = [&] {
    // processEvents() does not deliver deferred deletes here, so they are sent explicitly to keep
    // discarded rows out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    size_t n = 0;
    for (QWidget* w : find("palette-list")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisible()) ++n;
    return n;
  };
  // With a shorter list every row might be built at once, and the next check could not tell the
  // difference.
  ASSERT_GT(results()->rows.size(), app::palette::kRowsAhead);
  EXPECT_LT(built(), results()->rows.size()) << "the rows below the area wait";
  // End brings the last row into view, built on the way.
  QTest::keyClick(editor(), Qt::Key_End);
  settle();
  // Ordinals count selectable rows from 0, so 12 of them end at 11; `rows` can also hold other
  // kinds of entry.
  QWidget* last = row(results()->selectable - 1);
  ASSERT_TRUE(last);
  auto* area = find<QScrollArea>("palette-scroll");
  // Top edge and bottom edge are both checked, so the row must lie wholly inside the viewport.
  EXPECT_GE(last->mapTo(area->viewport(), QPoint(0, 0)).y(), 0);
  EXPECT_LE(last->mapTo(area->viewport(), QPoint(0, last->height())).y(), area->viewport()->height());

  // Looks the entry up by id first, since its ordinal may change with the query.
  const auto holdings = [&]() -> QWidget* {
    for (const app::palette::PaletteRow& r : results()->rows)
      if (const auto* item = std::get_if<app::palette::row::Item>(&r);
          item && item->scored.entry.id == "view.holdings")
        return row(item->ordinal);
    return nullptr;
  };
  QTest::keyClicks(editor(), QStringLiteral("h"));
  settle();
  QWidget* before = holdings();
  ASSERT_TRUE(before);
  QTest::keyClicks(editor(), QStringLiteral("ol"));
  settle();
  // Compares widget pointers: a rebuilt row with the same content would not do.
  EXPECT_EQ(holdings(), before) << "the same row, moved and renumbered";
}

TEST_F(PaletteWindowTest, TheHighlightedRowCarriesTheAccentLeftBorder) {
  open_with_keys();
  // One step moves the highlight from 0 to 1, leaving row 2 as a plain row to compare with.
  QTest::keyClick(editor(), Qt::Key_Down);
  settle();
  ASSERT_EQ(palette.session()->highlight.get_untracked(), 1u);
  QWidget* selected = row(1);
  QWidget* other = row(2);
  ASSERT_TRUE(selected && other);
  const QImage picture = selected->grab().toImage();

  const QColor accent = toolkit::to_qcolor(app::theme::color(core::theme::ThemeToken::TextAccent));
  // The leftmost column at mid-height falls on the left border, away from the corners.
  const QColor left = picture.pixelColor(0, picture.height() / 2);
  EXPECT_EQ(left.rgb(), accent.rgb())
      << left.name().toStdString() << " against " << accent.name().toStdString();
  const QColor plain = other->grab().toImage().pixelColor(0, other->height() / 2);
  // Without this, a list painted in the accent colour throughout would pass.
  EXPECT_NE(plain.rgb(), accent.rgb());
}

}  // namespace
}  // namespace vek::app::ui
