// Open Workspace in the real window, on the seeded S portfolio, from the Overview: the file
// the dialog answers is stored as a copy that shows at once, as the current tab of the chart
// page, listed among the sidebar's charts, with the toast that says so; a file that is no
// workspace is refused where it was asked for and opens nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "core/chart/workspace_toml.h"
#include "data/tests/temp_dir.h"

namespace vek::app::testing {
namespace {

core::ChartWorkspace workspace_named(std::string name) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-file");
  ws.name = std::move(name);
  ws.auto_named = false;
  core::Pane pane;
  pane.symbols = {{core::PaneSubject::Kind::Ticker, "XAAA"}};
  ws.panes = {pane};
  return ws;
}

TEST(ChartWorkspaceImportEndToEnd, AnOpenedFileShowsAsTheCurrentTabAtOnce) {
  const data::testing::TempDir dir;
  const std::filesystem::path good = dir / "good.toml";
  const std::filesystem::path bad = dir / "bad.toml";
  std::ofstream(good) << core::workspace_toml::write(workspace_named("Imported pair")).value();
  std::ofstream(bad) << "panes = [";
  auto file = std::make_shared<std::filesystem::path>(bad);
  auto chooser =
      std::make_shared<ui::test_support::OneFileChooser>(std::shared_ptr<const std::filesystem::path>(file));
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Overview);
    const auto listed = [&](const std::string& name) {
      for (const auto& row : s.chart.workspace_list.get_untracked())
        if (row.name == name) return true;
      return false;
    };

    // A file that is no workspace: told, nothing opened.
    QTest::keyClick(&app.window(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Import failed") != nullptr; }))
        << "a refused file says nothing";
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);

    *file = good;
    QTest::keyClick(&app.window(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return listed("Imported pair (copy)") || listed("Imported pair"); },
                               std::chrono::seconds(20)))
        << "the stored copy was never listed";
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Chart; }));
    const auto current = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(current);
    ASSERT_TRUE(s.chart.workspaces.get_untracked().contains(*current));
    EXPECT_EQ(s.chart.workspaces.get_untracked().at(*current).panes.front().symbols.front().text, "XAAA");
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Workspace imported") != nullptr; }));
    QWidget* sidebar = nullptr;
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("sidebar")))
      if (w->isVisible()) sidebar = w;
    ASSERT_NE(sidebar, nullptr);
    const QString name = QString::fromStdString(s.chart.workspaces.get_untracked().at(*current).name);
    EXPECT_TRUE(app.wait_until([&] { return app.find_text(name) != nullptr; })) << "no tab or sidebar entry";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
