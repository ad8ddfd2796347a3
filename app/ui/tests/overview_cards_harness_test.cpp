// The overview's performance card in the real window on the seeded S portfolio: its chart
// and tiles show, a range click is stored on the next turn and opens again after a
// restart, and leaving the Overview and coming back runs each derivation once.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <optional>
#include <string>

#include "app/logic/pages/overview_grid/derivation.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

constexpr const char* kCardsLayout =
    R"([{"id":"w1","kind":"performance","size":"L"},{"id":"w2","kind":"risk","size":"S"},)"
    R"({"id":"w3","kind":"metric","size":"S","options":{"metric":"total_return"}}])";

ui::overview_grid::WidgetGrid* cards_grid_of(Running& app) {
  return app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
}

QWidget* harness_card_part(Running& app, const char* id, const char* name) {
  ui::overview_grid::WidgetGrid* grid = cards_grid_of(app);
  QWidget* card = grid ? grid->card(id) : nullptr;
  return card ? card->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// The range chip labelled `label` of the performance card, when built.
ui::toolkit::TextLabel* harness_range_chip(Running& app, const char* label) {
  QWidget* ranges = harness_card_part(app, "w1", "overview-performance-ranges");
  if (!ranges) return nullptr;
  for (auto* chip : ranges->findChildren<ui::toolkit::TextLabel*>())
    if (chip->text() == QString::fromLatin1(label)) return chip;
  return nullptr;
}

std::optional<std::string> stored_layout_row(data::SqliteRepository& repo, const std::string& key) {
  auto read = data::repo::get_setting(repo, key);
  return read ? *read : std::nullopt;
}

// The derivation counter once it has stopped moving: the loads the start-up set off have
// reached the window.
uint64_t settled_runs(Running& app) {
  uint64_t last = app::overview_grid::derivation_timer().count();
  for (int i = 0; i < 40; ++i) {
    app.wait_until([] { return false; }, std::chrono::milliseconds(150));
    const uint64_t now = app::overview_grid::derivation_timer().count();
    if (now == last) return now;
    last = now;
  }
  return last;
}

TEST(OverviewCardsEndToEnd, ThePerformanceCardChartsStoresItsRangeAndDerivesOncePerVisit) {
  Harness harness(Seed::S);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(data::repo::set_setting(repo, "overview.layout", kCardsLayout).ok());
  }));
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    ASSERT_TRUE(app.wait_until([&] { return harness_range_chip(app, "1Y") != nullptr; }));
    EXPECT_NE(harness_card_part(app, "w1", "overview-performance-chart"), nullptr);
    QWidget* tiles = harness_card_part(app, "w1", "overview-performance-tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->isVisible()) << "an L card shows its tiles";
    EXPECT_EQ(tiles->findChildren<ui::toolkit::TextLabel*>().size(), 8) << "four captions over four values";
    EXPECT_TRUE(app.wait_until(
        [&] { return app.state().portfolio.portfolio_snapshot.get_untracked().series.count("total") > 0; }));

    settled_runs(app);
    // Away and back: the page's, the risk card's and the chart's derivations once each.
    app.open(state::View::Holdings);
    app.wait_until([&] { return app.state().nav.current_view.get_untracked() == state::View::Holdings; });
    const uint64_t before = settled_runs(app);
    app.open(state::View::Overview);
    app.wait_until([&] { return app.state().nav.current_view.get_untracked() == state::View::Overview; });
    EXPECT_EQ(settled_runs(app), before + 3);

    ui::toolkit::TextLabel* one_year = harness_range_chip(app, "1Y");
    ASSERT_NE(one_year, nullptr);
    QTest::mouseClick(one_year, Qt::LeftButton, {}, one_year->rect().center());
    EXPECT_TRUE(app.wait_until([&] {
      const auto row = stored_layout_row(app.repository(), "overview.layout");
      return row && row->find(R"("range":"1Y")") != std::string::npos;
    })) << "stored on the next turn";
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const auto layout = app.state().layout.overview_layout.get_untracked();
    ASSERT_FALSE(layout.empty());
    const auto it = layout[0].options.find("range");
    ASSERT_NE(it, layout[0].options.end());
    EXPECT_EQ(it->second.text, "1Y") << "a restart opens on 1Y";
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace
}  // namespace vek::app::testing
