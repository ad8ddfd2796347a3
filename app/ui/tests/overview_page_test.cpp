// The Overview page in an offscreen window on a manual clock with motion off: dragging a
// card in customizing mode, the threshold, the title handle outside it, the "−" control,
// the empty grid's menu, the column switch at 1180 px, the preset switcher's next-turn
// apply, which cards a change rebuilds, and the two faces over the portfolio's emptiness.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using data::config::WidgetPref;
using data::config::WidgetSize;

// By default a visible S card, the size the slot positions in these tests are worked out for.
WidgetPref page_widget(std::string id, std::string kind, WidgetSize size = WidgetSize::S,
                       bool visible = true) {
  WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = size;
  w.visible = visible;
  return w;
}

// Builds the page without the real window around it. A test sets up the state, calls show() once,
// then drives the mouse through press, move_by and release, in that order, and reads the result
// from the layout signal, the grid and the save counts.
class OverviewPage : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // With motion off, cards are at their final place after settle(), so tests can compare exact
    // rectangles.
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    // Counts the saves for each key and ignores the value. A key never saved reads as 0 through
    // the map's default.
    s.shared->callbacks.jobs.preferences.save_overview_ui_pref =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& key, const std::string&) { ++saves[key]; });
    // Four S cards fill two rows in the two-column grid: a and b above, c and d below.
    s.layout.overview_layout.set({page_widget("a", "metric"), page_widget("b", "income"),
                                  page_widget("c", "activity"), page_widget("d", "tags")});
    // With rows in the snapshot the page shows the dashboard; at 0 and without accounts it shows
    // the welcome instead.
    s.portfolio.snapshot_row_count.set(5);
  }
  // The window goes first, with its page and cards, and the events that leaves behind run while
  // the base fixture's context still exists. Deleting null is fine for a test that never called
  // show().
  void TearDown() override {
    delete window_;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }

  // Call once per test: a second call would overwrite window_ and TearDown would delete only the
  // last one. The menu callback is set before the page is built, because the page receives the
  // menus at construction.
  void show(int width = 900, int height = 700) {
    menus.background = [this](const app::overview_grid::OverviewCtx&, app::Point at) {
      background_menu = at;
    };
    window_ = new QWidget;
    // Built inside the test's scope, and fills `parts`; grid() and at() have nothing to work on
    // before this.
    QWidget* page = scope.run([&] { return overview_grid::overview_page(s, menus, &parts); });
    page->setParent(window_);
    page->setGeometry(0, 0, width, height);
    window_->resize(width, height);
    window_->show();
    settle();
  }
  // No Qt layout ties the page to the window, so both are resized by hand. The height is always
  // 700.
  void resize(int width) {
    window_->resize(width, 700);
    window_->findChild<QWidget*>(QStringLiteral("overview-page"))->setGeometry(0, 0, width, 700);
    settle();
  }
  // Outside a running event loop processEvents leaves deleteLater objects alive, so their deletion
  // is sent explicitly. Three rounds let work posted by one round finish in the next.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  overview_grid::WidgetGrid& grid() { return *parts.grid; }
  // The rectangle is relative to the card's parent, which is the grid except while the card is
  // lifted. The id must have a card: there is no null check.
  QRect at(const std::string& id) { return grid().card(id)->geometry(); }
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (const WidgetPref& w : s.layout.overview_layout.get_untracked()) out.push_back(w.id);
    return out;
  }
  // Press at the middle of the card's widget under `inside`, then move the pointer by
  // `steps` in the grid's coordinates.
  void press(QWidget* target, QPoint inside) {
    QTest::mousePress(target, Qt::LeftButton, {}, inside);
    // The target may be a title deep inside a card, while later moves are sent to the grid, so the
    // point goes through global coordinates into the grid's.
    pressed_at_ = grid().mapFromGlobal(target->mapToGlobal(inside));
  }
  // The delta counts from the press, not from the last position, so two calls in a row do not add
  // up. The last step lands on the full delta, which is also where release() lets go.
  void move_by(QPoint delta, int steps = 8) {
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(&grid(), pressed_at_ + delta * i / steps);
    last_ = pressed_at_ + delta;
  }
  // Needs a move_by first, which sets the position used here.
  void release() {
    QTest::mouseRelease(&grid(), Qt::LeftButton, {}, last_);
    settle();
  }

  state::AppState s;
  app::overview_grid::PageMenus menus;
  overview_grid::LayoutParts parts;
  std::map<std::string, int> saves;
  std::optional<app::Point> background_menu;
  QWidget* window_ = nullptr;
  QPoint pressed_at_, last_;
};

// The numbers: 900 px less 48 of padding leaves 852, and two columns with a 12 px gap are (852 -
// 12) / 2 = 420 wide. Rows are 188 high plus 12, so c starts at y = 200. Moving a down by 200 puts
// it on c's slot, b and c each move up one place, and the order becomes b, c, a, d.
TEST_F(OverviewPage, ADragInCustomizingModeMovesTheCardAndSavesOnce) {
  show();
  s.layout.customize_overview.set(true);
  settle();
  EXPECT_TRUE(grid().card("b")->isVisible()) << "the cards rebuilt for the mode show";
  ASSERT_DOUBLE_EQ(grid().grid_width(), 852) << "the column's padding";
  const QRect slot2 = at("c");
  EXPECT_EQ(slot2, QRect(0, 200, 420, 188));
  press(grid().card("a"), {200, 90});
  move_by({0, 200});
  // Read while the button is still down; the lift and the new places must show before any release.
  EXPECT_EQ(grid().sortable_state()->dragging_id.get_untracked(), std::optional<std::string>("a"));
  EXPECT_NE(grid().card("a")->parentWidget(), &grid()) << "the lifted card is drawn above the grid";
  EXPECT_EQ(at("b"), QRect(0, 0, 420, 188)) << "the others make room while the card is held";
  EXPECT_EQ(at("c"), QRect(432, 0, 420, 188));
  EXPECT_TRUE(grid().card("b")->isVisible());
  release();
  EXPECT_EQ(order(), (std::vector<std::string>{"b", "c", "a", "d"}));
  // The drag passed through eight moves, yet only the drop may write the layout.
  EXPECT_EQ(saves["overview.layout"], 1);
  EXPECT_EQ(grid().card("a")->parentWidget(), &grid());
  EXPECT_EQ(at("a"), slot2);
  EXPECT_EQ(at("b"), QRect(0, 0, 420, 188));
  EXPECT_FALSE(grid().sortable_state()->drag);
}

// The pointer goes through (1,1) to (2,2), too short a way to lift the card. The press has still
// left a pending drag, which the release must clear or a later move could pick it up.
TEST_F(OverviewPage, FourPixelsAndAReleaseChangeNothing) {
  s.layout.customize_overview.set(true);
  show();
  const QRect before = at("a");
  press(grid().card("a"), {200, 90});
  move_by({2, 2}, 2);
  release();
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(saves["overview.layout"], 0);
  EXPECT_EQ(at("a"), before);
  EXPECT_FALSE(grid().sortable_state()->drag) << "the pending press is forgotten";
}

TEST_F(OverviewPage, OutsideCustomizingOnlyTheTitleStartsADrag) {
  show();
  // A point on the card below its title; the same press would lift the card in customizing mode.
  press(grid().card("a"), {200, 150});
  move_by({0, 200});
  EXPECT_FALSE(grid().sortable_state()->dragging_id.get_untracked()) << "the card's body does not drag";
  // Ends the first press, so the second one starts with no button held.
  release();

  auto* title = grid().card("a")->findChild<QWidget*>(QStringLiteral("overview-card-title"));
  ASSERT_NE(title, nullptr);
  press(title, {4, 4});
  move_by({0, 200});
  EXPECT_EQ(grid().sortable_state()->dragging_id.get_untracked(), std::optional<std::string>("a"));
  release();
  EXPECT_EQ(order(), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(saves["overview.layout"], 1);
  EXPECT_EQ(grid().card("a")->findChild<QWidget*>(QStringLiteral("overview-remove")), nullptr)
      << "no remove control outside customizing mode";
}

TEST_F(OverviewPage, TheMinusRemovesAndNeverLifts) {
  s.layout.customize_overview.set(true);
  show();
  auto* minus = grid().card("b")->findChild<QWidget*>(QStringLiteral("overview-remove"));
  ASSERT_NE(minus, nullptr);
  // The press goes to the control itself, while move_by still sends its moves to the grid. Had the
  // press bubbled up to the card, 60 px would be enough to show a drag.
  press(minus, {9, 9});
  move_by({0, 60});
  EXPECT_FALSE(grid().sortable_state()->drag) << "the press never reached the drag";
  // Released on the control rather than through release(), which would let go over the grid and
  // leave the control without its click.
  QTest::mouseRelease(minus, Qt::LeftButton, {}, {9, 9});
  settle();
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(saves["overview.layout"], 1);
  EXPECT_EQ(grid().card("b"), nullptr);
}

TEST_F(OverviewPage, InCustomizingModeTheMinusAndTheBannerCoverNoText) {
  // The widgets have different parents, so their rectangles can be compared only after mapping
  // them all to the window.
  const auto in_window = [this](const QWidget* w) {
    return QRect(w->mapTo(window_, QPoint(0, 0)), w->size());
  };
  // As wide as the banner comes over the switcher.
  show(1000);
  auto* presets = window_->findChild<QWidget*>(QStringLiteral("overview-presets"));
  ASSERT_NE(presets, nullptr);
  const QRect presets_before = in_window(presets);
  s.layout.customize_overview.set(true);
  settle();
  for (const char* id : {"a", "b", "c", "d"}) {
    // Looked up after settle(), since the mode rebuilds the cards and their children.
    auto* minus = grid().card(id)->findChild<QWidget*>(QStringLiteral("overview-remove"));
    auto* title = grid().card(id)->findChild<QWidget*>(QStringLiteral("overview-card-title"));
    ASSERT_TRUE(minus && title) << id;
    EXPECT_FALSE(in_window(minus).intersects(in_window(title))) << id;
  }
  auto* banner = window_->findChild<QWidget*>(QStringLiteral("overview-banner"));
  ASSERT_TRUE(banner && banner->isVisible());
  EXPECT_FALSE(in_window(banner).intersects(in_window(presets)));
  EXPECT_GT(in_window(presets).top(), presets_before.top()) << "the title row makes room below the banner";

  s.layout.customize_overview.set(false);
  settle();
  EXPECT_EQ(in_window(presets), presets_before) << "and takes its place again after the mode";
}

TEST_F(OverviewPage, APageShorterThanTheWindowStaysAtTheTop) {
  show(900, 700);
  auto* presets = window_->findChild<QWidget*>(QStringLiteral("overview-presets"));
  ASSERT_NE(presets, nullptr);
  const QPoint title = presets->mapTo(window_, QPoint(0, 0));
  const QPoint cards = grid().mapTo(window_, QPoint(0, 0));
  // Done by hand because the fixture's resize() keeps the height at 700. The extra 900 px must all
  // go below the content: centring or stretching would move the title or the cards.
  window_->resize(900, 1600);
  window_->findChild<QWidget*>(QStringLiteral("overview-page"))->setGeometry(0, 0, 900, 1600);
  settle();
  EXPECT_EQ(presets->mapTo(window_, QPoint(0, 0)), title);
  EXPECT_EQ(grid().mapTo(window_, QPoint(0, 0)), cards);
}

TEST_F(OverviewPage, ARightPressOnTheEmptyGridOpensTheBackgroundMenuAtThePointer) {
  // The list is not empty, but its one widget is hidden; the empty face depends on what is
  // visible.
  s.layout.overview_layout.set({page_widget("h", "tags", WidgetSize::S, false)});
  show();
  auto* empty = window_->findChild<QWidget*>(QStringLiteral("overview-empty"));
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(empty->isVisible());
  QTest::mousePress(empty, Qt::LeftButton, {}, {30, 10});
  EXPECT_FALSE(background_menu) << "a left press does nothing";
  QTest::mousePress(empty, Qt::RightButton, {}, {30, 10});
  // The menu gets its position in window coordinates, not in those of the widget pressed.
  const QPoint expected = empty->mapTo(window_, QPoint(30, 10));
  ASSERT_TRUE(background_menu);
  EXPECT_EQ(*background_menu, (app::Point{double(expected.x()), double(expected.y())}));
}

// At 900 the grid is 852 wide and c opens the second row. At 1240, less the same 48 px, it is
// 1192, past the switch, and all four cards fit in the top row. The 1 px step between them must
// not reach the stored width at all.
TEST_F(OverviewPage, CrossingElevenEightyRepacksAndAPixelDoesNothing) {
  show(900);
  EXPECT_EQ(at("c").topLeft(), QPoint(0, 200)) << "two columns";
  const double before = grid().grid_width();
  resize(901);
  EXPECT_DOUBLE_EQ(grid().grid_width(), before) << "a pixel is below the filter";
  resize(1240);
  EXPECT_GE(grid().grid_width(), 1180);
  EXPECT_EQ(at("c").top(), 0) << "four columns";
  EXPECT_GT(at("c").left(), at("b").left());
}

TEST_F(OverviewPage, PressingTheSelectedPresetReappliesItOnTheNextTurn) {
  show();
  ASSERT_EQ(s.layout.overview_preset.get_untracked(), "Default");
  auto* presets = window_->findChild<QWidget*>(QStringLiteral("overview-presets"));
  ASSERT_NE(presets, nullptr);
  auto buttons = presets->findChildren<toolkit::TextLabel*>();
  ASSERT_EQ(buttons.size(), 3);
  ASSERT_EQ(buttons[0]->text(), QStringLiteral("Default"));
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  // The choice of preset is saved within the click; the layout it stands for is put in place only
  // by the scheduled turn below.
  EXPECT_EQ(saves["overview.preset"], 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"})) << "not inside the click";
  // Runs scheduled work until fire() reports none left. The limit of 50 keeps work that schedules
  // itself again from hanging the test.
  for (int i = 0; i < 50 && scheduler->fire(); ++i) {}
  settle();
  std::vector<std::string> preset_ids;
  for (const WidgetPref& w : window::default_overview_layout("Default")) preset_ids.push_back(w.id);
  EXPECT_EQ(order(), preset_ids);
  EXPECT_EQ(saves["overview.layout"], 1);
}

TEST_F(OverviewPage, AReorderRebuildsNoCardAndAResizeRebuildsOne) {
  show();
  // A QPointer turns null when its card is destroyed, so it tells a kept card from a deleted one;
  // a bare address could be reused by a new card.
  std::map<std::string, QPointer<toolkit::View>> cards;
  for (const char* id : {"a", "b", "c", "d"}) cards[id] = grid().card(id);
  app::overview_grid::ops::reorder_widgets(s, {"d", "c", "b", "a"});
  settle();
  for (const char* id : {"a", "b", "c", "d"}) EXPECT_EQ(grid().card(id), cards[id].data()) << id;
  EXPECT_EQ(at("d").topLeft(), QPoint(0, 0)) << "the kept cards moved";

  app::overview_grid::ops::set_widget_size(s, "d", WidgetSize::M);
  settle();
  EXPECT_NE(grid().card("d"), cards["d"].data()) << "a new size is a new card";
  EXPECT_TRUE(cards["d"].isNull()) << "and the old one is gone";
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(grid().card(id), cards[id].data()) << id;
  // An M card spans both columns: 420 + 12 + 420 = 852, with the height of one row.
  EXPECT_EQ(at("d"), QRect(0, 0, 852, 188));
}

// Both faces exist from the start and only their visibility changes. The account alone is enough
// to switch, as the snapshot count stays at 0 throughout.
TEST_F(OverviewPage, AFirstLaunchShowsTheWelcomeAndAnAccountTheDashboardBuiltOnce) {
  s.portfolio.snapshot_row_count.set(0);
  show();
  auto* dashboard = window_->findChild<QWidget*>(QStringLiteral("overview-dashboard"));
  auto* welcome = window_->findChild<QWidget*>(QStringLiteral("overview-welcome-face"));
  ASSERT_NE(dashboard, nullptr);
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->isVisible());
  EXPECT_FALSE(dashboard->isVisible());
  const QPointer<QWidget> built = dashboard;

  core::Account account;
  s.portfolio.accounts.set({account});
  settle();
  EXPECT_FALSE(welcome->isVisible());
  EXPECT_TRUE(dashboard->isVisible());
  EXPECT_EQ(window_->findChild<QWidget*>(QStringLiteral("overview-dashboard")), built.data())
      << "not rebuilt";
}

}  // namespace
}  // namespace vek::app::ui
