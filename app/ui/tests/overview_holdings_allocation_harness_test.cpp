// The overview's holdings and allocation cards in the real window on the seeded S
// portfolio, as a new user meets them: the holdings card grouped by account from its menu, the
// allocation card switched to sectors through its option writer, its centre showing the
// window's total, and a legend row leading to the Allocation page.
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// The ids "w1" and "w2" are what the test later uses to reach the cards and to write an option, so
// they must stay in step with it. No options are given, so both cards start in their default
// arrangement.
constexpr const char* kHoldingsAllocationLayout =
    R"([{"id":"w1","kind":"holdings","size":"L"},{"id":"w2","kind":"allocation","size":"M"}])";

// Starts from the window on every call, so it still finds a part after a card has rebuilt its
// contents. A missing grid, card or part gives null, which lets callers use it inside wait_until.
QWidget* holdings_allocation_part(Running& app, const char* id, const char* name) {
  auto* grid = app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
  QWidget* card = grid ? grid->card(id) : nullptr;
  return card ? card->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// Press and release are sent to the widget at its own middle, whatever its size at that moment.
void click_middle(QWidget* w) {
  const QPoint mid(w->width() / 2, w->height() / 2);
  QTest::mousePress(w, Qt::LeftButton, {}, mid);
  QTest::mouseRelease(w, Qt::LeftButton, {}, mid);
}

TEST(OverviewHoldingsAllocationEndToEnd, GroupedHoldingsSectorSlicesAndALegendRowToAllocation) {
  Harness harness(Seed::S);
  // The layout is written before the application starts, so start-up loads it like a layout saved
  // earlier. A failed write ends the test here.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(data::repo::set_setting(repo, "overview.layout", kHoldingsAllocationLayout).ok());
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until(
        [&] { return holdings_allocation_part(app, "w1", "overview-holdings-list") != nullptr; }));

    QWidget* pill = holdings_allocation_part(app, "w1", "overview-holdings-grouping");
    ASSERT_NE(pill, nullptr);
    click_middle(pill);
    QWidget* by_account = nullptr;
    // The pill itself reads "By account" while the ranked list is shown, so labels inside it are
    // passed over. The label's parent is the menu row, which is what takes the click.
    ASSERT_TRUE(app.wait_until([&] {
      for (auto* l : app.window().findChildren<ui::toolkit::TextLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("By account") && !pill->isAncestorOf(l))
          by_account = l->parentWidget();
      return by_account != nullptr;
    })) << "the pill opens its menu";
    click_middle(by_account);
    ASSERT_TRUE(app.wait_until(
        [&] { return holdings_allocation_part(app, "w1", "overview-holdings-group-header") != nullptr; }));
    // The pill names the arrangement it would switch to, so once the holdings are grouped it
    // offers "Ranked".
    EXPECT_NE(app.find_text(QStringLiteral("Ranked")), nullptr);

    // The first call gives a writer bound to the card and its "dim" option; the second call passes
    // it the new value.
    app::overview_grid::ops::set_widget_option_text(s, "w2", "dim")("sector");
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* subtitle = holdings_allocation_part(app, "w2", "overview-card-subtitle");
      // qobject_cast gives null both for a missing part and for one of another type, so the wait
      // simply goes on until the right label has the right text.
      auto* text = qobject_cast<ui::toolkit::TextLabel*>(subtitle);
      return text && text->text() == QStringLiteral("by sector");
    }));
    auto* donut = qobject_cast<ui::charts::DonutChartView*>(
        holdings_allocation_part(app, "w2", "overview-allocation-donut"));
    ASSERT_NE(donut, nullptr);
    // Checked to be non-empty first, or the comparison with the centre's title could pass on two
    // empty strings.
    const std::string total = s.portfolio.total_value_text.get_untracked();
    EXPECT_FALSE(total.empty());
    EXPECT_EQ(donut->state().center_title, total) << "the centre shows the window's total";
    EXPECT_EQ(donut->state().center_subtitle, "TOTAL");
    EXPECT_FALSE(donut->state().slices.empty());

    // Fetched only after the switch to sectors, since the legend may have been rebuilt with the
    // new slices.
    QWidget* row = holdings_allocation_part(app, "w2", "overview-allocation-legend-row");
    ASSERT_NE(row, nullptr);
    click_middle(row);
    EXPECT_TRUE(
        app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Allocation; }));
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
