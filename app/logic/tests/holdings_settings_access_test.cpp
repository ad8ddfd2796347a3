// The holdings settings as the window reads them, falling back to the defaults as a whole,
// and the open, close and listed tests of the two side drawers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {

// Needs no temporary directory, because configurations are parsed from text and set straight into
// the preferences signal.
struct HoldingsAccessFixture : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }
  // Replaces all layers with a single user layer, so nothing carries over from an earlier call.
  // ASSERT_TRUE leaves only this helper: on a parse error the test is marked failed but goes on
  // with the previous configuration.
  void user_toml(std::string_view toml) {
    core::config::LayeredConfig layers;
    auto table = core::config::parse_toml(toml);
    ASSERT_TRUE(table.ok()) << toml;
    layers.user = *table;
    s.prefs.config.set(layers);
  }
  reactive::Scope scope;
  state::AppState s;
};

TEST_F(HoldingsAccessFixture, AWrongTypedValueGivesTheDefaultsAsAWhole) {
  // The text "30" stands where a number is expected. That one wrong type discards the valid
  // default_sort too, so a reader gets either all settings or all defaults.
  user_toml("[holdings]\ndefault_sort = \"name\"\n[holdings.sparkline]\ndays = \"30\"\n");
  const core::config::HoldingsConfig got = holdings::holdings_config(s.prefs);
  EXPECT_EQ(got, core::config::HoldingsConfig{});
  EXPECT_EQ(got.default_sort, "market_value");  // not the valid key beside the broken one
  EXPECT_EQ(got.columns.size(), 11u);
  EXPECT_EQ(got.sparkline.days, 30u);
  EXPECT_TRUE(got.drawer.enabled);
  EXPECT_FALSE(got.drawer.double_click_to_open);

  // The same key without the broken neighbour is honoured, which pins the fallback above on the
  // wrong type.
  user_toml("[holdings]\ndefault_sort = \"name\"\n");
  EXPECT_EQ(holdings::holdings_config(s.prefs).default_sort, "name");
  // A file without a holdings table is no error and also gives the defaults.
  user_toml("[ui]\ntheme = \"x\"\n");
  EXPECT_EQ(holdings::holdings_config(s.prefs), core::config::HoldingsConfig{});
}

TEST_F(HoldingsAccessFixture, DrawersOpenCloseAndListedTargets) {
  const state::OverlayState& o = s.overlays;
  o.holdings_drawer_target.set(window::HoldingTarget{"acct-1", "sec-1"});
  o.security_drawer_target.set(state::SecurityTarget{"sec-2", "MSFT", "Microsoft"});
  // Set so that closing the holdings drawer can be seen to clear the selection along with its own
  // target.
  o.drawer_selection.set(state::SecurityTarget{"sec-1", "AAPL", "Apple"});
  window::close_holdings_drawer(o);
  EXPECT_FALSE(o.holdings_drawer_target.get_untracked());
  EXPECT_FALSE(o.drawer_selection.get_untracked());
  window::close_security_drawer(o);
  window::close_security_drawer(o);  // already closed: nothing else changes
  EXPECT_FALSE(o.security_drawer_target.get_untracked());

  data::repo::HoldingSnapshot snap;
  snap.account_id = core::AccountId("acct-1");
  snap.security_id = core::SecurityId("sec-1");
  const std::vector<data::repo::HoldingSnapshot> stored = {snap};
  // Account and security must both match. The next two checks change one of them at a time, then
  // come a missing target and an empty list.
  EXPECT_TRUE(window::drawer_target_listed(window::HoldingTarget{"acct-1", "sec-1"}, stored));
  EXPECT_FALSE(window::drawer_target_listed(window::HoldingTarget{"acct-2", "sec-1"}, stored));
  EXPECT_FALSE(window::drawer_target_listed(window::HoldingTarget{"acct-1", "sec-9"}, stored));
  EXPECT_FALSE(window::drawer_target_listed(std::nullopt, stored));
  EXPECT_FALSE(window::drawer_target_listed(window::HoldingTarget{"acct-1", "sec-1"}, {}));
}

}  // namespace
}  // namespace vek::app
