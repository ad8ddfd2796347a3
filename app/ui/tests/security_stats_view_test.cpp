// The header statistics bar offscreen: tiles kept by id across text changes and reorders,
// a hidden statistic losing exactly its tile in both bars, and the right press that opens
// a tile's item menu or, beside the tiles, the statistic chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/header_stats_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::security {
namespace {

using data::config::MetricPref;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

// Runs the header statistics bar offscreen with real signals and presses. The fixture's list
// signal decides which statistics show and in what order, and the texts signal gives their values;
// a right press is seen by what it writes into the entries and anchor signals, and minimising by
// the flag. The bars in a test read the same state, so one change to the list must reach them all.
// Tests lay a bar out with settle first, because tile order is read from positions.
class SecurityStatsBar : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      // Only two statistics get a text although four tiles show by default; one without a text
      // must still keep its tile.
      state.texts = reactive::create_signal(app::security::StatTexts{{"mkt_cap", "$2.35T"}, {"pe", "29.4"}});
      list = reactive::create_signal(window::default_security_header_stats());
      entries = reactive::create_signal(std::vector<state::ContextMenuItem>());
      anchor = reactive::create_signal(std::optional<state::WindowPoint>());
      flag = reactive::create_signal(false);
    });
    // Filled after the signals exist, because the context takes copies of the list, anchor and
    // entries handles.
    state.grid = app::customize::ModuleGridContext{
        std::make_shared<const std::vector<catalog::CatalogOption>>(catalog::key_stat_options().items),
        std::make_shared<const std::vector<MetricPref>>(window::default_security_header_stats()),
        list,
        nullptr,
        anchor,
        entries,
        false,
        {scheduler, token}};
  }
  // isHidden is true only for a widget hidden itself, not for one whose parent is not on screen.
  // The order is that of the widget tree, which need not be the order on screen.
  static std::vector<QWidget*> tiles(QWidget* root) {
    std::vector<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>(QStringLiteral("header-stat-tile")))
      if (!w->isHidden()) out.push_back(w);
    return out;
  }
  // Gives the ids in reading order, which a move changes even when the tree order stays. The sort
  // weighs y by 10000, far above the 1200 pixel width: a tile at (300, 0) scores 300 and comes
  // before one at (0, 40), which scores 400000.
  static std::vector<std::string> ids(QWidget* root) {
    std::vector<QWidget*> list = tiles(root);
    std::sort(list.begin(), list.end(),
              [](QWidget* a, QWidget* b) { return a->x() + a->y() * 10000 < b->x() + b->y() * 10000; });
    std::vector<std::string> out;
    for (QWidget* w : list) out.push_back(w->property("stat_id").toString().toStdString());
    return out;
  }
  static void settle(QWidget* w) {
    w->resize(1200, 200);
    w->show();
    // Two passes, since laying out in the first can post events that only the second delivers.
    QApplication::processEvents();
    QApplication::processEvents();
  }
  std::shared_ptr<int> token = std::make_shared<int>(0);
  HeaderStatsState state;
  reactive::Signal<std::vector<MetricPref>> list;
  reactive::Signal<std::vector<state::ContextMenuItem>> entries;
  reactive::Signal<std::optional<state::WindowPoint>> anchor;
  reactive::Signal<bool> flag;
};

TEST_F(SecurityStatsBar, TilesAreKeptByIdAndHidingRemovesExactlyOneInBothBars) {
  std::unique_ptr<View> page(scope.run([&] { return header_stats_bar(state, true, true, flag); }));
  std::unique_ptr<View> band(scope.run([&] { return header_stats_bar(state, false, false, std::nullopt); }));
  settle(page.get());
  settle(band.get());
  EXPECT_EQ(ids(page.get()), (std::vector<std::string>{"mkt_cap", "pe", "eps", "div_yield"}));
  // Kept as a pointer through a text change, a removal and a move, to show that the tile is reused
  // and not made again.
  QWidget* pe_tile = tiles(page.get())[1];
  // A text change reaches the tile in place; the dash reads as such.
  state.texts.set(app::security::StatTexts{{"mkt_cap", "$2.40T"}, {"pe", "30.1"}});
  QApplication::processEvents();
  EXPECT_EQ(tiles(page.get())[1], pe_tile);
  std::vector<std::string> values;
  for (TextLabel* l : pe_tile->findChildren<TextLabel*>()) values.push_back(l->text().toStdString());
  EXPECT_EQ(values, (std::vector<std::string>{"P/E", "30.1"}));

  list.update([](std::vector<MetricPref>& l) { app::customize::toggle_item(l, "eps"); });
  QApplication::processEvents();
  EXPECT_EQ(ids(page.get()), (std::vector<std::string>{"mkt_cap", "pe", "div_yield"}));
  EXPECT_EQ(ids(band.get()), (std::vector<std::string>{"mkt_cap", "pe", "div_yield"}));
  const auto kept = tiles(page.get());
  // Searched for instead of indexed: removing or moving a tile may shift its place in the tree,
  // and only its survival matters here.
  EXPECT_NE(std::find(kept.begin(), kept.end(), pe_tile), kept.end());
  // A move keeps the tile and changes its place.
  list.update([](std::vector<MetricPref>& l) { app::customize::move_item(l, "pe", -1); });
  QApplication::processEvents();
  // A step of -1 takes pe from index 1 to 0, ahead of mkt_cap.
  EXPECT_EQ(ids(page.get()), (std::vector<std::string>{"pe", "mkt_cap", "div_yield"}));
  const auto moved = tiles(page.get());
  EXPECT_NE(std::find(moved.begin(), moved.end(), pe_tile), moved.end());
}

TEST_F(SecurityStatsBar, RightPressOpensTheTileMenuOrTheChooserAndPrimaryNothing) {
  std::unique_ptr<View> page(scope.run([&] { return header_stats_bar(state, true, true, flag); }));
  settle(page.get());
  QWidget* tile = tiles(page.get())[0];
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(anchor.get_untracked());
  // A press without a release: the menu opens on the way down.
  QTest::mousePress(tile, Qt::RightButton, {}, QPoint(2, 2));
  ASSERT_TRUE(anchor.get_untracked());
  const auto item_menu = entries.get_untracked();
  ASSERT_FALSE(item_menu.empty());
  EXPECT_EQ(item_menu.front().label, "Hide Mkt Cap");
  // Cleared so that the anchor found after the next press can only have come from that press.
  anchor.set(std::nullopt);
  // Beside the tiles: the chooser, one entry per statistic.
  QWidget* strip = page->findChild<QWidget*>(QStringLiteral("header-stats-strip"));
  ASSERT_NE(strip, nullptr);
  // Sent to the bar itself near its right end, past the few tiles of a 1200 pixel wide bar.
  QTest::mousePress(page.get(), Qt::RightButton, {}, QPoint(page->width() - 60, 4));
  ASSERT_TRUE(anchor.get_untracked());
  // The chooser lists hidden statistics too, hence 17 entries against four tiles; the check mark
  // stands on one that is shown.
  EXPECT_EQ(entries.get_untracked().size(), 17u);
  EXPECT_EQ(entries.get_untracked().front().detail, "\u2713");
}

TEST_F(SecurityStatsBar, MinimiseAndRestore) {
  std::unique_ptr<View> page(scope.run([&] { return header_stats_bar(state, true, true, flag); }));
  settle(page.get());
  QWidget* button = page->findChild<QWidget*>(QStringLiteral("minimize-stats"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_TRUE(flag.get_untracked());
  QApplication::processEvents();
  // processEvents does not carry out deleteLater, so pending deletions are forced here; otherwise
  // tiles already given up could still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tiles(page.get()).empty());
  // Found only after the bar has minimised, and its click must set the same flag back to false.
  QWidget* pill = page->findChild<QWidget*>(QStringLiteral("stats-pill"));
  ASSERT_NE(pill, nullptr);
  QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
  EXPECT_FALSE(flag.get_untracked());
}

}  // namespace
}  // namespace vek::app::ui::security
