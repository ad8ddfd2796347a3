/*
 * Drives the effects behind the position drawer and the security drawer by setting their target
 * signals and looking at what follows at once. When a drawer goes from closed to open, the effect
 * reads the lot method and range from user.toml into the selectors. While the drawer stays open, a
 * new target calls the loader but leaves the selectors alone. The loaders are callbacks in the
 * shared state, replaced here by recorders. Both drawers share one lot method signal, while each
 * has its own range.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/drawer_effects.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::window {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The state, a configuration folder of its own and recording drawer loaders.
struct DrawerFixture : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(config_dir());
    home.env.set("VEK_CONFIG_DIR", config_dir().string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The callback is held through a pointer, so a null pointer stands for having no loader; a
    // later test uses that.
    s.shared->callbacks.reads.load_position_drawer =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& security, const std::string& account) {
              position_loads.emplace_back(security, account);
            });
    s.shared->callbacks.reads.load_security_drawer =
        std::make_shared<const std::function<void(const std::string&, const Pairs&)>>(
            [this](const std::string& security, const Pairs& accounts) {
              security_loads.emplace_back(security, accounts);
            });
  }
  // The tests install their effects in this scope, so disposing it ends them while the recording
  // vectors they write to still exist.
  void TearDown() override { scope.dispose(); }
  std::filesystem::path config_dir() const { return home.home() / "config"; }
  // Each call replaces the whole file. The texts go in as given, which lets the tests use
  // different casing such as "LIFO" and "lifo".
  void settings(std::string_view lots, std::string_view range) const {
    std::ofstream(config_dir() / "user.toml") << "[holdings.drawer]\ndefault_lot_method = \"" << lots
                                              << "\"\ndefault_range = \"" << range << "\"\n";
  }
  // Sets the signals directly, as a choice made in the drawer would.
  void selectors(core::LotMethod lots, state::DrawerRange range) const {
    s.holdings.drawer_lot_method.set(lots);
    s.holdings.holdings_drawer_range.set(range);
    s.holdings.security_drawer_range.set(range);
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::vector<std::pair<std::string, std::string>> position_loads;
  std::vector<std::pair<std::string, Pairs>> security_loads;
};

TEST_F(DrawerFixture, APositionDrawerOpensOnTheSettingsAndKeepsAChoiceWhileItMoves) {
  using state::DrawerRange;
  settings("LIFO", "max");
  scope.run([&] { install_position_drawer_effect(s); });
  EXPECT_TRUE(position_loads.empty()) << "closed: nothing loads";

  // The target holds the account first and then the security, the reverse of the loader's
  // arguments. Both are strings, so the compiler would not notice a swap.
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "AAPL"));
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::Lifo);
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), DrawerRange::Max);
  EXPECT_EQ(position_loads, (std::vector<std::pair<std::string, std::string>>{{"AAPL", "acct-1"}}))
      << "the loader gets the security, then the account";

  // A choice made in the open drawer survives moving to another position and a reload of
  // the same one.
  selectors(core::LotMethod::SpecificId, DrawerRange::OneYear);
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-2", "MSFT"));
  // Setting an equal target still runs the effect, which makes three loads: the first opening, the
  // move to MSFT, and this repeat.
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-2", "MSFT"));
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::SpecificId);
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), DrawerRange::OneYear);
  EXPECT_EQ(position_loads.size(), 3u) << "the same subject again reloads";

  // Closing and reopening reads the settings afresh.
  settings("specific_id", "5y");
  // Closing loads nothing and does not touch the selectors. The new settings wait for the next
  // opening.
  s.overlays.holdings_drawer_target.set(std::nullopt);
  EXPECT_EQ(position_loads.size(), 3u);
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::SpecificId);
  // Moves both selectors away from the file's values while the drawer is closed, so finding
  // SpecificId and FiveYears afterwards proves that the reopening read the file.
  selectors(core::LotMethod::Fifo, DrawerRange::OneYear);
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-2", "MSFT"));
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::SpecificId);
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), DrawerRange::FiveYears);
}

TEST_F(DrawerFixture, ADrawerOpenAtConstructionOpensOnTheBuiltInDefaultsWithoutSettings) {
  // The table header is never closed, so the file is not valid TOML and no setting can be read
  // from it.
  std::ofstream(config_dir() / "user.toml") << "[holdings\nbroken";
  // Values other than the defaults, so that the reset to Fifo and OneYear can be seen.
  selectors(core::LotMethod::Lifo, state::DrawerRange::Max);
  // The target is set before the effect is installed, so the effect's first run already finds an
  // open drawer and must treat that as an opening.
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "AAPL"));
  s.shared->callbacks.reads.load_position_drawer = nullptr;
  scope.run([&] { install_position_drawer_effect(s); });
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::Fifo);
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), state::DrawerRange::OneYear)
      << "an unreadable table and no loader still reset the selectors";
}

TEST_F(DrawerFixture, TheSecurityDrawerLoadsTheAccountsHoldingTheSecurityNeighboursOnce) {
  // Keeping only the AAPL rows leaves acct-1, acct-1, acct-2, acct-1. Dropping repeats that stand
  // next to each other gives acct-1, acct-2, acct-1, so the last acct-1 stays even though that
  // account was listed before.
  s.portfolio.holding_rows.set({{"AAPL", "acct-1", "Brokerage", "AAPL", {}},
                                {"MSFT", "acct-1", "Brokerage", "MSFT", {}},
                                {"AAPL", "acct-1", "Brokerage", "AAPL", {}},
                                {"AAPL", "acct-2", "IRA", "AAPL", {}},
                                {"AAPL", "acct-1", "Brokerage", "AAPL", {}},
                                {"NVDA", "acct-3", "TFSA", "NVDA", {}}});
  settings("lifo", "5Y");
  scope.run([&] { install_security_drawer_effect(s); });

  s.overlays.security_drawer_target.set(state::SecurityTarget{"AAPL", "AAPL", "Apple"});
  ASSERT_EQ(security_loads.size(), 1u);
  EXPECT_EQ(security_loads[0].first, "AAPL");
  EXPECT_EQ(security_loads[0].second,
            (Pairs{{"acct-1", "Brokerage"}, {"acct-2", "IRA"}, {"acct-1", "Brokerage"}}))
      << "rows of other securities do not split a run of one account; another account does";
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::Lifo);
  EXPECT_EQ(s.holdings.security_drawer_range.get_untracked(), state::DrawerRange::FiveYears);

  // The effect uses the rows without depending on them; only a new target makes it run. The
  // emptied rows then serve the next step, where no account holds the security.
  s.portfolio.holding_rows.set({});
  EXPECT_EQ(security_loads.size(), 1u) << "a change of the rows alone does not reload";
  s.overlays.security_drawer_target.set(state::SecurityTarget{"GONE", "GONE", "Gone Inc"});
  ASSERT_EQ(security_loads.size(), 2u);
  EXPECT_EQ(security_loads[1], (std::pair<std::string, Pairs>{"GONE", {}})) << "loaded with no accounts";

  // A security that is not stored resets the selectors on opening and loads nothing.
  s.overlays.security_drawer_target.set(std::nullopt);
  // The file still says lifo, so Fifo here makes the reset on the next opening visible.
  selectors(core::LotMethod::Fifo, state::DrawerRange::OneYear);
  // The empty first field marks a security that is not stored. There is no id to load by, so the
  // loader is skipped, yet the opening still resets the selectors.
  s.overlays.security_drawer_target.set(state::SecurityTarget{"", "XYZ", "Not stored"});
  EXPECT_EQ(security_loads.size(), 2u);
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::Lifo);
}

}  // namespace
}  // namespace vek::app::window
