// The chart pane views over the real window: Vek started on the seeded M portfolio, the shown
// workspace set to two panes side by side with two held tickers. Both panes load their
// stored bars through the window's history queue and plot them; once both panes are
// selected (a click, then a Shift-click), the pointer over the first pane's plot puts the
// crosshair's box into the second.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointF>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

TEST(ChartPaneEndToEnd, TwoHeldTickersPlotAndTheCrosshairMirrorsOnceBothAreSelected) {
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return !s.chart.workspaces.get_untracked().empty(); }));
    const auto current = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(current);
    core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(*current);

    std::vector<std::string> tickers;
    for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
      if (!row.ticker.empty() && std::find(tickers.begin(), tickers.end(), row.ticker) == tickers.end())
        tickers.push_back(row.ticker);
    ASSERT_GE(tickers.size(), 2u);
    ws.layout = core::LayoutPreset::TwoHorizontal;
    ws.panes.resize(2);
    for (size_t i = 0; i < 2; ++i) {
      ws.panes[i].symbols = {{core::PaneSubject::Kind::Ticker, tickers[i]}};
      ws.panes[i].time_range = core::TimeRange{core::TimeRange::Kind::Year1};
      ws.panes[i].normalize = core::Normalize::Absolute;
      ws.panes[i].indicators.clear();
    }

    reactive::Scope scope = reactive::Scope::root().child();
    app::chart::ChartPageState page;
    ui::chart::PaneViewContext ctx;
    std::unique_ptr<QWidget> views;
    scope.run([&] {
      page = app::chart::make_page_state(s);
      page.workspace.set(ws);
      auto cache = std::make_shared<indicator_cache::IndicatorCache>();
      ctx.body_inputs = [&s, page, cache](size_t i) {
        return chart_pane::window_inputs(s, page.workspace, i, cache);
      };
      ctx.context_menu_position = s.overlays.context_menu_position;
      views.reset(ui::chart::pane_views(page, ctx));
    });
    views->setAttribute(Qt::WA_DontShowOnScreen);
    views->setFixedSize(1000, 480);
    views->show();
    EXPECT_EQ(*ctx.built, 2u);

    auto charts_of = [&](const QString& name) {
      std::vector<ui::charts::ChartWidget*> out;
      for (int i = 0; i < 2; ++i) {
        auto* frame = views->findChild<ui::toolkit::View*>(QStringLiteral("pane-frame-%1").arg(i));
        out.push_back(frame ? frame->findChild<ui::charts::ChartWidget*>(name) : nullptr);
      }
      return out;
    };
    const auto plots = charts_of(QStringLiteral("pane-chart"));
    const auto overlays = charts_of(QStringLiteral("pane-crosshair"));
    ASSERT_TRUE(plots[0] && plots[1] && overlays[0] && overlays[1]);
    // The seeded bars of both tickers come through the queue: the plots draw lines of many points.
    auto plotted = [&](ui::charts::ChartWidget* w) {
      for (const charts::PaintOp& op : w->current_scene())
        if (const auto* path = std::get_if<charts::StrokePath>(&op); path && path->points.size() > 100)
          return true;
      return false;
    };
    EXPECT_TRUE(app.wait_until([&] { return plotted(plots[0]) && plotted(plots[1]); }))
        << "the stored bars of " << tickers[0] << " and " << tickers[1] << " were never plotted";

    // Only the first pane is selected: the pointer over it leaves the second pane bare.
    plots[0]->pin_pointer(QPointF(400, 150));
    EXPECT_TRUE(overlays[1]->current_scene().empty());
    plots[0]->pin_pointer(std::nullopt);

    auto* second = views->findChild<ui::toolkit::View*>(QStringLiteral("pane-frame-1"));
    auto* first = views->findChild<ui::toolkit::View*>(QStringLiteral("pane-frame-0"));
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseClick(second, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    EXPECT_EQ(page.selection.get_untracked(), (state::PaneSelection{1, {0, 1}}));

    plots[0]->pin_pointer(QPointF(400, 150));
    const auto message = page.crosshair_channel.get_untracked();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->kind, 1);
    EXPECT_EQ(message->pane, 0u);
    EXPECT_FALSE(overlays[0]->current_scene().empty());
    EXPECT_FALSE(overlays[1]->current_scene().empty())
        << "the crosshair was not mirrored into the second pane";

    plots[0]->pin_pointer(std::nullopt);
    EXPECT_TRUE(overlays[1]->current_scene().empty());
    EXPECT_EQ(page.crosshair_channel.get_untracked()->kind, 0);

    views.reset();
    QApplication::processEvents();
    scope.dispose();
  });
  EXPECT_TRUE(ended.clean());
}

}  // namespace
}  // namespace vek::app::testing
