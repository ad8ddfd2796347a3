// The chart page as a new user meets it: the real `vek` on the generated M portfolio, a tab
// added with "+", two panes side by side from the tool rail, the divider dragged, a pane
// selected and found again after switching tabs away and back, the drawing rail collapsed
// and Candles chosen from the chart-type button; after a restart the tabs, the layout, the
// ratio, the collapsed rail and the chart type come back, the type change logged once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "app/ui/toolkit/text_label.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

using ui::toolkit::TextLabel;

QWidget* shown_child(QWidget& root, const QString& name) {
  for (QWidget* w : root.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// The shown label reading `text` inside the named view.
QWidget* label_in(QWidget& root, const QString& parent, const QString& text) {
  QWidget* box = shown_child(root, parent);
  if (!box) return nullptr;
  for (TextLabel* l : box->findChildren<TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

size_t type_changes(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return 0;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action = 'chart.type_changed'");
  return rows ? rows->size() : 0;
}

std::optional<core::ChartWorkspace> shown_workspace(const state::AppState& s) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return std::nullopt;
  const auto map = s.chart.workspaces.get_untracked();
  const auto it = map.find(*id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

TEST(ChartPageEndToEnd, TabsLayoutSplitAndSelectionAsANewUserUsesThem) {
  Harness harness(Seed::M);
  std::optional<core::WorkspaceId> added;
  size_t tabs_before = 0;
  size_t changes_before = 0;
  float ratio = 0;
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            app.open(state::View::Chart);
            QWidget& window = app.window();
            ASSERT_TRUE(app.wait_until([&] { return shown_child(window, QStringLiteral("chart-tab-row")); }));
            tabs_before = s.chart.workspace_list.get_untracked().size();
            changes_before = type_changes(app.repository());
            const auto first = s.chart.current_workspace.get_untracked();

            QWidget* plus = label_in(window, QStringLiteral("chart-tab-row"), QStringLiteral("+"));
            ASSERT_TRUE(plus);
            QTest::mouseClick(plus, Qt::LeftButton);
            ASSERT_TRUE(app.wait_until(
                [&] { return s.chart.workspace_list.get_untracked().size() == tabs_before + 1; }));
            added = s.chart.current_workspace.get_untracked();
            ASSERT_TRUE(added);
            EXPECT_NE(added, first);

            // Two panes side by side from the tool rail (its second layout button).
            const auto layout_button = [&]() -> QWidget* {
              QWidget* rail = shown_child(window, QStringLiteral("tool-rail"));
              if (!rail) return nullptr;
              const auto buttons = rail->findChildren<QWidget*>(QStringLiteral("rail-layout"));
              return buttons.size() == 5 ? buttons[1] : nullptr;
            };
            ASSERT_TRUE(app.wait_until([&] { return layout_button(); }));
            QTest::mouseClick(layout_button(), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->layout == core::LayoutPreset::TwoHorizontal &&
                     shown_child(window, QStringLiteral("pane-splitter"));
            }));

            // The divider dragged 100 px to the right.
            auto* divider = static_cast<QWidget*>(shown_child(window, QStringLiteral("pane-splitter")));
            const QPoint at(2, 100);
            const int x0 = divider->mapTo(&window, QPoint(0, 0)).x();
            // Sent to the divider as the window does while the divider holds the pointer.
            const auto send = [divider](QEvent::Type type, QPointF local, Qt::MouseButtons held) {
              QMouseEvent e(type, local, divider->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
              QApplication::sendEvent(divider, &e);
            };
            send(QEvent::MouseButtonPress, at, Qt::LeftButton);
            send(QEvent::MouseMove, QPointF(at.x() + 100, at.y()), Qt::LeftButton);
            QApplication::processEvents();
            const int moved = divider->mapTo(&window, QPoint(0, 0)).x() - x0;
            EXPECT_GT(moved, 50);
            send(QEvent::MouseButtonRelease, QPointF(at.x() + 100 - moved, at.y()), Qt::NoButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->splits.vertical && *ws->splits.vertical > 0.55f;
            }));
            ratio = *shown_workspace(s)->splits.vertical;

            // Pane 1 selected, then another tab and back: the selection is found again.
            QWidget* second = shown_child(window, QStringLiteral("pane-frame-1"));
            ASSERT_TRUE(second);
            QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
            ASSERT_TRUE(
                app.wait_until([&] { return s.chart.pane_selections.get_untracked().count(*added) > 0; }));
            EXPECT_EQ(s.chart.pane_selections.get_untracked().at(*added).primary, 1u);
            const auto& list = s.chart.workspace_list.get_untracked();
            ASSERT_GE(list.size(), 2u);
            const std::string other_name = list.front().name;
            const core::WorkspaceId other = list.front().id;
            ASSERT_TRUE(
                label_in(window, QStringLiteral("chart-tab-row"), QString::fromStdString(other_name)));
            QTest::mouseClick(
                label_in(window, QStringLiteral("chart-tab-row"), QString::fromStdString(other_name)),
                Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked() == other; }));
            s.chart.current_workspace.set(*added);
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->id == *added && shown_child(window, QStringLiteral("pane-frame-1"));
            }));
            // The page's selection is the remembered one.
            EXPECT_EQ(s.chart.pane_selections.get_untracked().at(*added).primary, 1u);
            EXPECT_TRUE(app.wait_until([&] {
              auto* frame =
                  static_cast<ui::toolkit::View*>(shown_child(window, QStringLiteral("pane-frame-1")));
              return frame && frame->base_style().border_top.width == 2;
            }));

            // The drawing rail collapsed to its stub.
            QWidget* drawing = shown_child(window, QStringLiteral("drawing-rail"));
            ASSERT_TRUE(drawing);
            QWidget* collapse = drawing->findChild<QWidget*>(QStringLiteral("rail-collapse"));
            ASSERT_TRUE(collapse);
            QTest::mouseClick(collapse, Qt::LeftButton);
            ASSERT_TRUE(
                app.wait_until([&] { return shown_child(window, QStringLiteral("drawing-rail-stub")); }));
            EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());

            // Candles from the chart-type button's menu, for the selected pane.
            QWidget* type_button = shown_child(window, QStringLiteral("chart-type-button"));
            ASSERT_TRUE(type_button);
            QTest::mouseClick(type_button, Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              return label_in(window, QStringLiteral("chart-type-menu"), QStringLiteral("Candles"));
            }));
            QTest::mouseClick(label_in(window, QStringLiteral("chart-type-menu"), QStringLiteral("Candles")),
                              Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->panes.size() == 2 &&
                     ws->panes[1].chart_type.kind == core::ChartType::Kind::Candlestick;
            }));
            EXPECT_TRUE(
                app.wait_until([&] { return !shown_child(window, QStringLiteral("chart-type-menu")); }));
            EXPECT_TRUE(label_in(window, QStringLiteral("chart-type-button"), QStringLiteral("Candles")));
            ASSERT_TRUE(app.wait_until([&] { return type_changes(app.repository()) == changes_before + 1; }));
          })
          .clean());
  ASSERT_TRUE(added);

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    const auto map = s.chart.workspaces.get_untracked();
                    EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), tabs_before + 1);
                    const auto it = map.find(*added);
                    ASSERT_NE(it, map.end());
                    EXPECT_EQ(it->second.layout, core::LayoutPreset::TwoHorizontal);
                    ASSERT_TRUE(it->second.splits.vertical);
                    EXPECT_FLOAT_EQ(*it->second.splits.vertical, ratio);
                    ASSERT_EQ(it->second.panes.size(), 2u);
                    EXPECT_EQ(it->second.panes[1].chart_type.kind, core::ChartType::Kind::Candlestick);
                    EXPECT_EQ(it->second.panes[0].chart_type.kind, core::ChartType::Kind::Line);
                    EXPECT_EQ(type_changes(app.repository()), changes_before + 1);
                    EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());
                    s.chart.current_workspace.set(*added);
                    app.open(state::View::Chart);
                    QWidget& window = app.window();
                    EXPECT_TRUE(
                        app.wait_until([&] { return shown_child(window, QStringLiteral("pane-splitter")); }));
                    EXPECT_TRUE(shown_child(window, QStringLiteral("drawing-rail-stub")));
                    EXPECT_FALSE(shown_child(window, QStringLiteral("drawing-rail")));
                  })
                  .clean());
}

}  // namespace
}  // namespace vek::app::testing
