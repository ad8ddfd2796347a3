// The Overview's header band and widget gallery in an offscreen page on a manual clock with
// motion off: dragging a tile, a still click, the right presses of a tile and of the card,
// the customizing-only controls, the eye, the hint, the add-metric request, and the gallery
// opening, closing and adding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

using data::config::MetricPref;
using data::config::WidgetPref;
using data::config::WidgetSize;

// The strings are taken by value and moved in, so a caller may pass literals or temporaries.
// Fields not named here keep their defaults.
WidgetPref header_widget(std::string id, std::string kind, WidgetSize size = WidgetSize::S,
                         bool visible = true) {
  WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = size;
  w.visible = visible;
  return w;
}

// Each test gets a fresh state with four visible tiles, one hidden metric and two widgets. A test
// may still change the state before show(), which builds the page; `parts` and the lookup helpers
// are of use only after that call.
class OverviewHeader : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // With motion off a change lands in its final place at once, so positions can be compared
    // right after settle().
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    // Toasts left by an earlier test would otherwise be counted by the gallery test, which expects
    // exactly one.
    app::testing::drain_toasts();
    s = scope.run([] { return state::AppState::create_empty(); });
    // Masked texts read the window's hide-amounts flag, as in the window.
    app::ui_context::install({motion, s.prefs.hide_amounts, scheduler, clock});
    // Every save appends the whole list, so tests can check both how often the page saved and what
    // it saved. The lambda holds `this`, which is why the page has to be gone before the fixture
    // is.
    s.shared->callbacks.list_savers.save_overview_metric_prefs =
        std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
            [this](const std::vector<MetricPref>& list) { saves.push_back(list); });
    // The hidden "sharpe" stands last on purpose: it shows whether reordering or hiding a visible
    // tile disturbs an entry that has no tile.
    s.layout.overview_metric_prefs.set({{"cash", true, false},
                                        {"unrealized", true, false},
                                        {"cost_basis", true, false},
                                        {"holdings", true, false},
                                        {"sharpe", false, false}});
    // The kinds matter to the gallery test, where "tags" must read as already added and "risk"
    // must not. Two widgets here, plus the two that test adds, give its final count of four.
    s.layout.overview_layout.set({header_widget("a", "metric"), header_widget("b", "tags", WidgetSize::M)});
    s.portfolio.snapshot_row_count.set(5);
    s.portfolio.total_value_text.set("$12,345.67");
    s.portfolio.change_text.set("+$120.00 (+0.98%) today");
  }
  // The window goes first, while the state and context its views read still exist. Deleting a null
  // pointer does nothing, so a test that never called show() ends cleanly too.
  void TearDown() override {
    delete window_;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }

  // The page is built inside the scope and handed to the window, which then owns it. No layout
  // ties their sizes together, so a test that resizes the window must set the page's geometry as
  // well.
  void show(int width = 1300, int height = 800) {
    window_ = new QWidget;
    QWidget* page = scope.run([&] { return overview_grid::overview_page(s, {}, &parts); });
    page->setParent(window_);
    page->setGeometry(0, 0, width, height);
    window_->resize(width, height);
    window_->show();
    settle();
  }
  // Handling one event can post another or ask for a deferred delete, hence several rounds.
  // processEvents() doesn't by itself carry out deferred deletes made outside a running event
  // loop, so they are sent explicitly; without that, replaced widgets would still be found by
  // name.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Runs the work waiting on the manual scheduler until fire() reports none left. The limit of 50
  // keeps work that schedules itself again from hanging the test.
  void next_turn() {
    for (int i = 0; i < 50 && scheduler->fire(); ++i) {}
    settle();
  }
  // Searches all descendants of the window and gives null when none has that name and type. Hidden
  // widgets are found too, so being found doesn't mean being visible.
  template <class W = QWidget>
  W* find(const char* name) const {
    return window_->findChild<W*>(QString::fromUtf8(name));
  }
  // Asks the strip, so show() must have run. The result is null for a metric with no tile, and it
  // should be fetched anew after a change that may remove the tile.
  toolkit::View* tile(const std::string& id) const { return parts.metric_strip->card(id); }
  // The visible ids in list order, which the tests take as the tiles' order from left to right.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const MetricPref& p : s.layout.overview_metric_prefs.get_untracked())
      if (p.visible) out.push_back(p.id);
    return out;
  }
  // Dividers appear as empty strings, so they count towards the size and must be listed when
  // labels are compared. The list doesn't tell whether a menu is open; the tests read the menu
  // position for that.
  std::vector<std::string> menu_labels() const {
    std::vector<std::string> out;
    for (const auto& item : s.overlays.context_menu_items.get_untracked()) out.push_back(item.label);
    return out;
  }
  // Menu positions are kept in window coordinates while presses are given in a widget's own, so
  // expected points pass through here.
  QPoint in_window(QWidget* w, QPoint local) const { return w->mapTo(window_, local); }

  state::AppState s;
  overview_grid::LayoutParts parts;
  // One entry per save, in the order the page made them.
  std::vector<std::vector<MetricPref>> saves;
  // Owned by the fixture and deleted in TearDown. Null until show() is called.
  QWidget* window_ = nullptr;
};

// Laid out as one row at a wide window, the tiles must not hold the page at that width once
// the window narrows: they wrap and the header keeps inside the window.
TEST_F(OverviewHeader, NarrowingTheWindowWrapsTheTilesInsideIt) {
  show(1300);
  // The page is the window's one direct child, and the search lists it before its own descendants.
  QWidget* page = window_->findChildren<QWidget*>().front();
  page->setGeometry(0, 0, 640, 800);
  window_->resize(640, 800);
  // Settling lets the resize be handled first; the scheduled work, which may lay the tiles out
  // again, then runs and is settled in turn.
  settle();
  next_turn();
  auto* card = find("overview-header-card");
  ASSERT_NE(card, nullptr);
  // Mapping the point (width, 0) gives the card's right edge in window coordinates, so this fails
  // if the card reaches even one pixel past 640.
  EXPECT_LE(card->mapTo(window_, QPoint(card->width(), 0)).x(), 640);
  // A minimum width near that of all tiles together would hold the page wide. It may be about one
  // tile's width, with 20 pixels to spare.
  EXPECT_LE(parts.metric_strip->minimumSizeHint().width(), tile("unrealized")->width() + 20);
  // A larger y for the last tile than for the first can only come from wrapping, since both start
  // on one row at the wide width.
  EXPECT_GT(tile("holdings")->y(), tile("cash")->y()) << "the tiles take a second row";
  EXPECT_LE(tile("holdings")->mapTo(window_, QPoint(tile("holdings")->width(), 0)).x(), 640);
}

// Narrowing step by step, the four tiles never leave one alone on a row: beside the total
// while two fit abreast there (two and two when they need two rows), else below it.
TEST_F(OverviewHeader, AtEveryWidthTheTilesLieAtLeastTwoToARow) {
  show(1300);
  QWidget* page = window_->findChildren<QWidget*>().front();
  // Both pointers are used through the whole sweep, so the card and the total must outlive each
  // new layout. Tiles are fetched again at every width.
  auto* card = find("overview-header-card");
  auto* total = find("overview-total");
  ASSERT_TRUE(card && total);
  bool seen_beside_in_two_rows = false, seen_below = false;
  std::string sweep;  // width: placement and rows, for a failure's message
  // From 1300 down to 440 in steps of 20 makes 44 widths, each laid out fully before it is
  // measured.
  for (int width = 1300; width >= 440; width -= 20) {
    page->setGeometry(0, 0, width, 800);
    window_->resize(width, 800);
    settle();
    next_turn();
    // Tiles with the same y share a row. Tops of 0, 0, 70 and 70 would give two rows of two, while
    // 0, 0, 0 and 70 would leave one tile alone and fail.
    std::map<int, int> rows;  // a row's top: its tiles
    for (const char* id : {"cash", "unrealized", "cost_basis", "holdings"}) ++rows[tile(id)->y()];
    for (const auto& [y, n] : rows) EXPECT_GE(n, 2) << "at " << width << " px a tile is alone on its row";
    EXPECT_LE(card->mapTo(window_, QPoint(card->width(), 0)).x(), width) << width;
    const int strip_left = parts.metric_strip->mapTo(card, QPoint(0, 0)).x();
    // The placement is read from the geometry: a strip that starts left of the total's right edge
    // can't be beside it. With the total ending at 300, a strip starting at 320 is beside it and
    // one starting at 20 is below.
    const bool below = strip_left < total->mapTo(card, QPoint(total->width(), 0)).x();
    sweep += std::to_string(width) + (below ? " below " : " beside ") + std::to_string(rows.size()) + "; ";
    seen_beside_in_two_rows |= !below && rows.size() == 2;
    seen_below |= below;
  }
  // Without this the loop could pass while never reaching one of the placements, for example if
  // the strip were below at every width.
  EXPECT_TRUE(seen_beside_in_two_rows && seen_below) << "the sweep passes both placements: " << sweep;
}

TEST_F(OverviewHeader, ATileDraggedToTheThirdSlotSavesOnceAndAStillClickDoesNothing) {
  show();
  ASSERT_NE(parts.metric_strip, nullptr);
  ASSERT_TRUE(tile("cash") && tile("cost_basis"));
  EXPECT_TRUE(tile("cash")->isVisible());

  toolkit::View* first = tile("cash");
  // Press and release at the same point with no move between them, so no drag distance builds up.
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
  settle();
  EXPECT_TRUE(saves.empty()) << "a still click never reorders";
  EXPECT_EQ(shown(), (std::vector<std::string>{"cash", "unrealized", "cost_basis", "holdings"}));
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked()) << "nor opens a menu";

  // From here the moves and the release go to the strip while the press goes to the tile. All
  // points of the path are therefore mapped into the strip's coordinates.
  sortable::CardStrip* strip = parts.metric_strip;
  const QPoint from = first->mapTo(strip, first->rect().center());
  // The distance between the two slots' corners is added to the tile's centre, and 10 pixels more
  // carry the pointer a little past the third slot's matching point.
  const QPoint to =
      from + (tile("cost_basis")->geometry().topLeft() - first->geometry().topLeft()) + QPoint(10, 0);
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  // Ten moves, the first a tenth of the way and the last exactly at `to`, so the strip sees a drag
  // in progress and not a single jump.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(strip, from + (to - from) * i / 10);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
  settle();
  // All ten moves lead to one save, made by the time the drop has settled. The size must be
  // checked before saves[0] is read below.
  ASSERT_EQ(saves.size(), 1u);
  // "cash" goes from the first slot to the third, and the two tiles it passed each move one slot
  // forward.
  EXPECT_EQ(shown(), (std::vector<std::string>{"unrealized", "cost_basis", "cash", "holdings"}));
  EXPECT_EQ(saves[0].back().id, "sharpe") << "the hidden metric keeps its place";
}

TEST_F(OverviewHeader, RightPressesOpenTheTilesMenuOnATileAndTheBackgroundMenuOnTheCard) {
  show();
  toolkit::View* holdings = tile("holdings");
  ASSERT_NE(holdings, nullptr);
  QTest::mousePress(holdings, Qt::RightButton, {}, QPoint(5, 5));
  settle();
  // The two empty labels are the dividers between the menu's groups.
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"Add widget\u2026", "", "Hide metric",
                                                     "Choose metrics\u2026", "", "Customize layout"}));
  // The menu opens at the pressed point itself: (5, 5) within the tile, turned into window
  // coordinates.
  EXPECT_EQ(
      s.overlays.context_menu_position.get_untracked(),
      (state::WindowPoint{double(in_window(holdings, {5, 5}).x()), double(in_window(holdings, {5, 5}).y())}));
  // Let go, as a hand does: a button held past the test would meet the next one's clicks.
  QTest::mouseRelease(holdings, Qt::RightButton, {}, QPoint(5, 5));

  // Cleared so that the position checked after the next press can't be the one left by the tile's
  // menu.
  s.overlays.context_menu_position.set(std::nullopt);
  QWidget* card = find("overview-header-card");
  ASSERT_NE(card, nullptr);
  // The point (4, 4) lies near the card's corner, clear of the tiles, so the press reaches the
  // card and not a tile.
  QTest::mousePress(card, Qt::RightButton, {}, QPoint(4, 4));
  settle();
  // The last label is enough to tell the menus apart, as the tile's menu ends with "Customize
  // layout".
  EXPECT_EQ(menu_labels().back(), "Reset to Default preset") << "the card's padding: the background menu";
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(),
            (state::WindowPoint{double(in_window(card, {4, 4}).x()), double(in_window(card, {4, 4}).y())}));
  QTest::mouseRelease(card, Qt::RightButton, {}, QPoint(4, 4));
}

TEST_F(OverviewHeader, CustomizingShowsThePlusAndTheBadgesWhichHide) {
  show();
  QWidget* add = find("overview-add-metric");
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->isVisible()) << "outside customizing the + takes no room";
  // The badge is built along with its tile and only hidden, so it can be found before customizing
  // starts.
  auto* badge = tile("unrealized")->findChild<toolkit::View*>(QStringLiteral("overview-metric-hide"));
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->isVisible());

  // Set directly in the state, without going through a menu; the page has to follow the value.
  s.layout.customize_overview.set(true);
  settle();
  EXPECT_TRUE(add->isVisible());
  EXPECT_TRUE(badge->isVisible());
  QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"cash", "cost_basis", "holdings"}));
  ASSERT_EQ(saves.size(), 1u);
  // Index 1 is where "unrealized" stood before. Hiding turns its visible flag off and leaves the
  // entry in the list, so the order survives for a later show.
  EXPECT_EQ(saves[0][1], (MetricPref{"unrealized", false, false})) << "hidden where it stood";
  // The strip drops the hidden tile, and the badge inside it goes too, so `badge` must not be used
  // after this point.
  EXPECT_EQ(tile("unrealized"), nullptr);

  QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  // Counts every entry of the menu, dividers included, so adding a metric or a group changes this
  // number.
  EXPECT_EQ(menu_labels().size(), 26u);
  // The button's lower left corner in window coordinates. The press at (3, 3) has no part in it:
  // this menu hangs from the button and not from the pointer.
  const QPoint corner = in_window(add, {0, add->height()});
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(),
            (state::WindowPoint{double(corner.x()), double(corner.y() + 6)}))
      << "6 below the +";
}

TEST_F(OverviewHeader, WithoutASaverTilesHaveNoBadge) {
  // Removed before show(), so the page is built without a way to save. Customizing is then
  // switched on, to prove that the badge is missing and not merely hidden.
  s.shared->callbacks.list_savers.save_overview_metric_prefs = nullptr;
  show();
  s.layout.customize_overview.set(true);
  settle();
  EXPECT_EQ(tile("cash")->findChild<QWidget*>(QStringLiteral("overview-metric-hide")), nullptr);
}

// The eye flips the same flag that SetUp handed to the UI context, which is how the masked texts
// learn of the change.
TEST_F(OverviewHeader, TheEyeMasksTheTotalsAndTheHintDismisses) {
  show();
  auto* value = find<toolkit::TextLabel>("overview-total-value");
  auto* change = find<toolkit::TextLabel>("overview-total-change");
  ASSERT_TRUE(value && change);
  EXPECT_EQ(value->text(), QStringLiteral("$12,345.67"));
  // The open and the crossed eye are separate named children, so finding one or the other tells
  // which icon is shown.
  ASSERT_NE(find("overview-eye-on"), nullptr);
  QWidget* eye = find("overview-eye");
  QTest::mouseClick(eye, Qt::LeftButton, {}, QPoint(7, 7));
  settle();
  EXPECT_TRUE(s.prefs.hide_amounts.get_untracked());
  // Five dots whatever the amount, so the length gives nothing away about the number of digits.
  EXPECT_EQ(value->text(), QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022"));
  // Only the absence of the amount's digits is checked, leaving the rest of the masked text free
  // to change.
  EXPECT_EQ(change->text().indexOf(QStringLiteral("120")), -1) << change->text().toStdString();
  EXPECT_NE(find("overview-eye-off"), nullptr);
  // Comparing pointers shows that the label was updated in place. The checks through `value`
  // before and after rely on that.
  EXPECT_EQ(find("overview-total-value"), value) << "the icon swaps, the rest stays";
  QTest::mouseClick(eye, Qt::LeftButton, {}, QPoint(7, 7));
  settle();
  EXPECT_EQ(value->text(), QStringLiteral("$12,345.67"));

  QWidget* dismiss = find("overview-hint-dismiss");
  ASSERT_NE(dismiss, nullptr);
  QTest::mouseClick(dismiss, Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  // Dismissing both records that the hint was seen and takes it out of the page.
  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked());
  EXPECT_EQ(find("overview-hint"), nullptr);
}

TEST_F(OverviewHeader, TheAddMetricRequestOpensTheMenuBelowTheCard) {
  show();
  // The flag works as a request: the page answers it by opening the menu and sets it back to
  // false. The answer comes from scheduled work, so next_turn() is needed here and settle() alone
  // would not run it.
  s.layout.metric_chooser_open.set(true);
  next_turn();
  EXPECT_FALSE(s.layout.metric_chooser_open.get_untracked());
  QWidget* card = find("overview-header-card");
  const QPoint corner = in_window(card, {0, card->height()});
  // Measured from the card's lower left corner: a corner at (24, 180) would put the menu at (284,
  // 184).
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(),
            (state::WindowPoint{double(corner.x() + 260), double(corner.y() + 4)}));
  EXPECT_EQ(menu_labels().size(), 26u);
}

TEST_F(OverviewHeader, TheGalleryOpensAddsClosesAndFollowsTheLayout) {
  show();
  EXPECT_EQ(find("widget-gallery"), nullptr) << "closed, it builds nothing";
  // The layer that carries the gallery exists from the start but stays hidden while the gallery is
  // closed.
  EXPECT_FALSE(parts.gallery_layer->isVisible());

  s.layout.widget_gallery_open.set(true);
  settle();
  ASSERT_NE(find("widget-gallery"), nullptr);
  // Looks the badge up by kind on every call, because the cards are rebuilt when the layout
  // changes and an old pointer could dangle. A missing card gives null and not a crash.
  auto badge_of = [&](const char* kind) {
    QWidget* card = find((std::string("gallery-card-") + kind).c_str());
    return card ? card->findChild<toolkit::TextLabel*>(QStringLiteral("gallery-badge")) : nullptr;
  };
  ASSERT_NE(badge_of("tags"), nullptr);
  // "tags" is in the layout set up for every test and "risk" isn't, so the two badges show both
  // states.
  EXPECT_EQ(badge_of("tags")->text(), QStringLiteral("Added"));
  EXPECT_EQ(badge_of("risk")->text(), QStringLiteral("Add"));

  QWidget* panel = find("gallery-panel");
  // Five pixels above the panel's lower edge, to press the panel and none of the cards.
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(100, panel->height() - 5));
  settle();
  EXPECT_TRUE(s.layout.widget_gallery_open.get_untracked()) << "a press on the panel stays there";

  // Adds through the state while the gallery is open, as another view would. The layout now holds
  // three widgets.
  app::overview_grid::ops::add_widget(s, "activity");
  settle();
  ASSERT_NE(badge_of("activity"), nullptr);
  EXPECT_EQ(badge_of("activity")->text(), QStringLiteral("Added")) << "rebuilt when another view adds";

  // The press lands on the badge, which is part of the card, and must still add the widget and
  // close the gallery.
  QTest::mouseClick(badge_of("risk"), Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  EXPECT_FALSE(s.layout.widget_gallery_open.get_untracked());
  EXPECT_EQ(s.layout.overview_layout.get_untracked().back().kind, "risk");
  // Nothing was drained since SetUp, so a single toast also means that the direct add of
  // "activity" raised none.
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Added Risk & ratios");

  s.layout.widget_gallery_open.set(true);
  settle();
  QWidget* backdrop = find("gallery-backdrop");
  ASSERT_NE(backdrop, nullptr);
  // A point near the backdrop's corner, clear of the panel, so the press isn't taken for one on
  // the gallery itself.
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(20, 20));
  settle();
  EXPECT_FALSE(s.layout.widget_gallery_open.get_untracked()) << "the backdrop closes it";
  // The two widgets from SetUp, then "activity" and "risk". Closing by the backdrop leaves the
  // layout as it was.
  EXPECT_EQ(s.layout.overview_layout.get_untracked().size(), 4u) << "adding nothing";
}

}  // namespace
}  // namespace vek::app::ui
