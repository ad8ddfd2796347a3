// The Overview as a new user meets it in the real window on the seeded portfolio: the
// Default layout's cards, customizing switched on as the keymap's action does, the tags
// card dragged in front of the performance card, "Done", the new order in the settings
// table and on the page after a restart.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "data/config/pref_lists.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

using data::config::WidgetPref;

// Only the ids are compared here, so size, kind and visibility drop out and a failed check prints
// just the order.
std::vector<std::string> ids_of(const std::vector<WidgetPref>& list) {
  std::vector<std::string> out;
  for (const WidgetPref& w : list) out.push_back(w.id);
  return out;
}

// Empty when there is no stored value or when parse_list rejects the text. An empty result never
// equals a vector, so a caller can poll this until the write arrives.
std::optional<std::vector<std::string>> saved_order(data::SqliteRepository& repo) {
  auto row = data::repo::get_setting(repo, "overview.layout");
  if (!row || !*row) return std::nullopt;
  auto list = WidgetPref::parse_list(**row);
  if (!list) return std::nullopt;
  return ids_of(*list);
}

// Looked up by object name and null when the page has no such grid, so callers assert before using
// it. The pointer belongs to one run's window and must be fetched again in the next run.
ui::overview_grid::WidgetGrid* overview_grid_of(Running& app) {
  return app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
}

TEST(OverviewPageEndToEnd, TheTagsCardDraggedInFrontOfPerformanceStaysThereAfterARestart) {
  Harness harness(Seed::S);
  const std::vector<std::string> dragged = {"w5", "w1", "w2", "w3", "w4", "w6", "w7"};
  // An ASSERT inside the lambda leaves only the lambda; the test body still goes on to look at how
  // the run ended.
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    const state::AppState& s = app.state();
    EXPECT_EQ(ids_of(s.layout.overview_layout.get_untracked()),
              (std::vector<std::string>{"w1", "w2", "w3", "w4", "w5", "w6", "w7"}));
    ui::overview_grid::WidgetGrid* grid = overview_grid_of(app);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return grid->isVisible() && grid->card("w5") && grid->card("w1"); }));
    // The cards below the first screen show theirs a moment after the first paint.
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Tags") != nullptr; }))
        << "the cards show their titles";

    s.layout.customize_overview.set(true);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Done") != nullptr; }));
    for (const char* id : {"w1", "w5", "w7"})
      EXPECT_TRUE(grid->card(id) && grid->card(id)->isVisible())
          << id << ": the cards rebuilt for the mode show";
    // Fetched only now, because switching the mode on replaces the cards and an earlier pointer
    // would refer to an old one.
    ui::toolkit::View* tags = grid->card("w5");
    // Both points are in the grid's coordinates. The pointer moves by the distance between the two
    // cards' top-left corners, not to the centre of w1, so the held card lands on w1's slot even
    // if the two differ in size.
    const QPoint from = tags->geometry().center();
    const QPoint to = from + (grid->card("w1")->geometry().topLeft() - tags->geometry().topLeft());
    // The press goes to the card in the card's own coordinates; the moves and the release go to
    // the grid in the grid's. The card's centre is the same point in both.
    QTest::mousePress(tags, Qt::LeftButton, {}, tags->rect().center());
    // Step 12 lands exactly on the target. Multiplying before dividing keeps the rounding of one
    // step from adding up over the rest.
    for (int i = 1; i <= 12; ++i) QTest::mouseMove(grid, from + (to - from) * i / 12);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    EXPECT_EQ(ids_of(s.layout.overview_layout.get_untracked()), dragged);
    ASSERT_TRUE(app.click_text("Done"));
    EXPECT_FALSE(s.layout.customize_overview.get_untracked());
    // The layout signal already holds the new order at the release, but the row is polled for,
    // since it may be written later.
    EXPECT_TRUE(app.wait_until([&] { return saved_order(app.repository()) == dragged; }))
        << "the settings table holds the new order";
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  // The second run uses the same harness, so the order it starts with can only be the one the
  // first run stored.
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    EXPECT_EQ(ids_of(app.state().layout.overview_layout.get_untracked()), dragged);
    ui::overview_grid::WidgetGrid* grid = overview_grid_of(app);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return grid->isVisible() && grid->card("w5"); }));
    EXPECT_EQ(grid->card("w5")->geometry().topLeft(), QPoint(0, 0)) << "the tags card leads the grid";
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace
}  // namespace vek::app::testing
