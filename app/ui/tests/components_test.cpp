/*
 * Exercises the shared widgets under a hand-driven clock: menu rows, colour transitions, the
 * sortable card strip and tooltips with their overlays. A test builds its widgets, in most cases
 * inside the fixture's reactive scope, shows them in a window, sends input and then advances time
 * with tick, so easing, sliding and tooltip delays move by exact steps and not by real waiting.
 * active() tells how many users hold the frame clock, which is how the tests see that an animation
 * has started or let go. Qt's own events still need processEvents, because ticking the clock does
 * not stand in for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/menu_item.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/tests/real_pointer.h"

namespace vek::app::ui {
namespace {

using core::theme::ThemeToken;

// Widgets under a UI context whose frame clock and time move only when the test says so.
class Components : public app::testing::UiContextTest {
 protected:
  // Widgets cannot exist without a QApplication, so it is set up once before the first test of the
  // suite.
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-components"); }
  // Deleting the window also deletes the content parented to it, and must come before the UI
  // context is torn down. A test that deletes the window itself has to null the pointer.
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  // Hands the content to a new window, which owns it from then on. An earlier window is not
  // deleted here, so a test that calls this repeatedly must delete the previous one first. The
  // assertion at the end leaves only this helper and does not stop the calling test.
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    content->move(10, 10);
    window_->resize(300, 200);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  QWidget* window_ = nullptr;
};

TEST_F(Components, MenuRowClickStoresReportsThenClosesAndMovesTheSelection) {
  const auto value = scope.run([] { return reactive::create_signal(std::string("1d")); });
  std::vector<std::string> events;
  toolkit::View* menu = scope.run([&] {
    return components::menu_item(
        {{"1d", "One day"}, {"1w", "One week"}, {"1m", "One month"}}, value,
        [&](std::string v) { events.push_back("change " + v); }, [&] { events.push_back("close"); });
  });
  show(menu);
  // Direct children only, so the count is that of the rows and not of labels nested deeper.
  const auto rows = menu->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1]->text(), QStringLiteral("One week"));
  const auto selected = app::theme::color(ThemeToken::BgSelected);
  EXPECT_EQ(rows[0]->effective_style().background, selected);
  EXPECT_NE(rows[1]->effective_style().background, selected);

  QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(value.get_untracked(), "1w");
  // Both callbacks write to one list, so this pins their order: the change is reported before the
  // menu is asked to close.
  EXPECT_EQ(events, (std::vector<std::string>{"change 1w", "close"}));
  EXPECT_NE(rows[0]->effective_style().background, selected);
  EXPECT_EQ(rows[1]->effective_style().background, selected);
  EXPECT_EQ(rows[0]->width(), rows[2]->width()) << "rows fill the menu's width";

  // A choice chip without options opens an empty body: no rows, nothing reported.
  toolkit::View* empty = scope.run([&] {
    return components::menu_item(
        {}, value, [&](std::string v) { events.push_back("change " + v); },
        [&] { events.push_back("close"); });
  });
  EXPECT_TRUE(empty->findChildren<toolkit::TextLabel*>().isEmpty());
  EXPECT_EQ(events.size(), 2u);
  // This menu was never put in a window, so nothing else would delete it.
  delete empty;
}

TEST_F(Components, BackgroundChangeEasesOverTheFrameClockAndReleasesItsFrames) {
  const QColor from(0, 0, 0), to(200, 100, 50);
  auto* box = scope.run([] { return new toolkit::View; });
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(40);
  s.height = app::theme::Length::px(20);
  s.background = core::theme::Color{0, 0, 0, 255};
  s.color_transition_ms = 120;
  // The style is set before the first showing, so there is no earlier colour to ease from.
  box->set_layer(0, s);
  show(box);
  EXPECT_EQ(box->grab().toImage().pixelColor(20, 10), from) << "a view's first colours are not faded in";

  s.background = core::theme::Color{200, 100, 50, 255};
  box->set_layer(0, s);
  // The changed colour makes the view hold the frame clock at once, before any tick has run.
  EXPECT_EQ(active(), 1u);
  EXPECT_EQ(box->grab().toImage().pixelColor(20, 10), from) << "the first frame starts at the old colour";
  // Half of the 120 ms run. Red goes from 0 to 200, so a linear ease would stand at 100 here.
  ASSERT_TRUE(tick(std::chrono::milliseconds(60)));
  const QColor mid = box->grab().toImage().pixelColor(20, 10);
  // Ease-out: past the linear midpoint, short of the end.
  EXPECT_GT(mid.red(), 100);
  EXPECT_LT(mid.red(), 200);
  ASSERT_TRUE(tick(std::chrono::milliseconds(60)));
  EXPECT_EQ(box->grab().toImage().pixelColor(20, 10), to);
  EXPECT_EQ(active(), 0u) << "a finished run gives its frame back";

  s.background = core::theme::Color{0, 0, 0, 255};
  s.color_transition_ms = 0;  // what transition_style gives under the system's flag
  // With a duration of 0 the view must not take the frame clock at all; nothing is ticked before
  // the grab.
  box->set_layer(0, s);
  EXPECT_EQ(box->grab().toImage().pixelColor(20, 10), from) << "no run: the new colour at once";
  EXPECT_EQ(active(), 0u);
}

// A toast card removed while its colours still ease used to keep the frame clock ticking
// every 16 ms for the rest of the run.
TEST_F(Components, AViewTakenDownMidTransitionStopsTheFrameClock) {
  auto* box = scope.run([] { return new toolkit::View; });
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(40);
  s.height = app::theme::Length::px(20);
  s.background = core::theme::Color{0, 0, 0, 255};
  s.color_transition_ms = 120;
  box->set_layer(0, s);
  show(box);
  box->grab();
  s.background = core::theme::Color{200, 100, 50, 255};
  box->set_layer(0, s);
  ASSERT_EQ(active(), 1u);
  ASSERT_TRUE(tick());
  // Deleting a child also removes it from its parent window, so the teardown does not delete it
  // again.
  delete box;
  // The view gives up its hold on the clock as it is destroyed, in the middle of its run.
  EXPECT_EQ(active(), 0u);
  EXPECT_TRUE(tick()) << "the tick already scheduled still runs";
  // One callback was already queued when the view went. It runs without a user and must not queue
  // another, or the clock would tick on for nothing.
  EXPECT_FALSE(pending()) << "and it is the last one";
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(Components, DraggingTheFirstCardOntoTheThirdSlotReordersTheStripWithoutAClick) {
  // The test and the strip share this signal: the strip lays out its cards from it and writes the
  // dropped order back, which is what the test reads.
  const auto order = scope.run([] {
    return reactive::create_signal(std::vector<std::string>{"a", "b", "c", "d"});
  });
  std::vector<std::vector<std::string>> reorders;
  int clicks = 0;
  sortable::CardStripSpec spec;
  spec.order = order;
  spec.card = [&](const std::string&) {
    auto* card = new toolkit::View;
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(60);
    s.height = app::theme::Length::px(30);
    card->set_layer(0, s);
    card->set_on_click([&] {
      ++clicks;
      return app::components::EventFlow::Stop;
    });
    return card;
  };
  spec.on_reorder = [&](const std::vector<std::string>& ids) { reorders.push_back(ids); };
  auto* strip = scope.run([&] { return new sortable::CardStrip(std::move(spec)); });
  show(strip);
  // A slot is 60 + 8 = 68 px wide, so the four cards stand at 0, 68, 136 and 204.
  ASSERT_EQ(strip->card("c")->pos(), QPoint(136, 0)) << "60 px cards, 8 px apart";

  // Every event goes to the card that took the press, as the pointer grab would send it;
  // positions are given in the strip and mapped into the moving card.
  QWidget* a = strip->card("a");
  // Mapped anew for each event, because the card moves under the pointer and a fixed local point
  // would drift with it.
  auto at = [&](int x) { return a->mapFromGlobal(strip->mapToGlobal(QPoint(x, 15))); };
  QTest::mousePress(a, Qt::LeftButton, {}, at(30));
  // Steps of 12 from 34 end exactly at 166. From the press at 30 that is 136 px, two slots, which
  // brings the first card onto the third slot.
  for (int x = 34; x <= 166; x += 12) QTest::mouseMove(a, at(x));
  EXPECT_EQ(strip->state()->dragging_id.get_untracked(), "a");
  EXPECT_EQ(a->pos(), QPoint(136, 0)) << "the dragged card follows the pointer";
  QTest::mouseRelease(a, Qt::LeftButton, {}, at(166));

  const std::vector<std::string> dropped{"b", "c", "a", "d"};
  EXPECT_EQ(order.get_untracked(), dropped);
  // One report with the final order, although the card passed over the second slot on its way.
  EXPECT_EQ(reorders, std::vector<std::vector<std::string>>{dropped});
  EXPECT_EQ(clicks, 0) << "a drop is not a click";
  EXPECT_FALSE(strip->state()->dragging_id.get_untracked());
  // Runs the settling animation until no frame is scheduled. The limit of 100 keeps a clock that
  // never stops from hanging the test.
  for (int i = 0; i < 100 && tick(); ++i) {}
  EXPECT_EQ(strip->card("a")->pos(), QPoint(136, 0));
  EXPECT_EQ(strip->card("b")->pos(), QPoint(0, 0));
  EXPECT_FALSE(strip->card("a")->states().pressed);

  // Press and release at one point, after a finished drag: the strip must have dropped its drag
  // state for this to count as a click.
  QTest::mouseClick(strip->card("c"), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1) << "a press that never moved stays a click";
  EXPECT_EQ(order.get_untracked(), dropped);
}

// A wrapping strip slides its cards to the slots of a new width only when they were seen
// where they stood: its first showing, and a showing after it was hidden, place them at once.
TEST_F(Components, WrappingStripSlidesOnAResizeOnlyWhenItsCardsWereOnScreen) {
  const auto order = scope.run([] {
    return reactive::create_signal(std::vector<std::string>{"a", "b", "c", "d"});
  });
  sortable::CardStripSpec spec;
  spec.order = order;
  spec.layout = sortable::logic::CardGridLayout::Wrap;
  spec.card = [](const std::string&) {
    auto* card = new toolkit::View;
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(60);
    s.height = app::theme::Length::px(30);
    card->set_layer(0, s);
    return card;
  };
  auto* strip = scope.run([&] { return new sortable::CardStrip(std::move(spec)); });
  // Uses its own window with a layout instead of show(), since the strip's width has to follow the
  // window's. The zero margins make the two widths equal.
  window_ = new QWidget;
  auto* column = new QVBoxLayout(window_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(strip, 0, Qt::AlignTop);
  window_->resize(300, 200);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  // Holding a frame is the sign of a running slide; cards placed at once leave the clock alone.
  auto slid = [&] { return strip->state()->holds_frame; };
  EXPECT_FALSE(slid()) << "the first showing runs no frames for the cards";
  // Four cards need 4 * 60 + 3 * 8 = 264 px, which fits in 300, so the last one stands at 3 * 68 =
  // 204.
  EXPECT_EQ(strip->card("d")->pos(), QPoint(204, 0)) << "all four in one row at once";

  // Paints right away, so the cards count as seen where they stand before the width changes.
  strip->repaint();
  window_->resize(150, 200);
  QCoreApplication::processEvents();
  ASSERT_EQ(strip->width(), 150);
  EXPECT_TRUE(slid()) << "cards seen in one row slide to two";
  for (int i = 0; i < 100 && tick(); ++i) {}
  EXPECT_FALSE(slid());
  // In 150 px two cards take 128 and a third would need 196, so the third card opens the second
  // row, at 30 + 8 = 38.
  EXPECT_EQ(strip->card("c")->pos(), QPoint(0, 38));

  window_->hide();
  // Resized while hidden, so the strip meets the new width only as the window is shown again.
  window_->resize(300, 200);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  QCoreApplication::processEvents();
  ASSERT_EQ(strip->width(), 300);
  EXPECT_FALSE(slid()) << "a resize met on showing again places the cards at once";
  EXPECT_EQ(strip->card("c")->pos(), QPoint(136, 0));
}

// A text cut in its row (the status bar's long message) opens whole in its tooltip: wrapped
// at spaces inside 480 and inside the window, every word shown, where one line ran past the
// window's edge; a short hint keeps its one line.
TEST_F(Components, ALongTooltipWrapsInsideTheWindowAndShowsEveryWord) {
  std::string long_text = "Skipped 1 row the reader could not use: line 1: no column of this header is one";
  while (long_text.size() < 600) long_text += " the reader knows, and a table of transactions needs a date";
  for (const std::string& text : {long_text, std::string("Open the Activity Log")}) {
    SCOPED_TRACE(text.size());
    auto* host = new QWidget;
    host->resize(900, 400);
    auto* anchor = toolkit::label("message", [] { return app::theme::StyleRecord{}; });
    anchor->setParent(host);
    // Near the bottom of the 400 px high window, so a tall tooltip has little room below its
    // anchor.
    anchor->move(20, 360);
    new toolkit::TooltipController(anchor, [text] { return components::plain_tooltip_label(text); });
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    // The pointer starts elsewhere, so that the second move really enters the anchor.
    test_support::pointer_move(host, QPoint(5, 5));
    test_support::pointer_move(host, test_support::centre_in_window(anchor));
    // Advances 3 seconds in 50 ms steps, well past the delay before a tooltip opens.
    for (int i = 0; i < 60; ++i) tick(std::chrono::milliseconds(50));
    QApplication::processEvents();
    toolkit::TextLabel* tip = nullptr;
    // The tooltip is found by its full text, and the anchor is left out so that it cannot be taken
    // for its own tooltip.
    for (auto* l : host->findChildren<toolkit::TextLabel*>())
      if (l != anchor && l->isVisible() && l->text() == QString::fromStdString(text)) tip = l;
    ASSERT_NE(tip, nullptr) << "the tooltip opened";
    tip->repaint();
    const QRect at(tip->mapTo(host, QPoint(0, 0)), tip->size());
    EXPECT_TRUE(host->rect().contains(at)) << "inside the window";
    EXPECT_LE(at.width(), 480);
    EXPECT_FALSE(tip->is_cut());
    // Wrapping turns a space into a line break, so turning the breaks back must give the whole
    // text; a lost word or an ellipsis would show up here.
    EXPECT_EQ(tip->shown_text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(), text);
    // Only the 21 character hint is this short; the long message must be free to wrap.
    if (text.size() < 40) {
      EXPECT_FALSE(tip->shown_text().contains(QLatin1Char('\n'))) << "one line";
    }
    delete host;
    QApplication::processEvents();
  }
}

// A tooltip never lies over a popup: a press that opens a list, a key, or a popup opening
// while the tooltip waits or shows takes it away, and one does not open under a popup. The
// research bar's peer-set list once opened under the peers slot's tooltip, which then showed
// over the list.
TEST_F(Components, ATooltipGoesWhenAPopupOpensOrAKeyIsPressed) {
  enum class Step { Click, Key, Popup, PopupFirst };
  const struct {
    const char* name;
    Step step;
    bool tooltip_first;  // the tooltip shows before the step
  } cases[] = {
      {"a press on the list's trigger while the rest runs", Step::Click, false},
      {"a press on the list's trigger while it shows", Step::Click, true},
      {"a key while the rest runs", Step::Key, false},
      {"a popup opening while the rest runs", Step::Popup, false},
      {"a popup opening while it shows", Step::Popup, true},
      {"a popup open before the pointer came", Step::PopupFirst, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* slot = new toolkit::View(toolkit::Axis::Row);
    components::SelectSpec spec;
    spec.options = {{"related", "Related"}, {"custom", "Custom"}};
    spec.value = scope.run([] { return reactive::create_signal(std::string("related")); });
    spec.trigger_text = [] { return std::string("+ set"); };
    toolkit::View* select = scope.run([&] { return components::select(std::move(spec)); });
    slot->add(select);
    toolkit::View* anchored = components::hint_tooltip(slot, "Peer set");
    show(anchored);
    // Away from the window's corner, where a list shows for a moment before it is placed.
    window_->resize(500, 400);
    anchored->move(150, 120);
    QApplication::processEvents();
    // Looks at the window's labels afresh on each call, since the tooltip's label comes and goes
    // during a case.
    const auto tip_shown = [&] {
      for (auto* l : window_->findChildren<toolkit::TextLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("Peer set")) return true;
      return false;
    };
    toolkit::OverlaySpec popup_spec;
    popup_spec.z = 200;
    popup_spec.on_key = [](const QKeyEvent&) { return app::components::EventFlow::Stop; };
    // The popup lies away from the trigger, so it does not cover the resting pointer: the tooltip
    // has to go because a popup exists, not because the pointer left.
    auto open_popup = [&] {
      auto* popup = new QWidget;
      popup->setGeometry(350, 300, 100, 60);
      toolkit::OverlayHost::of(window_)->add(popup, popup_spec);
      QApplication::processEvents();
    };
    // Opened before the pointer reaches the trigger, so this case checks that the tooltip never
    // starts.
    if (c.step == Step::PopupFirst) open_popup();
    test_support::pointer_move(window_, QPoint(495, 5));
    const QPoint on_trigger = test_support::centre_in_window(select);
    test_support::pointer_move(window_, on_trigger);
    // Lets time pass in 50 ms steps with the pointer still, so 100 means two ticks; a remainder
    // below 50 is dropped.
    const auto rest = [&](int ms) {
      for (int i = 0; i < ms / 50; ++i) tick(std::chrono::milliseconds(50));
      QApplication::processEvents();
    };
    if (c.tooltip_first) {
      rest(1000);
      ASSERT_TRUE(tip_shown()) << "the tooltip opened on the rest";
    } else {
      rest(100);  // of the rest's 220 ms
    }
    switch (c.step) {
      case Step::Click: {
        // Sent to the native window handle, so Qt finds the target widget itself, as it does for a
        // real press.
        QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, on_trigger);
        QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, on_trigger);
        QApplication::processEvents();
        const auto stacked = toolkit::OverlayHost::of(window_)->stacked();
        // Confirms that the press opened something: an overlay with a key handler is taken for the
        // list. Without this, a press that missed the trigger could pass unnoticed.
        EXPECT_TRUE(std::any_of(stacked.begin(), stacked.end(), [](const auto* e) {
          return static_cast<bool>(e->spec.on_key);
        })) << "the list opened";
        break;
      }
      case Step::Key: QTest::keyClick(window_, Qt::Key_A); break;
      case Step::Popup: open_popup(); break;
      case Step::PopupFirst: break;
    }
    // Much longer than the 220 ms rest, so a tooltip that was only postponed, or that came back by
    // itself, would be visible by now.
    rest(1500);
    EXPECT_FALSE(tip_shown()) << "the pointer still rests on the trigger";
    delete window_;
    // Cleared for the next case's show() and so that the teardown does not delete the window a
    // second time.
    window_ = nullptr;
    QApplication::processEvents();
  }
}

// A tooltip inside a popup opens as on the page, whatever lies under that popup (a popover's
// card over its backdrop, a menu over a dialog).
TEST_F(Components, ATooltipInsideAPopupOpensOverThePopupsUnderIt) {
  // An empty content widget, since only the window and its overlays matter here.
  show(new QWidget);
  window_->resize(500, 400);
  auto* host = toolkit::OverlayHost::of(window_);
  toolkit::OverlaySpec below;
  below.z = 1000;
  // The lower overlay covers the whole window, so the card is tested above something that lies
  // under every point of it.
  below.fill_window = true;
  below.on_outside_press = [] { return app::components::EventFlow::Continue; };
  host->add(new QWidget, below);
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->add(components::hint_tooltip(toolkit::label("Options", [] { return app::theme::StyleRecord{}; }),
                                     "More options"));
  toolkit::OverlaySpec above;
  above.z = 2000;
  // A key handler marks the card as the same kind of overlay that held the tooltip back in the
  // previous test; here the anchor is inside it, so the tooltip must open.
  above.on_key = [](const QKeyEvent&) { return app::components::EventFlow::Continue; };
  host->add(card, above);
  card->setGeometry(150, 120, 160, 60);
  QApplication::processEvents();
  test_support::pointer_move(window_, QPoint(495, 5));
  test_support::pointer_move(window_, test_support::centre_in_window(card->findChild<toolkit::TextLabel*>()));
  // One second in all, past the rest the tooltip waits for.
  for (int i = 0; i < 20; ++i) tick(std::chrono::milliseconds(50));
  QApplication::processEvents();
  bool shown = false;
  for (auto* l : window_->findChildren<toolkit::TextLabel*>())
    shown = shown || (l->isVisible() && l->text() == QStringLiteral("More options"));
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace vek::app::ui
