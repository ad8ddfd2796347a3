// The agent's app tools against the real window: Vek started on the seeded S portfolio,
// agent access switched on as the settings page does, and the official MCP client, through
// vek-mcp as an agent host runs it, asking where the window is, moving it and changing a
// surface. The client checks every structured result against the tool's published output
// schema, so a served answer is a valid one.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/tests/official_client.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool page_shown(Running& app, state::View view) {
  const auto* page = app.window().findChild<QWidget*>(QString::fromUtf8("page-") +
                                                      QString::fromUtf8(state::view_name(view).data()));
  return page && page->isVisible();
}

TEST(AgentWindow, TheOfficialClientReadsMovesAndRearrangesTheRealWindow) {
  if (!official_client_available())
    GTEST_SKIP() << "the conformance bed's node modules are missing: run scripts/setup";
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    s.agent.enabled.set(true);
    s.agent.cap_app.set(true);
    const fs::path socket = harness.sandbox().data_dir() / "agent" / "agent.sock";
    ASSERT_TRUE(app.wait_until([&] { return fs::exists(socket); })) << "no agent socket";

    OfficialClient agent;
    ASSERT_TRUE(agent.start(app, harness.sandbox().data_dir())) << agent.failure;

    // Where the window is, with the ten views and the six surfaces.
    const std::string first_view(state::view_name(s.nav.current_view.get_untracked()));
    json at_start = served(agent.call(app, "get_app_state", json::object()));
    EXPECT_EQ(at_start["view"], first_view);
    EXPECT_TRUE(at_start["selected_security"].is_null());
    EXPECT_TRUE(at_start["selected_tag"].is_null());
    EXPECT_EQ(at_start["available_views"], json({"overview", "holdings", "allocation", "performance", "chart",
                                                 "transactions", "accounts", "notes", "tags", "settings"}));
    ASSERT_EQ(at_start["surfaces"].size(), 6u);
    EXPECT_EQ(at_start["surfaces"].back()["id"], "overview.widgets");

    // A view moves the window there, and the state says so.
    json moved = served(agent.call(app, "show_in_app", {{"target", {{"view", "holdings"}}}}));
    EXPECT_EQ(moved["view"], "holdings");
    EXPECT_EQ(moved["surfaces"].size(), 6u);
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
    EXPECT_TRUE(app.wait_until([&] { return page_shown(app, state::View::Holdings); }));
    json there = served(agent.call(app, "get_app_state", {{"include_surfaces", false}}));
    EXPECT_EQ(there["view"], "holdings");
    EXPECT_EQ(there["surfaces"], json::array());

    // A surface change reaches the window's list.
    json changed = served(agent.call(app, "set_ui_preferences",
                                     {{"surface", "security.modules"},
                                      {"items", json::array({{{"id", "peers"}, {"visible", true}},
                                                             {{"id", "chart"}, {"visible", false}}})}}));
    EXPECT_EQ(changed["surface"]["items"][0]["id"], "peers");
    EXPECT_TRUE(app.wait_until([&] {
      const auto modules = s.layout.security_modules.get_untracked();
      return modules.size() > 1 && modules[0].id == "peers" && modules[0].visible &&
             modules[1].id == "chart" && !modules[1].visible;
    })) << "the window's security modules did not follow";

    // A tag the window does not have is refused naming it; the window stays.
    json no_tag = refused(agent.call(app, "show_in_app", {{"target", {{"tag", "Growth"}}}}, true));
    EXPECT_EQ(no_tag["code"], "not_found");
    EXPECT_EQ(no_tag["message"], "no tag named 'Growth'");
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);

    // With a dialog open the window is not moved, but still says where it is.
    s.nav.palette_open.set(true);
    json held = refused(agent.call(app, "show_in_app", {{"target", {{"view", "settings"}}}}, true));
    EXPECT_EQ(held["code"], "conflict");
    EXPECT_EQ(held["message"], "a dialog is open in Vek; ask the user to close it first");
    EXPECT_EQ(served(agent.call(app, "get_app_state", json::object()))["view"], "holdings");
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
    s.nav.palette_open.set(false);

    agent.finish(app);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
