// The chart page off screen: a divider dragged in a two-pane workspace commits its splits
// once, and the page shows the empty chart for an id that is not loaded, the panes for one
// that is, and stubs for its rails below 900 px; on a short page the rails rise and scroll
// and the empty chart keeps its call to action whole.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/pages/chart/shell/page_root.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/pane_splitter_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

// Each test builds a piece of the chart interface inside the fixture's reactive scope, gives it a
// fixed size off screen, and then checks the widget tree by object name, position or text. State
// flows one way into the views through signals set on the shared app state, a page state or a
// keymap; it comes back through callbacks or through the same signals after simulated mouse and
// wheel input. After a change of state or size on the full page, the pending scheduler work and Qt
// events must be drained before widgets are looked up or measured.
core::ChartWorkspace two_side_by_side() {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.name = "Pair";
  ws.layout = core::LayoutPreset::TwoHorizontal;
  ws.panes.resize(2);
  ws.panes[1].layout.col = 1;
  return ws;
}

// Holds what the tests share: the app state that pages read and write, and ownership of the
// top-level widgets. The inherited scope, clock and scheduler are used to build both.
class ChartPageViews : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    // The state is created inside the scope, like the pages and signals built later in the tests.
    scope.run([&] { app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock)); });
  }
  void TearDown() override {
    // Widgets go first, while the app state and the scope they were built with still exist; the
    // base teardown runs only after their last events are processed.
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Takes ownership of the widget and returns the same pointer, which stays valid until TearDown
  // clears the list. The fixed size keeps layouts from changing the dimensions that the tests
  // calculate with, so a test that resizes calls setFixedSize again.
  QWidget* show(QWidget* w, QSize size) {
    widgets.emplace_back(w);
    // The widget counts as shown, so it is laid out and isVisible() can be true for its children,
    // yet no window appears on the desktop.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Brings the page to rest after a change: scheduled work first, then the events it posted, then
  // deletions.
  void settle() {
    // Stops as soon as fire() returns false. The limit of 20 keeps work that schedules itself
    // again from hanging the test.
    for (int i = 0; i < 20 && scheduler->fire(); ++i) {}
    QApplication::processEvents();
    // processEvents() leaves deleteLater() requests pending, so they are flushed here. Otherwise
    // findChild could still return a widget that has been replaced, and the checks that something
    // is gone would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<state::AppState> app_state;
  // Declared after app_state, so it is also destroyed before it should the fixture go away with
  // widgets left in the list.
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartPageViews, DraggingTheDividerCommitsTheNewRatioOnce) {
  app::chart::ChartPageState page;
  std::vector<core::LayoutSplits> commits;
  ui::chart::PaneViewContext ctx;
  ctx.deps.scheduler = scheduler;
  ctx.deps.clock = clock;
  // Records the commits instead of storing them, so the test can count how many a single drag
  // produces.
  ctx.set_splits = [&](const core::LayoutSplits& s) { commits.push_back(s); };
  scope.run([&] {
    page = app::chart::make_page_state(*app_state);
    page.workspace.set(two_side_by_side());
  });
  QWidget* host = show(scope.run([&] { return chart::pane_views(page, ctx); }), {1000, 500});
  auto* divider = host->findChild<pane_splitter::PaneSplitter*>(QStringLiteral("pane-splitter"));
  ASSERT_TRUE(divider);
  const int x0 = divider->mapTo(host, QPoint(0, 0)).x();
  // Two equal panes in a 1000 px host put the divider near 500; the margin of 3 leaves room for
  // its own thickness.
  EXPECT_NEAR(x0, 500, 3);

  const QPoint at(2, 100);
  QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, at);
  // Built by hand so that the move carries a held left button, which is what makes it a drag. No
  // button caused the event itself, hence NoButton in the first button argument.
  QMouseEvent move(QEvent::MouseMove, QPointF(at.x() + 100, at.y()),
                   divider->mapToGlobal(QPointF(at.x() + 100, at.y())), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(divider, &move);
  QApplication::processEvents();
  // The release point is local to the divider, which has moved meanwhile. Subtracting its travel
  // keeps the cursor at the same place in the host: after 100 px of travel, local x is 102 - 100 =
  // 2.
  QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(at.x() + 100 - (divider->mapTo(host, QPoint(0, 0)).x() - x0), at.y()));
  ASSERT_EQ(commits.size(), 1u);
  ASSERT_TRUE(commits[0].vertical);
  // 100 px of 1000 is 0.1, added to the starting half: 0.6.
  EXPECT_NEAR(*commits[0].vertical, 0.6f, 0.01f);
  // Dragging the divider between columns must leave the split between rows unset.
  EXPECT_FALSE(commits[0].horizontal);
  // The divider followed the ratio live.
  EXPECT_NEAR(divider->mapTo(host, QPoint(0, 0)).x(), 600, 4);
}

TEST_F(ChartPageViews, ThePageShowsPanesAnEmptyChartAndNarrowStubs) {
  const core::ChartWorkspace ws = two_side_by_side();
  // The workspace has to be in the map, in the list and selected as current for the page to find
  // it; all three are in place before the page is built.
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
  // Positions are relative to where the divider is at the time of the call, so the same local x
  // means another place on the page once the divider has moved.
  const auto send = [divider](QEvent::Type type, QPointF local, Qt::MouseButtons held) {
    QMouseEvent e(type, local, divider->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(divider, &e);
  };
  send(QEvent::MouseButtonPress, {2, 50}, Qt::LeftButton);
  send(QEvent::MouseMove, {102, 50}, Qt::LeftButton);
  // Local x is 2 again because the divider followed the move by about 100 px; releasing at 102
  // would mean a further 100 px to the right.
  send(QEvent::MouseButtonRelease, {2, 50}, Qt::NoButton);
  settle();
  // Read from the app state, since the local ws is a copy that the page never writes to.
  const auto stored = app_state->chart.workspaces.get_untracked().at(ws.id).splits.vertical;
  ASSERT_TRUE(stored);
  // The pane area is at most 1280 px wide, so 100 px adds at least 0.078 to the half, giving about
  // 0.578 or more. The bound of 0.55 holds without knowing the exact width.
  EXPECT_GT(*stored, 0.55f);

  // An id that is not loaded: the empty chart, and no tool rail.
  app_state->chart.current_workspace.set(core::WorkspaceId("ws-gone"));
  settle();
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("empty-chart")));
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("tool-rail")));

  // Back to the loaded workspace before narrowing, so that the stubs checked next come from the
  // width and not from a missing chart.
  app_state->chart.current_workspace.set(ws.id);
  root->setFixedSize(860, 720);
  settle();
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("drawing-rail-stub")));
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("tool-rail-stub")));
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("drawing-rail")));
}

// The rectangle of `w` in `root`'s coordinates.
QRect in_root(const QWidget* w, const QWidget* root) {
  // mapTo works through any depth of nesting, where geometry() would only be relative to the
  // direct parent. The root must be an ancestor of the widget.
  return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

TEST_F(ChartPageViews, NoRailOrStubLiesOverThePanesWhetherWholeCollapsedOrFloating) {
  const core::ChartWorkspace ws = two_side_by_side();
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 820});
  settle();
  // Looks the widgets up afresh on each call, as a collapse or a resize may have replaced them.
  const auto clear_of_panes = [&](const char* when) {
    SCOPED_TRACE(when);
    QWidget* panes = root->findChild<QWidget*>(QStringLiteral("pane-host"));
    ASSERT_TRUE(panes);
    const QRect plot = in_root(panes, root);
    for (const char* name : {"drawing-rail-area", "tool-rail-area"}) {
      auto* area = root->findChild<QScrollArea*>(QString::fromLatin1(name));
      ASSERT_TRUE(area) << name;
      // A hidden area could pass the overlap check without proving anything, so visibility is
      // required first.
      ASSERT_TRUE(area->isVisible()) << name;
      EXPECT_FALSE(in_root(area, root).intersects(plot)) << name << " over the panes";
    }
  };
  clear_of_panes("both rails whole");
  // Each rail collapsed by its own button, pressed where it shows.
  for (int i = 0; i < 2; ++i) {
    // Both rails use the same object name for this button and findChild returns one match.
    // Settling after the first click removes that rail's button, so the second pass finds the
    // other one.
    QWidget* collapse = root->findChild<QWidget*>(QStringLiteral("rail-collapse"));
    ASSERT_TRUE(collapse);
    QTest::mouseClick(collapse, Qt::LeftButton, Qt::NoModifier, collapse->rect().center());
    settle();
  }
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("drawing-rail-stub")));
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("tool-rail-stub")));
  clear_of_panes("both rails collapsed");
  root->setFixedSize(860, 720);
  settle();
  clear_of_panes("very narrow: floating stubs");
}

TEST_F(ChartPageViews, OnAShortPageTheRailsRiseThenScrollAndEveryToolStaysInReach) {
  const core::ChartWorkspace ws = two_side_by_side();
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 820});
  settle();
  auto* area = root->findChild<QScrollArea*>(QStringLiteral("drawing-rail-area"));
  auto* tools = root->findChild<QScrollArea*>(QStringLiteral("tool-rail-area"));
  QWidget* rail = root->findChild<QWidget*>(QStringLiteral("drawing-rail"));
  ASSERT_TRUE(area && tools && rail);
  // The rail's natural height is the yardstick for the page heights below, so the test doesn't
  // depend on how many tools the rail holds.
  const int rail_height = rail->sizeHint().height();
  ASSERT_GT(rail_height, 300);
  // Room enough: in its usual place, whole.
  EXPECT_EQ(area->y(), static_cast<int>(app::chart_shell::kRailTop));
  EXPECT_EQ(area->height(), rail_height);

  const auto inside = [root](QWidget* w) {
    return QRect(QPoint(0, 0), root->size()).contains(w->geometry());
  };
  // With a rail of 600 px, for example, the pages are 700 and 480 px high: the first can hold the
  // rail only if it rises, the second can't hold it at all. The shorter one comes last because the
  // scrolling checks need it.
  for (const int height : {rail_height + 100, rail_height - 120}) {
    root->setFixedSize(1280, height);
    settle();
    EXPECT_TRUE(inside(area)) << height;
    EXPECT_TRUE(inside(tools)) << height;
    EXPECT_LT(area->y(), static_cast<int>(app::chart_shell::kRailTop)) << height;
  }
  // Too short for it: the rail scrolls, and its last button is reached with the wheel.
  ASSERT_LT(area->height(), rail_height);
  QWidget* collapse = rail->findChild<QWidget*>(QStringLiteral("rail-collapse"));
  ASSERT_TRUE(collapse);
  // Measured in viewport coordinates, which change as the rail scrolls, and true only when the
  // entire button is in view.
  const auto shown_whole = [&] {
    const QRect at(collapse->mapTo(area->viewport(), QPoint(0, 0)), collapse->size());
    return area->viewport()->rect().contains(at);
  };
  // The button has to start out of view, or the wheel loop would end at once and prove nothing
  // about scrolling.
  EXPECT_FALSE(shown_whole());
  // The limit turns a rail that doesn't scroll into a failed assertion below instead of an endless
  // loop.
  for (int i = 0; i < 20 && !shown_whole(); ++i) {
    const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
    // An angle delta of -120 is one notch of a standard wheel, turned to scroll down; the pixel
    // delta stays empty.
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    QApplication::processEvents();
  }
  ASSERT_TRUE(shown_whole());
  QTest::mouseClick(collapse, Qt::LeftButton);
  settle();
  EXPECT_TRUE(app_state->chart.drawings_rail_collapsed.get_untracked());

  // Focus mode takes the rails' areas away with them.
  app_state->chart.focus_mode.set(true);
  settle();
  EXPECT_FALSE(area->isVisible());
  EXPECT_FALSE(tools->isVisible());
  app_state->chart.focus_mode.set(false);
  settle();
  EXPECT_TRUE(area->isVisible());
}

// A page built while focus mode is on (switched on elsewhere, or kept over a restart) draws
// no rail over its plot, and shows them again once focus mode ends.
TEST_F(ChartPageViews, APageBuiltInFocusModeDrawsNoRail) {
  const core::ChartWorkspace ws = two_side_by_side();
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  // Set before the page is built, so the rails must take it from the initial value and not from a
  // change.
  app_state->chart.focus_mode.set(true);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 820});
  settle();
  auto* area = root->findChild<QScrollArea*>(QStringLiteral("drawing-rail-area"));
  auto* tools = root->findChild<QScrollArea*>(QStringLiteral("tool-rail-area"));
  ASSERT_TRUE(area && tools);
  EXPECT_FALSE(area->isVisible());
  EXPECT_FALSE(tools->isVisible());
  // The rail may be absent or present but hidden; both satisfy the loop, as no match means nothing
  // to check.
  for (QWidget* w : root->findChildren<QWidget*>(QStringLiteral("drawing-rail")))
    EXPECT_FALSE(w->isVisible()) << "a hidden rail draws nothing";
  app_state->chart.focus_mode.set(false);
  settle();
  EXPECT_TRUE(area->isVisible());
  EXPECT_TRUE(tools->isVisible());
}

TEST_F(ChartPageViews, StackedPanesKeepTheirLeastHeightAndScrollOnAShortPage) {
  core::ChartWorkspace ws = two_side_by_side();
  ws.layout = core::LayoutPreset::Three;
  ws.panes.resize(3);
  const auto cells = core::placements(ws.layout);
  // The helper placed only two panes side by side, so all three take their cells from the preset;
  // placements() must give at least as many cells as there are panes.
  for (size_t i = 0; i < ws.panes.size(); ++i) ws.panes[i].layout = cells[i];
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 1000});
  settle();
  auto* scroller = root->findChild<QScrollArea*>(QStringLiteral("chart-panes-scroll"));
  ASSERT_TRUE(scroller);
  // A scroll bar maximum of 0 means the content fits the viewport.
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "room enough: nothing scrolls";

  root->setFixedSize(1280, 560);
  settle();
  EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
  for (int i = 0; i < 3; ++i) {
    QWidget* frame = root->findChild<QWidget*>(QStringLiteral("pane-frame-%1").arg(i));
    ASSERT_TRUE(frame) << i;
    // The 4 px allow for a frame slightly smaller than the least pane height.
    EXPECT_GE(frame->height(), app::chart_pane::kPaneLeastHeight - 4) << "pane " << i;
    // Up and down only: every pane within the area's width.
    const QPoint right = frame->mapTo(scroller->viewport(), QPoint(frame->width(), 0));
    // The mapped point lies one past the frame's last column, so being equal to the viewport width
    // still counts as inside.
    EXPECT_LE(right.x(), scroller->viewport()->width()) << "pane " << i;
  }
}

TEST_F(ChartPageViews, AShortEmptyChartKeepsItsCallToActionWhole) {
  app::components::KeymapSignal keymap;
  scope.run([&] { keymap = reactive::create_signal(std::make_shared<const core::keymap::Keymap>()); });
  QWidget* panel = show(scope.run([&] {
    return chart_shell::empty_chart(
        keymap, [] {}, [] {});
  }),
                        {700, 200});
  settle();
  for (const char* text :
       {"Empty chart", "Add a symbol to get started.", "Add symbol", "Open a saved workspace"}) {
    toolkit::TextLabel* found = nullptr;
    for (auto* l : panel->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == QString::fromUtf8(text)) found = l;
    ASSERT_TRUE(found) << text;
    // Two separate ways to lose text are checked: a label squeezed below the height it asks for,
    // and, further down, a label of full height that sticks out of the panel.
    EXPECT_GE(found->height(), found->sizeHint().height()) << text << " is cut";
    const QRect at(found->mapTo(panel, QPoint(0, 0)), found->size());
    EXPECT_TRUE(panel->rect().contains(at)) << text;
  }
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
  // isHidden() reports the label's own state, whatever its parents do. With an empty keymap
  // neither action has a chord to show.
  for (auto* h : hints) EXPECT_TRUE(h->isHidden());

  // Binding the action shows its hint without a rebuild.
  auto bound = std::make_shared<core::keymap::Keymap>();
  core::keymap::KeyChord chord{core::keymap::Key::character(U'a')};
  chord.ctrl = true;
  // Binds Ctrl+A in the global context to adding a symbol; opening a workspace stays unbound,
  // which is why the second hint must remain hidden.
  bound->bindings.push_back(
      {{chord}, core::keymap::KeyContext::global(), KeymapAction::plain(KeymapAction::Kind::ChartAddSymbol)});
  keymap.set(bound);
  QApplication::processEvents();
  // Comparing the lists of pointers shows that the very same labels are still there, in the same
  // order.
  EXPECT_EQ(panel->findChildren<toolkit::TextLabel*>(QStringLiteral("empty-state-hint")), hints);
  EXPECT_FALSE(hints[0]->isHidden());
  EXPECT_FALSE(hints[0]->text().isEmpty());
  EXPECT_TRUE(hints[1]->isHidden());

  for (auto* l : panel->findChildren<toolkit::TextLabel*>())
    if (l->text() == QStringLiteral("Add symbol")) {
      // The click lands on the text label and has to reach the button around it. Leaving the loop
      // after the first match sends one click, so a count of 1 means one call per click.
      QTest::mouseClick(l, Qt::LeftButton);
      break;
    }
  EXPECT_EQ(added, 1);
  EXPECT_EQ(opened, 0);
}

}  // namespace
}  // namespace vek::app::ui
