// The Overview's menus as a new user meets them in the real window on the seeded S
// database: a widget added from the background menu, a header metric shown from the "+"
// after "Customize layout" on a card, and both still there after a restart.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

using data::config::MetricPref;
using data::config::WidgetPref;

// Hidden entries are skipped and list order is kept, so back() is the last tile on show and not
// the last stored preference. The reads are untracked because the test only polls the value.
std::vector<std::string> shown_metrics(const state::AppState& s) {
  std::vector<std::string> out;
  for (const MetricPref& p : s.layout.overview_metric_prefs.get_untracked())
    if (p.visible) out.push_back(p.id);
  return out;
}

// Gives the whole label of the first item beginning with `start`, since the menu may add a note
// after the metric's name. With no such item it gives nullopt, so a wait can ask again until the
// menu is filled.
std::optional<std::string> menu_label_starting(const state::AppState& s, const std::string& start) {
  for (const auto& item : s.overlays.context_menu_items.get_untracked())
    if (item.label.starts_with(start)) return item.label;
  return std::nullopt;
}

// Both runs share one Harness, so the second start reads what the first one stored. The steps of
// the first run build on each other: the risk card added first decides the wording of the metric's
// label later.
TEST(OverviewHeaderEndToEnd, AWidgetAndAMetricAddedFromTheMenusSurviveARestart) {
  Harness harness(Seed::S);
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    const state::AppState& s = app.state();
    auto* grid = app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
    ASSERT_NE(grid, nullptr);
    // The grid can exist before its cards, so the wait is for a card and not just for the grid.
    ASSERT_TRUE(app.wait_until([&] { return grid->card("w1") != nullptr; }));
    // Counted before the menu is used, so the later check for one more widget doesn't depend on
    // how many the seeded layout holds.
    const size_t widgets = s.layout.overview_layout.get_untracked().size();

    // The page's background, beside the title.
    QWidget* date = app.window().findChild<QWidget*>(QStringLiteral("overview-date"));
    ASSERT_NE(date, nullptr);
    QTest::mousePress(date, Qt::RightButton, {}, QPoint(4, 4));
    // The entry that marks the background menu is awaited first. A card's menu also offers to add
    // a widget, so that text alone wouldn't tell which menu opened.
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Reset to Default preset")); }));
    ASSERT_TRUE(app.click_text(QString::fromUtf8("Add widget\u2026")));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Risk & ratios")); }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Risk & ratios")));
    // The click is followed by a wait on the layout itself, because back() would still name an
    // older card until the new one is in the list.
    ASSERT_TRUE(
        app.wait_until([&] { return s.layout.overview_layout.get_untracked().size() == widgets + 1; }));
    EXPECT_EQ(s.layout.overview_layout.get_untracked().back().kind, "risk") << "the new card comes last";
    EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Added Risk & ratios")); }))
        << "with its toast";

    // "Customize layout" from a card's menu, then the "+" and Sharpe Ratio.
    QWidget* card = grid->card("w1");
    ASSERT_NE(card, nullptr);
    QTest::mousePress(card, Qt::RightButton, {}, QPoint(30, 30));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Remove widget")); }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Customize layout")));
    // The button is looked up only once customizing is on, and the visibility wait below then
    // covers a button that exists in the tree but isn't shown yet.
    ASSERT_TRUE(app.wait_until([&] { return s.layout.customize_overview.get_untracked(); }));
    QWidget* plus = app.window().findChild<QWidget*>(QStringLiteral("overview-add-metric"));
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return plus->isVisible(); }));
    QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
    // The menu's state is awaited before its position and label are read, as both dereferences
    // below need a filled menu.
    ASSERT_TRUE(app.wait_until([&] { return menu_label_starting(s, "Sharpe Ratio").has_value(); }));
    // Kept from before the choice, to be compared with the position once the menu has opened
    // again.
    const auto at = s.overlays.context_menu_position.get_untracked();
    ASSERT_TRUE(at.has_value());
    const std::string sharpe = *menu_label_starting(s, "Sharpe Ratio");
    EXPECT_EQ(sharpe, "Sharpe Ratio  \u00b7 on the Risk & ratios card") << "the risk card shows it now";
    // The state can hold the label before the window paints it, and the click needs a painted text
    // to aim at.
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QString::fromStdString(sharpe)); }));
    ASSERT_TRUE(app.click_text(QString::fromStdString(sharpe)));
    // The empty check comes first since back() on an empty list is undefined. "sharpe" must be the
    // last visible metric, whatever hidden ones the list holds.
    ASSERT_TRUE(app.wait_until([&] {
      const auto ids = shown_metrics(s);
      return !ids.empty() && ids.back() == "sharpe";
    })) << "the tile comes last";
    EXPECT_TRUE(app.wait_until([&] { return s.overlays.context_menu_position.get_untracked() == at; }))
        << "the menu opens again at its point";
  });
  // An ASSERT inside the lambda leaves only the lambda, so the run's own outcome is checked here
  // too. An unclean first run ends the test before the restart could report misleading
  // differences.
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  // Nothing is added in this run: the layout and metrics are compared as soon as start-up is done,
  // so what they hold can only come from storage.
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.layout.overview_layout.get_untracked().back().kind, "risk");
    const auto ids = shown_metrics(s);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), "sharpe");
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace
}  // namespace vek::app::testing
