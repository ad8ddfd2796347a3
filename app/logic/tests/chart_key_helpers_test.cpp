#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/pane_neighbor.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/tests/startup_fakes.h"
#include "core/config/readers.h"
#include "data/clock.h"

namespace vek::app {
namespace {

using core::LayoutPreset;
using core::keymap::PaneDirection;
using state::PaneSelection;

TEST(PaneMoves, TheLayoutDecidesWhereTheSelectionGoes) {
  struct Case {
    LayoutPreset layout;
    std::optional<PaneSelection> from;
    PaneDirection direction;
    bool extend;
    std::optional<PaneSelection> to;
  };
  using D = PaneDirection;
  const auto one = state::single_pane;
  const Case cases[] = {
      // A plain move makes the neighbour the only selected pane.
      {LayoutPreset::Single, std::nullopt, D::Right, false, std::nullopt},
      {LayoutPreset::TwoHorizontal, std::nullopt, D::Right, false, one(1)},
      {LayoutPreset::TwoHorizontal, one(1), D::Down, false, std::nullopt},
      {LayoutPreset::TwoVertical, one(0), D::Down, false, one(1)},
      {LayoutPreset::Three, one(2), D::Left, false, one(0)},
      {LayoutPreset::TwoByTwo, PaneSelection{3, {0, 3}}, D::Up, false, one(1)},
      {LayoutPreset::TwoByTwo, one(5), D::Up, false, std::nullopt},
      // Extending keeps the primary pane and adds the neighbour, from each pane.
      {LayoutPreset::TwoHorizontal, one(0), D::Right, true, PaneSelection{0, {0, 1}}},
      {LayoutPreset::TwoHorizontal, one(1), D::Left, true, PaneSelection{1, {0, 1}}},
      {LayoutPreset::TwoHorizontal, one(0), D::Left, true, std::nullopt},
      {LayoutPreset::TwoHorizontal, one(1), D::Right, true, std::nullopt},
      {LayoutPreset::TwoVertical, one(0), D::Down, true, PaneSelection{0, {0, 1}}},
      {LayoutPreset::TwoVertical, one(1), D::Up, true, PaneSelection{1, {0, 1}}},
      {LayoutPreset::TwoVertical, one(0), D::Up, true, std::nullopt},
      {LayoutPreset::TwoByTwo, one(0), D::Right, true, PaneSelection{0, {0, 1}}},
      {LayoutPreset::TwoByTwo, one(0), D::Down, true, PaneSelection{0, {0, 2}}},
      {LayoutPreset::TwoByTwo, one(1), D::Left, true, PaneSelection{1, {0, 1}}},
      {LayoutPreset::TwoByTwo, one(1), D::Down, true, PaneSelection{1, {1, 3}}},
      {LayoutPreset::TwoByTwo, one(2), D::Up, true, PaneSelection{2, {0, 2}}},
      {LayoutPreset::TwoByTwo, one(2), D::Right, true, PaneSelection{2, {2, 3}}},
      {LayoutPreset::TwoByTwo, one(3), D::Up, true, PaneSelection{3, {1, 3}}},
      {LayoutPreset::TwoByTwo, one(3), D::Left, true, PaneSelection{3, {2, 3}}},
      {LayoutPreset::TwoByTwo, PaneSelection{3, {0, 3}}, D::Left, true, PaneSelection{3, {0, 2, 3}}},
      {LayoutPreset::Three, one(1), D::Down, true, PaneSelection{1, {1, 2}}},
      // The same key again takes the neighbour back out; the other way from the edge does nothing.
      {LayoutPreset::TwoHorizontal, PaneSelection{0, {0, 1}}, D::Right, true, one(0)},
      {LayoutPreset::TwoVertical, PaneSelection{1, {0, 1}}, D::Up, true, one(1)},
      {LayoutPreset::TwoByTwo, PaneSelection{0, {0, 1}}, D::Right, true, one(0)},
      {LayoutPreset::TwoByTwo, PaneSelection{0, {0, 1}}, D::Left, true, std::nullopt},
      {LayoutPreset::TwoByTwo, PaneSelection{3, {0, 1, 2, 3}}, D::Up, true, PaneSelection{3, {0, 2, 3}}},
      // The last selected pane stays even when it is the neighbour.
      {LayoutPreset::TwoHorizontal, PaneSelection{0, {1}}, D::Right, true, PaneSelection{0, {1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charts::move_pane_selection(c.layout, c.from, c.direction, c.extend), c.to)
        << core::workspace::name(c.layout) << " from " << (c.from ? c.from->primary : 0) << " direction "
        << static_cast<int>(c.direction) << (c.extend ? " extend" : "");
  }
}

TEST(WorkspaceFiles, SlugsOfWorkspaceNames) {
  struct Case {
    const char* name;
    const char* slug;
  };
  const Case cases[] = {
      {"Tech & AI \u2014 2024", "tech-ai-2024"},
      {"  Hello  ", "hello"},
      {"\u00DCn\u00EFc\u00F8d\u00E9", "n-c-d"},
      {"!!!", "workspace-ws-1-2"},
      {"ABC", "abc"},
      {"a--b", "a-b"},
      {"Q3 review!", "q3-review"},
  };
  for (const Case& c : cases) EXPECT_EQ(workspace::slugify_name(c.name, "ws-1-2"), c.slug) << c.name;

  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-9-1");
  ws.name = "Dividends, yearly.";
  workspace::export_file_name(ws, nullptr, std::string("/tmp"));  // no handler: nothing at all
  std::vector<std::string> calls;
  auto handler = std::make_shared<
      const std::function<void(const core::WorkspaceId&, const std::string&, const std::string&)>>(
      [&](const core::WorkspaceId& id, const std::string& file, const std::string& folder) {
        calls.push_back(id.str() + " " + file + " " + folder);
      });
  workspace::export_file_name(ws, handler, std::string("/exports"));
  workspace::export_file_name(ws, handler, std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"ws-9-1 dividends-yearly.toml /exports",
                                             "ws-9-1 dividends-yearly.toml "}));
}

struct InspectorTabs : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", folder.string());
    scope = reactive::Scope::root().child();
    scope.run([&] {
      open = reactive::create_signal(false);
      tab = reactive::create_signal(state::InspectorTab::Indicators);
      config = reactive::create_signal(core::config::LayeredConfig{});
    });
  }
  void TearDown() override { scope.dispose(); }
  // The writes go to a queue the test runs, as the window's config writer runs them.
  void toggle(state::InspectorTab t, const std::optional<std::filesystem::path>& where) {
    std::optional<window::ConfigWriteTarget> target;
    if (where)
      target = window::ConfigWriteTarget{
          *where, toasts, [this](std::function<void()> write) { posted.push_back(std::move(write)); }};
    inspector::toggle_tab(open, tab, config, target, t);
  }
  void run_writes() {
    for (auto& write : std::exchange(posted, {})) write();
  }
  std::string live() const {
    return core::config::get_string(config.get_untracked(), "charts.inspector.last_tab").value_or("(unset)");
  }
  std::string written() const {
    std::ifstream in(folder / "user.toml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  testing::TempHome home;
  std::filesystem::path folder = home.home() / "config";
  reactive::Scope scope;
  state::Signal<bool> open;
  state::Signal<state::InspectorTab> tab;
  state::Signal<core::config::LayeredConfig> config;
  std::shared_ptr<toast::ToastSink> toasts =
      std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
  std::vector<std::function<void()>> posted;
};

TEST_F(InspectorTabs, TheShownTabClosesAndAnotherSwitchesAndIsRemembered) {
  toggle(state::InspectorTab::Indicators, folder);
  EXPECT_TRUE(open.get_untracked());
  EXPECT_EQ(live(), "(unset)") << "the tab did not change: nothing written";
  EXPECT_FALSE(std::filesystem::exists(folder / "user.toml"));

  toggle(state::InspectorTab::Indicators, folder);
  EXPECT_FALSE(open.get_untracked());

  toggle(state::InspectorTab::Events, folder);
  EXPECT_TRUE(open.get_untracked());
  EXPECT_EQ(tab.get_untracked(), state::InspectorTab::Events);
  EXPECT_EQ(live(), "events");
  EXPECT_FALSE(std::filesystem::exists(folder / "user.toml")) << "nothing written on the window's thread";

  toggle(state::InspectorTab::Objects, folder);
  EXPECT_TRUE(open.get_untracked()) << "switching keeps it open";
  EXPECT_EQ(live(), "objects");
  ASSERT_EQ(posted.size(), 2u);
  run_writes();
  EXPECT_NE(written().find("last_tab = \"objects\""), std::string::npos) << "the last wins: " << written();
  EXPECT_TRUE(toasts->take().empty());
}

TEST_F(InspectorTabs, AnUnwritableFolderKeepsTheLiveTab) {
  std::ofstream(home.home() / "a-file") << "x";
  toggle(state::InspectorTab::Objects, home.home() / "a-file");
  EXPECT_TRUE(open.get_untracked());
  EXPECT_EQ(live(), "objects");
  run_writes();
  const std::vector<toast::Toast> said = toasts->take();
  ASSERT_EQ(said.size(), 1u) << "a failed write is said";
  EXPECT_EQ(said[0].title, "Couldn't save setting");
  toggle(state::InspectorTab::Events, std::nullopt);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(live(), "events") << "without a folder the run alone remembers";
}

}  // namespace
}  // namespace vek::app
