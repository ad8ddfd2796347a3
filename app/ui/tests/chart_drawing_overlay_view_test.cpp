// The chart pane's drawing overlay off screen: the trend-line tool's two clicks commit one
// drawing, and dragging it with the pointer tool records one update; a press, drag and
// release with a two-point tool places the drawing too; five indicator sub-panes share the
// pane's height.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/chart/drawing_overlay_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

// Sends mouse events to a real pane view over in-memory state: one security, "AAA", with 120 daily
// bars in workspace w1. Each test builds the view with pane_view, then pumps the scheduler and the
// Qt event loop by hand until the pane's model reports what the test waits for. A save comes back
// through the save_with_audit_many hook, which logs the audit actions and republishes the
// workspace to page.workspace. drawings() reads page.open_workspaces instead, which the hook
// leaves alone, so a drawing counted there was put there by the commit itself. SetUp must fill
// both signals before a view is built.
class ChartDrawingOverlayView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock));
      page = app::chart::make_page_state(*app_state);
    });
    core::Security sec;
    sec.id = core::SecurityId("AAA");
    sec.ticker = "AAA";
    sec.name = "Triple A";
    app_state->portfolio.securities.set({sec});
    state::CachedSeries series;
    // Rounds down to midnight UTC so that each bar starts on a day boundary: 1,700,000,000 % 86400
    // is 80,000, which gives 1,699,920,000.
    const int64_t first = 1'700'000'000 - 1'700'000'000 % 86400;
    for (int i = 0; i < 120; ++i) {
      // A wave on a slow rise, from 100 at i = 0 to about 130 at i = 119, so the price axis has a
      // real range to map clicks onto.
      const double close = 100 + 10 * std::sin(i / 9.0) + i * 0.2;
      series.points.push_back({first + i * 86400, close});
      series.bars.push_back({first + i * 86400, close, close + 1, close - 1, close, 1000});
    }
    app_state->history.series.set(state::series_cache_of(
        std::map<state::SeriesKey, state::CachedSeries>{{{state::SeriesKind::Security, "AAA"}, series}}));

    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("w1");
    ws.layout = core::LayoutPreset::Single;
    ws.time_range = {core::TimeRange::Kind::All};
    core::Pane p;
    p.symbols = {{core::PaneSubject::Kind::Ticker, "AAA"}};
    ws.panes = {p};
    page.open_workspaces.set({{ws.id, ws}});
    page.current_workspace_id.set(ws.id);
    // The workspace goes into both signals: body_inputs reads page.workspace, while drawings()
    // looks it up by id in open_workspaces.
    page.workspace.set(ws);

    context.page = page;
    context.clock = clock;
    context.hooks.save_with_audit_many = std::make_shared<const std::function<void(
        const core::ChartWorkspace&, const std::vector<app::workspace::ChartAuditEvent>&)>>(
        [this](const core::ChartWorkspace& w, const std::vector<app::workspace::ChartAuditEvent>& events) {
          // One entry per audit event, so the length of actions tells a test how many events were
          // saved, not just that something was.
          for (const auto& e : events) actions.push_back(e.action);
          // The page's shown copy follows the store, as the page root's does.
          page.workspace.set(w);
        });
    ctx.deps.scheduler = scheduler;
    ctx.deps.clock = clock;
    ctx.workspace = context;
    // Evaluated on each call, so it takes the workspace signal as it is then; every call also gets
    // a new indicator cache, so no computed values carry over between calls.
    ctx.body_inputs = [this](size_t i) {
      return app::chart_pane::window_inputs(*app_state, page.workspace, i,
                                            std::make_shared<app::indicator_cache::IndicatorCache>());
    };
  }
  // The widgets go first, while the page, the context and the lambdas that capture this fixture
  // still exist; the event pass then lets Qt finish what their destruction queued.
  void TearDown() override {
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Returns a copy, so a drawing kept from before a drag can be compared with the one stored after
  // it. at() throws if w1 is no longer open.
  std::vector<core::Drawing> drawings() const {
    return page.open_workspaces.get_untracked().at(core::WorkspaceId("w1")).panes[0].drawings;
  }

  std::unique_ptr<state::AppState> app_state;
  app::chart::ChartPageState page;
  app::workspace::Context context;
  ui::chart::PaneViewContext ctx;
  std::vector<std::string> actions;
  // Owns the views built by the tests. Declared last, so even without TearDown they would be
  // destroyed before the state they read.
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartDrawingOverlayView, TwoClicksDrawATrendLineAndADragMovesIt) {
  app::chart_pane::PaneModel v;
  QWidget* view = scope.run([&] { return ui::chart::pane_view(0, 1, page, ctx, &v); });
  // Ownership is taken at once because a failing ASSERT returns from the test body and would
  // otherwise leak the view.
  widgets.emplace_back(view);
  // Qt treats the widget as shown, with layout and visibility, but puts no window on the screen.
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->setFixedSize(800, 500);
  view->show();
  QApplication::processEvents();
  auto* chart = view->findChild<QWidget*>(QStringLiteral("pane-chart"));
  auto* overlay = view->findChild<ui::chart::DrawingOverlay*>(QStringLiteral("pane-drawings"));
  ASSERT_TRUE(chart && overlay);
  // The body's first spec and the chart's first layout.
  for (int i = 0; i < 20 && !v.plot_frame.get_untracked(); ++i) {
    // Drains the scheduler before the event loop, so that work it releases can post events handled
    // in the same round. The outer loop is capped at 20 rounds, so a pane that never gets a plot
    // frame fails the ASSERT below instead of hanging.
    while (scheduler->fire()) {}
    QApplication::processEvents();
    // repaint() paints immediately, where update() would only queue a paint.
    chart->repaint();
  }
  const auto frame = v.plot_frame.get_untracked();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(v.shared_spec.get_untracked() && !v.shared_spec.get_untracked()->series.empty());

  // The tool's clicks go through the overlay to the chart.
  page.active_tool.set(1);
  QApplication::processEvents();
  // QTest delivers events straight to the widget it is given, so the clicks on chart below would
  // arrive even if the overlay blocked real ones. This attribute is what proves a user's click
  // gets through.
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  const QPoint a(static_cast<int>(frame->left + 100), static_cast<int>(frame->top + 60));
  const QPoint b(static_cast<int>(frame->left + 300), static_cast<int>(frame->top + 160));
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, a);
  // The first click only sets the starting point; nothing is stored until the second.
  EXPECT_TRUE(drawings().empty());
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, b);
  ASSERT_EQ(drawings().size(), 1u);
  EXPECT_EQ(drawings()[0].kind, core::Drawing::Kind::TrendLine);
  EXPECT_EQ(actions, std::vector<std::string>{"chart.drawing_created"});

  // Back to the pointer: the overlay takes the drag and commits it once.
  page.active_tool.set(0);
  QApplication::processEvents();
  EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  const core::Drawing before = drawings()[0];
  // The midpoint lies on the line itself: offsets (100, 60) and (300, 160) from the frame give
  // (200, 110). It is used in the overlay's coordinates, which holds as long as the overlay and
  // the chart share an origin.
  const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
  QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, mid);
  QTest::mouseMove(overlay, mid + QPoint(25, 0));
  QTest::mouseMove(overlay, mid + QPoint(50, 0));
  // Has to be read before the release, while the drag is still under way.
  EXPECT_TRUE(v.overlay.drag_preview.get_untracked());
  QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, mid + QPoint(50, 0));
  // One more action than before the drag, so the two moves saved nothing and only the release did.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[1], "chart.drawing_updated");
  ASSERT_EQ(drawings().size(), 1u);
  // A drag to the right moves the line's start later in time, and the unchanged id shows the same
  // drawing was edited rather than replaced.
  EXPECT_GT(drawings()[0].from.ts, before.from.ts);
  EXPECT_EQ(drawings()[0].id, before.id);
}

TEST_F(ChartDrawingOverlayView, PressDragReleaseWithATwoPointToolPlacesTheDrawing) {
  app::chart_pane::PaneModel v;
  QWidget* view = scope.run([&] { return ui::chart::pane_view(0, 1, page, ctx, &v); });
  widgets.emplace_back(view);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->setFixedSize(800, 500);
  view->show();
  QApplication::processEvents();
  auto* chart = view->findChild<QWidget*>(QStringLiteral("pane-chart"));
  ASSERT_TRUE(chart);
  for (int i = 0; i < 20 && !v.plot_frame.get_untracked(); ++i) {
    while (scheduler->fire()) {}
    QApplication::processEvents();
    chart->repaint();
  }
  const auto frame = v.plot_frame.get_untracked();
  ASSERT_TRUE(frame);

  using K = core::Drawing::Kind;
  const std::pair<uint8_t, K> tools[] = {{1, K::TrendLine}, {4, K::Rect}, {8, K::Measurement}};
  for (const auto& [tool, kind] : tools) {
    page.active_tool.set(tool);
    QApplication::processEvents();
    // Drawings pile up over the three tools, so each round compares with its own starting count: 0
    // to 1, 1 to 2, 2 to 3.
    const size_t before = drawings().size();
    const QPoint a(static_cast<int>(frame->left + 80), static_cast<int>(frame->top + 50));
    const QPoint b(static_cast<int>(frame->left + 380), static_cast<int>(frame->top + 170));
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(chart, a + QPoint(60, 20));
    QTest::mouseMove(chart, b);
    EXPECT_TRUE(v.gesture.preview.get_untracked()) << static_cast<int>(tool);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, b);
    ASSERT_EQ(drawings().size(), before + 1) << static_cast<int>(tool);
    const core::Drawing d = drawings().back();
    EXPECT_EQ(d.kind, kind);
    EXPECT_LT(d.from.ts, d.to.ts) << "the press and the release are its two points";
    // Both must be empty again, or the next tool in the loop would begin with a half-placed
    // drawing.
    EXPECT_FALSE(v.gesture.pending.get_untracked());
    EXPECT_FALSE(v.gesture.preview.get_untracked());
  }

  // A press released where it went down still waits for the second click.
  page.active_tool.set(1);
  QApplication::processEvents();
  const size_t before = drawings().size();
  const QPoint c(static_cast<int>(frame->left + 120), static_cast<int>(frame->top + 90));
  QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, c);
  // One pixel of movement stands for an unsteady hand: it must count as a click, not as a drag
  // that places a tiny drawing.
  QTest::mouseMove(chart, c + QPoint(1, 1));
  QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, c + QPoint(1, 1));
  EXPECT_EQ(drawings().size(), before);
  EXPECT_TRUE(v.gesture.pending.get_untracked());
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, c + QPoint(200, 40));
  EXPECT_EQ(drawings().size(), before + 1);
}

TEST_F(ChartDrawingOverlayView, FiveSubPanesShareThePanesHeight) {
  using IK = core::IndicatorKind;
  core::ChartWorkspace ws = page.workspace.get_untracked().value();
  for (IK kind : {IK::Rsi, IK::Macd, IK::Atr, IK::Obv, IK::Drawdown}) {
    core::IndicatorInstance i;
    i.kind = kind;
    i.target = core::IndicatorTarget::Separate;
    ws.panes[0].indicators.push_back(i);
  }
  // Set before the view is built, so the pane's first inputs already hold the five indicators.
  page.open_workspaces.set({{ws.id, ws}});
  page.workspace.set(ws);

  app::chart_pane::PaneModel v;
  QWidget* view = scope.run([&] { return ui::chart::pane_view(0, 1, page, ctx, &v); });
  widgets.emplace_back(view);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  for (const int height : {520, 700}) {
    view->setFixedSize(900, height);
    view->show();
    // Only the first height needs this wait. At 700 the same view is resized and the count is
    // already 5, so the extra event passes below are what let the new layout settle.
    for (int i = 0; i < 30 && v.body.sub_pane_count.get_untracked() != 5; ++i) {
      while (scheduler->fire()) {}
      QApplication::processEvents();
    }
    ASSERT_EQ(v.body.sub_pane_count.get_untracked(), 5u);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* body = view->findChild<QWidget*>(QStringLiteral("pane-body"));
    ASSERT_TRUE(body);
    // Body and sub-panes are both mapped into the view's coordinates, since their own rectangles
    // start at different origins.
    const QRect inside(body->mapTo(view, QPoint(0, 0)), body->size());
    int last_bottom = 0;
    for (int k = 0; k < 5; ++k) {
      auto* sub = view->findChild<QWidget*>(QStringLiteral("sub-pane-%1").arg(k));
      ASSERT_TRUE(sub);
      const QRect r(sub->mapTo(view, QPoint(0, 0)), sub->size());
      EXPECT_GE(r.height(), app::chart_pane::kSubPaneLeast) << height << " sub-pane " << k;
      EXPECT_LE(r.bottom(), inside.bottom()) << height << " sub-pane " << k << " is cut off";
      last_bottom = r.bottom();
    }
    // Together with the check in the loop, this leaves a gap of 0 to 11 pixels: with the body's
    // bottom at 499, the last sub-pane must end between 488 and 499.
    EXPECT_GT(last_bottom, inside.bottom() - 12) << "the room goes to the panes";
  }
}

}  // namespace
}  // namespace vek::app::ui
