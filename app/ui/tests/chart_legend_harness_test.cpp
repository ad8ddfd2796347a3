// The pane's legend, menu and wheel over the real window: Vek started on the seeded M
// portfolio with the shown workspace set to one pane of a held ticker. A right press on the
// pane opens its menu in the window; "Hide legend" hides the legend, and a restart starts
// with it hidden. A wheel notch over the pane narrows its window, and 150 ms later the pane
// has a Custom range stored with the workspace, which the restart loads. After the restart,
// on the Chart page, the pane's menu turns the pane to candles through its chart-type list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointF>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/window/main_window.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

bool inside_named(QWidget* w, const QString& name) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == name) return true;
  return false;
}

TEST(ChartLegendEndToEnd, HideLegendFromThePaneMenuAndZoomWithTheWheelBothSurviveARestart) {
  Harness harness(Seed::M);
  std::optional<core::WorkspaceId> shown;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return !s.chart.workspaces.get_untracked().empty(); }));
    shown = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(s.chart.legend_hidden.get_untracked());
    core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(*shown);
    std::string ticker;
    for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
      if (!row.ticker.empty()) {
        ticker = row.ticker;
        break;
      }
    ASSERT_FALSE(ticker.empty());
    ws.layout = core::LayoutPreset::Single;
    ws.panes.resize(1);
    ws.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, ticker}};
    ws.panes[0].time_range = core::TimeRange{core::TimeRange::Kind::Year1};
    ws.panes[0].indicators.clear();
    ws.panes[0].chart_type = core::ChartType{};
    auto open = s.chart.workspaces.get_untracked();
    open[*shown] = ws;
    s.chart.workspaces.set(open);

    reactive::Scope scope = reactive::Scope::root().child();
    app::chart::ChartPageState page;
    ui::chart::PaneViewContext ctx;
    std::unique_ptr<QWidget> views;
    scope.run([&] {
      page = app::chart::make_page_state(s);
      page.workspace.set(ws);
      page.setting_writer = s.shared->callbacks.jobs.preferences.save_chart_ui_pref;
      const workspace::Context wc{page,         workspace::hooks_of(s.shared->callbacks.jobs),
                                  nullptr,      ui_context::current()->scheduler,
                                  std::nullopt, nullptr};
      const auto actions = chart_commands::page_callbacks(wc);
      auto cache = std::make_shared<indicator_cache::IndicatorCache>();
      ctx.body_inputs = [&s, page, cache](size_t i) {
        return chart_pane::window_inputs(s, page.workspace, i, cache);
      };
      ctx.deps.scheduler = ui_context::current()->scheduler;
      ctx.deps.on_range = [set = actions.set_time_range](int64_t pane, core::TimeRange r, bool all) {
        set(pane, r, all);
      };
      ctx.context_menu_position = s.overlays.context_menu_position;
      ctx.context_menu_items = s.overlays.context_menu_items;
      ctx.menu_actions.set_normalize = actions.set_normalize;
      views.reset(ui::chart::pane_views(page, ctx));
    });
    views->setAttribute(Qt::WA_DontShowOnScreen);
    views->setFixedSize(900, 520);
    views->show();

    auto* frame = views->findChild<ui::toolkit::View*>(QStringLiteral("pane-frame-0"));
    auto* plot = frame ? frame->findChild<ui::charts::ChartWidget*>(QStringLiteral("pane-chart")) : nullptr;
    ASSERT_TRUE(plot);
    auto plotted = [&] {
      for (const charts::PaintOp& op : plot->current_scene())
        if (const auto* path = std::get_if<charts::StrokePath>(&op); path && path->points.size() > 100)
          return true;
      return false;
    };
    ASSERT_TRUE(app.wait_until(plotted)) << ticker << "'s stored bars were never plotted";
    auto* legend = views->findChild<QWidget*>(QStringLiteral("legend-strip"));
    ASSERT_TRUE(app.wait_until([&] {
      legend = views->findChild<QWidget*>(QStringLiteral("legend-strip"));
      return legend && legend->isVisible();
    })) << "the legend never showed the pane's series";

    // A left press opens nothing; a right press opens the pane's menu in the window.
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
    QTest::mousePress(frame, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    const auto at = s.overlays.context_menu_position.get_untracked();
    ASSERT_TRUE(at);
    // The window shows the menu's card, on top where it sits.
    ASSERT_TRUE(app.wait_until([&] {
      auto* card = app.window().findChild<QWidget*>(QStringLiteral("context-menu-card"));
      if (!card || !card->isVisible()) return false;
      const QPoint middle = card->mapTo(&app.window(), card->rect().center());
      return inside_named(app.window().childAt(middle), QStringLiteral("context-menu-card"));
    })) << "no menu in the window";
    ASSERT_TRUE(app.click_text(QStringLiteral("Hide legend")));
    EXPECT_TRUE(app.wait_until([&] { return s.chart.legend_hidden.get_untracked(); }));
    EXPECT_TRUE(app.wait_until([&] {
      auto* pill = views->findChild<QWidget*>(QStringLiteral("legend-pill"));
      return pill && pill->isVisible() && !legend->isVisible();
    })) << "the hidden legend left no pill";

    // One notch up over the plot narrows the window; the range settles 150 ms later.
    auto* body = frame->findChild<QWidget*>(QStringLiteral("pane-body"));
    ASSERT_TRUE(body);
    const QPointF where(body->width() / 2.0, 120);
    QWheelEvent wheel(where, body->mapToGlobal(where), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(body, &wheel);
    auto pane_range = [&] { return s.chart.workspaces.get_untracked().at(*shown).panes.at(0).time_range; };
    ASSERT_TRUE(app.wait_until([&] {
      const auto r = pane_range();
      return r && r->kind == core::TimeRange::Kind::Custom;
    })) << "the wheel left no Custom range";
    const auto range = *pane_range();
    const auto days = std::chrono::sys_days(range.to) - std::chrono::sys_days(range.from);
    // A notch takes about a tenth off the year the pane showed (less where its bars start later).
    EXPECT_LT(days.count(), 340) << "the window did not narrow";
    EXPECT_GT(days.count(), 30);

    views.reset();
    QApplication::processEvents();
    scope.dispose();
  });
  ASSERT_TRUE(first.clean());

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.chart.legend_hidden.get_untracked()) << "the legend started shown after the restart";
    ASSERT_TRUE(app.wait_until([&] { return s.chart.workspaces.get_untracked().count(*shown) > 0; }));
    const core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(*shown);
    ASSERT_FALSE(ws.panes.empty());
    ASSERT_TRUE(ws.panes[0].time_range);
    EXPECT_EQ(ws.panes[0].time_range->kind, core::TimeRange::Kind::Custom);
    ASSERT_NE(ws.panes[0].chart_type.kind, core::ChartType::Kind::Candlestick);

    // On the Chart page itself: the pane's menu, "Chart type", then "Candles" in the list
    // that replaces it; the pane turns to candles and the menu closes.
    app.open(state::View::Chart);
    QWidget& window = app.window();
    QWidget* frame = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      frame = nullptr;
      for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("pane-frame-0")))
        if (w->isVisible()) frame = w;
      return frame != nullptr;
    })) << "the Chart page showed no pane";
    QTest::mousePress(frame, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    QWidget* chart_type = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      chart_type = nullptr;
      for (auto* l : window.findChildren<ui::toolkit::TextLabel*>())
        if (l->isVisible() && l->text().startsWith(QStringLiteral("Chart type: "))) chart_type = l;
      return chart_type != nullptr;
    })) << "the pane's menu never showed its chart-type entry";
    QTest::mouseClick(chart_type, Qt::LeftButton, Qt::NoModifier, chart_type->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Hollow Candles")) != nullptr; }))
        << "the chart-type list never replaced the menu";
    ASSERT_TRUE(app.click_text(QStringLiteral("Candles")));
    EXPECT_TRUE(app.wait_until([&] {
      const auto open = s.chart.workspaces.get_untracked();
      const auto it = open.find(*shown);
      return it != open.end() && !it->second.panes.empty() &&
             it->second.panes[0].chart_type.kind == core::ChartType::Kind::Candlestick;
    })) << "the pane kept its type";
    EXPECT_TRUE(app.wait_until([&] {
      return !s.overlays.context_menu_position.get_untracked() &&
             !app.find_text(QStringLiteral("Hollow Candles"));
    })) << "the menu stayed open";
  });
  EXPECT_TRUE(second.clean());
}

}  // namespace
}  // namespace vek::app::testing
