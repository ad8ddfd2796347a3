// The tags page's card grid by keys, in the real window on the seeded S portfolio (four
// pinned tags: three cards on the first line, one below): Down and Up go to the card below
// and above, Right and Left to the next and the one before, whatever the pointer rests on;
// under the vim keymap j, k, l and h do the same.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

// The cards in reading order: line by line, each from the left.
std::vector<ui::toolkit::View*> cards_in_reading_order(Running& app) {
  std::vector<ui::toolkit::View*> out;
  for (auto* card : app.window().findChildren<ui::toolkit::View*>(QStringLiteral("tag-card")))
    if (card->isVisible()) out.push_back(card);
  const auto at = [&](const QWidget* w) { return w->mapTo(&app.window(), QPoint(0, 0)); };
  std::sort(out.begin(), out.end(), [&](const QWidget* a, const QWidget* b) {
    return std::pair(at(a).y(), at(a).x()) < std::pair(at(b).y(), at(b).x());
  });
  return out;
}

std::string keyed_card(Running& app) {
  const core::theme::Color focus = theme::color(core::theme::ThemeToken::BorderFocus);
  for (auto* card : cards_in_reading_order(app))
    if (card->effective_style().border_left.color == focus)
      return card->property("tag_id").toString().toStdString();
  return "";
}

std::string id_of(const QWidget* card) { return card->property("tag_id").toString().toStdString(); }

// Opens the Tags page at a width that lays the four cards out three and one.
void open_grid(Running& app, std::vector<ui::toolkit::View*>& cards) {
  app.window().resize(1280, 820);
  ASSERT_TRUE(app.wait_for_startup());
  app.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
  app.open(state::View::Tags);
  ASSERT_TRUE(app.wait_until([&] {
    cards = cards_in_reading_order(app);
    return cards.size() == 4 && cards[0]->width() > 0;
  }));
  const auto top = [&](const QWidget* w) { return w->mapTo(&app.window(), QPoint(0, 0)).y(); };
  const auto left = [&](const QWidget* w) { return w->mapTo(&app.window(), QPoint(0, 0)).x(); };
  ASSERT_EQ(top(cards[0]), top(cards[2])) << "three cards on the first line";
  ASSERT_GT(top(cards[3]), top(cards[0]));
  ASSERT_EQ(left(cards[3]), left(cards[0])) << "the fourth below the first";
}

// A key and the card it must key next.
struct Step {
  Qt::Key key;
  size_t to;
  const char* why;
};

// With the pointer resting on `resting`, `first` keys the first card, then each step its card.
void walk(Running& app, const std::vector<ui::toolkit::View*>& cards, size_t resting, Qt::Key first,
          std::span<const Step> steps) {
  ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(cards[resting]));
  const auto press = [&](Qt::Key k) { QTest::keyClick(app.window().windowHandle(), k); };
  press(first);
  EXPECT_TRUE(app.wait_until([&] { return keyed_card(app) == id_of(cards[0]); }))
      << "the first key chooses the first card: " << keyed_card(app);
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_TRUE(app.wait_until([&] { return keyed_card(app) == id_of(cards[step.to]); }))
        << step.why << ": " << keyed_card(app);
  }
}

TEST(TagGridKeysEndToEnd, DownAndUpGoToTheCardBelowAndAboveNotTheNextInReadingOrder) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    std::vector<ui::toolkit::View*> cards;
    open_grid(app, cards);
    if (::testing::Test::HasFatalFailure()) return;

    // The pointer rests on the second card all along.
    ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(cards[1]));
    const auto press = [&](Qt::Key k) { QTest::keyClick(app.window().windowHandle(), k); };
    press(Qt::Key_Down);
    EXPECT_TRUE(app.wait_until([&] { return keyed_card(app) == id_of(cards[0]); })) << keyed_card(app);
    press(Qt::Key_Down);
    EXPECT_TRUE(app.wait_until([&] { return keyed_card(app) == id_of(cards[3]); }))
        << "the card below, not the next on the line: " << keyed_card(app);
    press(Qt::Key_Down);
    EXPECT_EQ(keyed_card(app), id_of(cards[3])) << "nothing below the last line";
    press(Qt::Key_Up);
    EXPECT_TRUE(app.wait_until([&] { return keyed_card(app) == id_of(cards[0]); })) << keyed_card(app);
    press(Qt::Key_Up);
    EXPECT_EQ(keyed_card(app), id_of(cards[0])) << "nothing above the first line";
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

TEST(TagGridKeysEndToEnd, RightAndLeftGoAlongTheLineAndOnToTheNext) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    std::vector<ui::toolkit::View*> cards;
    open_grid(app, cards);
    if (::testing::Test::HasFatalFailure()) return;
    // The pointer rests on the third card all along.
    const Step steps[] = {
        {Qt::Key_Right, 1, "the next on the line"},
        {Qt::Key_Right, 2, "the last on the line"},
        {Qt::Key_Right, 3, "past the line's end, the next line's first"},
        {Qt::Key_Right, 3, "nothing after the last card"},
        {Qt::Key_Left, 2, "back to the end of the line above"},
        {Qt::Key_Left, 1, "the one before"},
        {Qt::Key_Left, 0, "the first"},
        {Qt::Key_Left, 0, "nothing before the first card"},
    };
    walk(app, cards, 2, Qt::Key_Right, steps);
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

TEST(TagGridKeysEndToEnd, UnderVimJKLAndHWalkTheGridAsTheArrowsDo) {
  HarnessOptions options;
  options.user_toml = "keymap = [\"default\", \"vim\"]\n";
  Harness harness(options);
  const Ended ended = harness.run([&](Running& app) {
    std::vector<ui::toolkit::View*> cards;
    open_grid(app, cards);
    if (::testing::Test::HasFatalFailure()) return;
    const Step steps[] = {
        {Qt::Key_L, 1, "l: the next on the line"},
        {Qt::Key_L, 2, "l: the last on the line"},
        {Qt::Key_L, 3, "l: past the line's end, the next line's first"},
        {Qt::Key_H, 2, "h: back to the end of the line above"},
        {Qt::Key_H, 1, "h: the one before"},
        {Qt::Key_H, 0, "h: the first"},
        {Qt::Key_J, 3, "j: the card below"},
        {Qt::Key_K, 0, "k: the card above"},
    };
    walk(app, cards, 2, Qt::Key_L, steps);
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
