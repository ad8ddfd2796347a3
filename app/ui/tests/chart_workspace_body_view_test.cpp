// The chart inspector off screen: its tab row selects and remembers a tab once, the close
// glyph closes it, every content exists from the start with only the current one shown;
// on the chart page it docks beside the panes on a wide page and floats over them on a
// narrow one, sliding out before it hides.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/logic/theme/text_styles.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/toolkit/view.h"
#include "app/ui/views/chart/chart_page_view.h"
#include "app/ui/views/chart/inspector_panel_view.h"

namespace vek::app::ui {
namespace {

class ChartInspectorViews : public test_support::WidgetSuite {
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
  }
  static toolkit::TextLabel* label(QWidget* root, const QString& text) {
    for (auto* l : root->findChildren<toolkit::TextLabel*>())
      if (l->text() == text) return l;
    return nullptr;
  }

  std::unique_ptr<state::AppState> app_state;
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartInspectorViews, TheTabRowSelectsAndRemembersOnceAndTheGlyphCloses) {
  std::vector<std::pair<std::string, std::string>> saved;
  inspector::PanelInputs in;
  std::vector<inspector::InspectorTabSpec> tabs;
  int built = 0;
  scope.run([&] {
    in.open = reactive::create_signal(true);
    in.tab = reactive::create_signal(state::InspectorTab::Indicators);
    in.docked = reactive::create_signal(true);
    in.width = reactive::create_signal(320.0);
    in.config = reactive::create_signal(core::config::LayeredConfig{});
    in.save_setting = [&](const std::string& k, const std::string& v) { saved.emplace_back(k, v); };
    in.placement = reactive::create_signal(app::chart_shell::PanelPlacement{});
    in.fully_open = reactive::create_signal(false);
  });
  for (auto [name, tab] :
       {std::pair{"Indicators", state::InspectorTab::Indicators},
        std::pair{"Events", state::InspectorTab::Events}, std::pair{"Objects", state::InspectorTab::Objects}})
    tabs.push_back({name,
                    [&built, name](reactive::Signal<bool>) -> QWidget* {
                      ++built;
                      return toolkit::label(std::string(name) + " body", app::theme::caption_tertiary_style);
                    },
                    tab});
  QWidget* panel = show(scope.run([&] { return inspector::panel_shell(in, std::move(tabs)); }), {320, 400});
  EXPECT_EQ(built, 3);
  EXPECT_TRUE(label(panel, QStringLiteral("Indicators body"))->isVisible());
  EXPECT_FALSE(label(panel, QStringLiteral("Events body"))->isVisible());
  EXPECT_TRUE(in.fully_open.get_untracked());

  QTest::mouseClick(label(panel, QStringLiteral("Events")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(in.tab.get_untracked(), state::InspectorTab::Events);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (std::pair<std::string, std::string>{"charts.inspector.last_tab", "events"}));
  EXPECT_EQ(core::config::get_string(in.config.get_untracked(), "charts.inspector.last_tab").value_or(""),
            "events");
  EXPECT_TRUE(label(panel, QStringLiteral("Events body"))->isVisible());
  EXPECT_FALSE(label(panel, QStringLiteral("Indicators body"))->isVisible());
  // The current tab again: nothing rewritten.
  QTest::mouseClick(label(panel, QStringLiteral("Events")), Qt::LeftButton);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(built, 3);

  QTest::mouseClick(label(panel, QStringLiteral("\u00d7")), Qt::LeftButton);
  EXPECT_FALSE(in.open.get_untracked());
  EXPECT_FALSE(in.placement.get_untracked().shown);
  EXPECT_FALSE(in.fully_open.get_untracked());
}

TEST_F(ChartInspectorViews, ThePageDocksItWideFloatsItNarrowAndSlidesItOut) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.name = "One";
  ws.panes.resize(1);
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  app_state->chart.inspector_open.set(true);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 720});
  settle();
  QWidget* panel = root->findChild<QWidget*>(QStringLiteral("inspector-panel"));
  QWidget* top = root->findChild<QWidget*>(QStringLiteral("chart-top-row"));
  ASSERT_TRUE(panel && top);
  // The panes area: the row's other child.
  QWidget* host = nullptr;
  for (QWidget* w : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != panel) host = w;
  ASSERT_TRUE(host);
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("chart-brush")));
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("chart-ribbon")));
  // Docked: its own column of the default width at the right of the panes.
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->width(), 320);
  EXPECT_EQ(panel->geometry().right(), top->width() - 1);
  EXPECT_EQ(host->width(), top->width() - 320);
  // Closed while docked: the column goes at once.
  app_state->chart.inspector_open.set(false);
  QApplication::processEvents();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(host->width(), top->width());

  // Narrow: it floats over the panes' right edge, which keep their whole width.
  app_state->chart.inspector_open.set(true);
  root->setFixedSize(1000, 720);
  settle();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(host->width(), top->width());
  EXPECT_EQ(panel->geometry().right(), top->width() - 1);

  // With transitions on, closing slides it right before it hides.
  motion.set(animation::MotionPrefs{1.0, true, true, true, false});
  app_state->chart.inspector_open.set(false);
  QApplication::processEvents();
  tick();
  QApplication::processEvents();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_GT(panel->x(), top->width() - 320);
  for (int i = 0; i < 40 && panel->isVisible(); ++i) {
    tick();
    QApplication::processEvents();
  }
  EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace vek::app::ui
