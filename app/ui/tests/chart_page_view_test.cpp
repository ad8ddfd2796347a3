// The chart page off screen: a divider dragged in a two-pane workspace commits its splits
// once, and the page shows the empty chart for an id that is not loaded, the panes for one
// that is, and stubs for its rails below 900 px.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/chart_page_view.h"
#include "app/ui/pages/chart/pane_splitter_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

core::ChartWorkspace two_side_by_side() {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.name = "Pair";
  ws.layout = core::LayoutPreset::TwoHorizontal;
  ws.panes.resize(2);
  ws.panes[1].layout.col = 1;
  return ws;
}

class ChartPageViews : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] { app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock)); });
  }
  void TearDown() override {
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  QWidget* show(QWidget* w, QSize size) {
    widgets.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    QApplication::processEvents();
    return w;
  }
  void settle() {
    for (int i = 0; i < 20 && scheduler->fire(); ++i) {}
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<state::AppState> app_state;
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartPageViews, DraggingTheDividerCommitsTheNewRatioOnce) {
  app::chart::ChartPageState page;
  std::vector<core::LayoutSplits> commits;
  ui::chart::PaneViewContext ctx;
  ctx.deps.scheduler = scheduler;
  ctx.deps.clock = clock;
  ctx.set_splits = [&](const core::LayoutSplits& s) { commits.push_back(s); };
  scope.run([&] {
    page = app::chart::make_page_state(*app_state);
    page.workspace.set(two_side_by_side());
  });
  QWidget* host = show(scope.run([&] { return chart::pane_views(page, ctx); }), {1000, 500});
  auto* divider = host->findChild<pane_splitter::PaneSplitter*>(QStringLiteral("pane-splitter"));
  ASSERT_TRUE(divider);
  const int x0 = divider->mapTo(host, QPoint(0, 0)).x();
  EXPECT_NEAR(x0, 500, 3);

  const QPoint at(2, 100);
  QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, at);
  QMouseEvent move(QEvent::MouseMove, QPointF(at.x() + 100, at.y()),
                   divider->mapToGlobal(QPointF(at.x() + 100, at.y())), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(divider, &move);
  QApplication::processEvents();
  QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(at.x() + 100 - (divider->mapTo(host, QPoint(0, 0)).x() - x0), at.y()));
  ASSERT_EQ(commits.size(), 1u);
  ASSERT_TRUE(commits[0].vertical);
  EXPECT_NEAR(*commits[0].vertical, 0.6f, 0.01f);
  EXPECT_FALSE(commits[0].horizontal);
  // The divider followed the ratio live.
  EXPECT_NEAR(divider->mapTo(host, QPoint(0, 0)).x(), 600, 4);
}

TEST_F(ChartPageViews, ThePageShowsPanesAnEmptyChartAndNarrowStubs) {
  const core::ChartWorkspace ws = two_side_by_side();
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 720});
  settle();
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("pane-host")));
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("empty-chart")));
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("drawing-rail")));
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("tool-rail")));

  // A drag of the page's divider lands in the workspace's splits.
  auto* divider = root->findChild<pane_splitter::PaneSplitter*>(QStringLiteral("pane-splitter"));
  ASSERT_TRUE(divider);
  const auto send = [divider](QEvent::Type type, QPointF local, Qt::MouseButtons held) {
    QMouseEvent e(type, local, divider->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(divider, &e);
  };
  send(QEvent::MouseButtonPress, {2, 50}, Qt::LeftButton);
  send(QEvent::MouseMove, {102, 50}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {2, 50}, Qt::NoButton);
  settle();
  const auto stored = app_state->chart.workspaces.get_untracked().at(ws.id).splits.vertical;
  ASSERT_TRUE(stored);
  EXPECT_GT(*stored, 0.55f);

  // An id that is not loaded: the empty chart, and no tool rail.
  app_state->chart.current_workspace.set(core::WorkspaceId("ws-gone"));
  settle();
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("empty-chart")));
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("tool-rail")));

  app_state->chart.current_workspace.set(ws.id);
  root->setFixedSize(860, 720);
  settle();
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("drawing-rail-stub")));
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("tool-rail-stub")));
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("drawing-rail")));
}

TEST_F(ChartPageViews, TheEmptyChartsHintsFollowTheKeymapAndItsButtonAddsOnce) {
  using core::keymap::KeymapAction;
  app::components::KeymapSignal keymap;
  int added = 0, opened = 0;
  scope.run([&] { keymap = reactive::create_signal(std::make_shared<const core::keymap::Keymap>()); });
  QWidget* panel = show(scope.run([&] {
    return chart_shell::empty_chart(
        keymap, [&] { ++added; }, [&] { ++opened; });
  }),
                        {700, 500});
  auto hints = panel->findChildren<toolkit::TextLabel*>(QStringLiteral("empty-state-hint"));
  ASSERT_EQ(hints.size(), 2u);
  for (auto* h : hints) EXPECT_TRUE(h->isHidden());

  // Binding the action shows its hint without a rebuild.
  auto bound = std::make_shared<core::keymap::Keymap>();
  core::keymap::KeyChord chord{core::keymap::Key::character(U'a')};
  chord.ctrl = true;
  bound->bindings.push_back(
      {{chord}, core::keymap::KeyContext::global(), KeymapAction::plain(KeymapAction::Kind::ChartAddSymbol)});
  keymap.set(bound);
  QApplication::processEvents();
  EXPECT_EQ(panel->findChildren<toolkit::TextLabel*>(QStringLiteral("empty-state-hint")), hints);
  EXPECT_FALSE(hints[0]->isHidden());
  EXPECT_FALSE(hints[0]->text().isEmpty());
  EXPECT_TRUE(hints[1]->isHidden());

  for (auto* l : panel->findChildren<toolkit::TextLabel*>())
    if (l->text() == QStringLiteral("Add symbol")) {
      QTest::mouseClick(l, Qt::LeftButton);
      break;
    }
  EXPECT_EQ(added, 1);
  EXPECT_EQ(opened, 0);
}

}  // namespace
}  // namespace vek::app::ui
