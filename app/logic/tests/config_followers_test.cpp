/*
 * Drives the effects that carry settings from the configuration signal into the running window,
 * and the one that tells the crash hook which page is shown. The follower tests install the
 * effects on an empty app state, write new layers to `s.prefs.config`, then read the cells,
 * callbacks and signals. With a rebuild callback set, a base currency change takes two steps: the
 * write updates the cell and asks for a rebuild, and the shown base moves when a snapshot in that
 * currency is applied. Parsing rules and page codes are tested as plain functions, with no window
 * state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::window {
namespace {

using core::config::LayeredConfig;

// Puts the parsed text in the user layer alone. Text that does not parse fails the test and gives
// empty layers. It uses `EXPECT_TRUE` because GoogleTest's `ASSERT_` macros cannot be used in a
// function that returns a value.
LayeredConfig layers_of(std::string_view toml) {
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  LayeredConfig layers;
  if (table.ok()) layers.user = *table;
  return layers;
}

// Surrounding spaces are ignored, but the rest must be exactly "24/7": a zone after it turns the
// setting off, and so does a number in place of text.
TEST(ConfigFollowerRules, RoundTheClockForTheTrimmedText) {
  const std::pair<const char*, bool> cases[] = {
      {"network.market_hours = \"24/7\"", true},
      {"network.market_hours = \"24/7 \"", true},
      {"network.market_hours = \" 24/7\"", true},
      {"network.market_hours = \"24/7 ET\"", false},
      {"network.market_hours = \"09:30-16:00 ET\"", false},
      {"network.market_hours = 247", false},
      {"", false},
  };
  for (const auto& [toml, on] : cases) EXPECT_EQ(round_the_clock_from_config(layers_of(toml)), on) << toml;
}

// A value of the wrong type or out of range counts as missing. The interval must be a positive
// integer, or else it is 300, so the string "60" gives 300 and not 60. The daily resync is on
// unless the setting is a real boolean false; the string "no" leaves it on.
TEST(ConfigFollowerRules, IntervalAndDailyResyncFallBackQuietly) {
  const std::pair<const char*, uint64_t> intervals[] = {
      {"network.sync_interval_secs = 60", 60},
      {"network.sync_interval_secs = 0", 300},
      {"network.sync_interval_secs = -5", 300},
      {"network.sync_interval_secs = \"60\"", 300},
      {"", 300},
  };
  for (const auto& [toml, secs] : intervals)
    EXPECT_EQ(sync_interval_from_config(layers_of(toml)), secs) << toml;
  const std::pair<const char*, bool> resync[] = {
      {"sync.snaptrade_auto_daily = false", false},
      {"sync.snaptrade_auto_daily = true", true},
      {"sync.snaptrade_auto_daily = \"no\"", true},
      {"", true},
  };
  for (const auto& [toml, on] : resync) EXPECT_EQ(daily_resync_from_config(layers_of(toml)), on) << toml;
}

// The crash record names the page by its own code table, never by the page's number.
TEST(CrashPageCodes, EveryPageHasItsCodeAndTheRecordedName) {
  using state::View;
  // The codes are not consecutive: Security is 8 and Tag is 10, so a code cannot be worked out by
  // counting rows.
  const std::tuple<View, uint8_t, const char*> cases[] = {
      {View::Overview, 0, "overview"},
      {View::Holdings, 1, "holdings"},
      {View::Allocation, 2, "allocation"},
      {View::Performance, 3, "performance"},
      {View::Chart, 4, "chart"},
      {View::Transactions, 5, "transactions"},
      {View::Accounts, 6, "accounts"},
      {View::Settings, 7, "settings"},
      {View::Security, 8, "security"},
      {View::Tag, 10, "tag"},
      {View::Tags, 11, "tags"},
      {View::Notes, 12, "notes"},
      {View::ImportReview, 13, "import_review"},
  };
  // Fails when the number of pages changes and this table does not, so a new page cannot go
  // without a code and a name.
  ASSERT_EQ(std::size(cases), state::kViewCount);
  for (const auto& [view, code, name] : cases) {
    // Both directions are checked, page to code and code to name, because they are separate
    // functions that have to agree.
    EXPECT_EQ(crash_page_code(view), code) << name;
    EXPECT_EQ(panic_hook::view_name(code), name);
  }
}

// Points the configuration directory into a temporary home before the state is created. The
// state's signals belong to `scope`, so they must not be used after `TearDown` has disposed it.
struct FollowerFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  // The crash hook's directory, clock and recorded page belong to the process, not to the fixture,
  // so they are cleared for the tests that follow.
  void TearDown() override {
    scope.dispose();
    panic_hook::set_crash_dir(std::nullopt);
    panic_hook::set_clock_for_tests(nullptr);
    panic_hook::reset_for_tests();
  }
  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
};

TEST_F(FollowerFixture, TheBaseCurrencyFollowsOnlyARealChange) {
  ConfigFollowers f;
  f.base_currency = std::make_shared<BaseCurrencyCell>();
  std::vector<core::Currency> heard, rebuilt;
  f.base_currency_listener = [&](core::Currency c) { heard.push_back(c); };
  f.rebuild_snapshot = [&](core::Currency c) { rebuilt.push_back(c); };
  scope.run([&] { install_config_followers(s, f); });
  EXPECT_TRUE(rebuilt.empty()) << "the loaded currency is already the window's";

  s.prefs.config.set(layers_of("general.base_currency = \"EUR\""));
  // The layers differ but the currency does not, so neither the listener nor the rebuild may run a
  // second time.
  s.prefs.config.set(layers_of("general.base_currency = \"EUR\"\nother = 1"));
  EXPECT_EQ(f.base_currency->value, core::Currency::EUR);
  EXPECT_EQ(heard, std::vector<core::Currency>{core::Currency::EUR});
  EXPECT_EQ(rebuilt, std::vector<core::Currency>{core::Currency::EUR})
      << "saving EUR again starts no rebuild";
  // The shown figures are still the dollar snapshot's: what names their currency waits for
  // the one built in euros.
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
  // Stands in for the result of the rebuild, which the callback above merely recorded.
  state::PortfolioSnapshot in_euros;
  in_euros.base_currency = core::Currency::EUR;
  (void)window::apply_portfolio_snapshot(s, std::move(in_euros));
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::EUR);

  // The fallback to USD is itself a change from EUR, so it asks for the second rebuild.
  s.prefs.config.set(layers_of("general.base_currency = \"XYZ\""));
  EXPECT_EQ(f.base_currency->value, core::Currency::USD) << "an unknown code means USD";
  EXPECT_EQ(rebuilt.size(), 2u);
}

// From the switch until the snapshot built in the new base lands, the window waits for it
// (the pages say so); switching back to the base shown ends the wait, a snapshot in another
// base does not, and with no rebuild there is nothing to wait for.
TEST_F(FollowerFixture, TheWindowWaitsForFiguresInTheNewBaseUntilTheyLand) {
  ConfigFollowers f;
  f.base_currency = std::make_shared<BaseCurrencyCell>();
  // Does nothing, but its presence is what makes the window wait; the test lands the snapshots by
  // hand. No currency listener is set here, so the followers must cope with an empty one.
  f.rebuild_snapshot = [](core::Currency) {};
  scope.run([&] { install_config_followers(s, f); });
  const auto waiting = [&] { return s.portfolio.recomputing_in.get_untracked(); };
  const auto land = [&](core::Currency base) {
    state::PortfolioSnapshot built;
    built.base_currency = base;
    (void)window::apply_portfolio_snapshot(s, std::move(built));
  };
  EXPECT_EQ(waiting(), std::nullopt);

  s.prefs.config.set(layers_of("general.base_currency = \"EUR\""));
  EXPECT_EQ(waiting(), core::Currency::EUR);
  land(core::Currency::USD);  // a sync's build in the base shown
  EXPECT_EQ(waiting(), core::Currency::EUR);
  land(core::Currency::EUR);
  EXPECT_EQ(waiting(), std::nullopt);
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::EUR);

  // EUR is the base shown from here on and no snapshot lands, so the wait moves from GBP to CHF
  // and ends as soon as EUR is chosen again.
  s.prefs.config.set(layers_of("general.base_currency = \"GBP\""));
  EXPECT_EQ(waiting(), core::Currency::GBP);
  s.prefs.config.set(layers_of("general.base_currency = \"CHF\""));
  EXPECT_EQ(waiting(), core::Currency::CHF) << "the last asked for";
  s.prefs.config.set(layers_of("general.base_currency = \"EUR\""));
  EXPECT_EQ(waiting(), std::nullopt) << "back to the base the figures are in";
}

// With no snapshot to rebuild, nothing is shown in the old base: the shown base follows at once.
TEST_F(FollowerFixture, WithoutARebuildTheShownBaseFollowsAtOnce) {
  // Nothing is filled in, neither cells nor callbacks, so the followers have to treat each of them
  // as optional.
  ConfigFollowers f;
  scope.run([&] { install_config_followers(s, f); });
  s.prefs.config.set(layers_of("general.base_currency = \"GBP\""));
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::GBP);
  EXPECT_EQ(s.portfolio.recomputing_in.get_untracked(), std::nullopt);
}

// The realized gain is the lot method's: choosing another rebuilds the snapshot in the base
// currency shown; saving the same one, or anything else, does not.
TEST_F(FollowerFixture, AnotherLotMethodRebuildsTheSnapshot) {
  // The configuration and the shown base are both set to EUR before installing, so the first run
  // finds no currency change and any rebuild counted later comes from the lot method.
  s.prefs.config.set(layers_of("general.base_currency = \"EUR\""));
  s.portfolio.base_currency.set(core::Currency::EUR);
  ConfigFollowers f;
  f.base_currency = std::make_shared<BaseCurrencyCell>();
  std::vector<core::Currency> rebuilt;
  f.rebuild_snapshot = [&](core::Currency c) { rebuilt.push_back(c); };
  scope.run([&] { install_config_followers(s, f); });
  EXPECT_TRUE(rebuilt.empty()) << "the snapshot was built under the loaded method";

  // Each write replaces the whole configuration, so this line is repeated in all of them. Without
  // it the base would fall back to USD and start a rebuild of its own.
  const std::string euro = "general.base_currency = \"EUR\"\n";
  s.prefs.config.set(layers_of(euro + "network.sync_interval_secs = 60"));
  EXPECT_TRUE(rebuilt.empty()) << "another setting";
  s.prefs.config.set(layers_of(euro + "holdings.drawer.default_lot_method = \"lifo\""));
  EXPECT_EQ(rebuilt, std::vector<core::Currency>{core::Currency::EUR});
  s.prefs.config.set(layers_of(euro + "holdings.drawer.default_lot_method = \"lifo\"\nother = 1"));
  EXPECT_EQ(rebuilt.size(), 1u) << "the same method again";
  // Removing the setting counts as a change too, since the default differs from "lifo".
  s.prefs.config.set(layers_of(euro));
  EXPECT_EQ(rebuilt.size(), 2u) << "back to the default, first in first out";
}

TEST_F(FollowerFixture, TheLoopAndResyncCellsFollowWithoutARestart) {
  ConfigFollowers f;
  f.base_currency = std::make_shared<BaseCurrencyCell>();
  f.sync_loop = std::make_shared<SyncLoopCells>();
  f.daily_resync = std::make_shared<std::atomic<bool>>(false);
  // Both starting values, 1 here and false above, differ from the defaults 300 and true, so the
  // checks after installing can pass only if the first run wrote the cells.
  f.sync_loop->interval_secs = 1;
  scope.run([&] { install_config_followers(s, f); });
  EXPECT_EQ(f.sync_loop->interval_secs.load(), 300u) << "the installing run fills the cells";
  EXPECT_TRUE(f.daily_resync->load());

  s.prefs.config.set(layers_of(
      "[network]\nsync_interval_secs = 60\nmarket_hours = \"24/7\"\n[sync]\nsnaptrade_auto_daily = false\n"));
  EXPECT_EQ(f.sync_loop->interval_secs.load(), 60u);
  EXPECT_TRUE(f.sync_loop->round_the_clock.load());
  EXPECT_FALSE(f.daily_resync->load());

  // There is no `[sync]` section this time, so the resync goes back to its default instead of
  // keeping the earlier false.
  s.prefs.config.set(layers_of("[network]\nsync_interval_secs = 0\nmarket_hours = \"24/7 ET\"\n"));
  EXPECT_EQ(f.sync_loop->interval_secs.load(), 300u);
  EXPECT_FALSE(f.sync_loop->round_the_clock.load());
  EXPECT_TRUE(f.daily_resync->load()) << "a removed switch means on";
}

// Far apart, so the records of one test are no cascade.
std::atomic<int64_t> crash_clock_ms{1'000'000};
// Returns the time before the step: 1,000,000 ms on the first call, 1,060,000 on the next, so two
// readings are a minute apart.
int64_t crash_clock() { return crash_clock_ms.fetch_add(60'000); }

TEST_F(FollowerFixture, ACrashRecordNamesThePageShown) {
  // A page recorded earlier in this process would spoil the `<unknown>` check below.
  panic_hook::reset_for_tests();
  panic_hook::set_clock_for_tests(&crash_clock);
  const auto crash_dir = home.home() / "crashes";
  panic_hook::set_crash_dir(crash_dir);
  // Deletes the log before reporting, so the returned text holds this record alone and a page name
  // from an earlier one cannot match. Deleting a file that does not exist yet is no error.
  auto record_view = [&] {
    std::filesystem::remove(crash_dir / "crashes.log");
    panic_hook::report_caught({"test", ""});
    std::ifstream in(crash_dir / "crashes.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_NE(record_view().find("view: <unknown>"), std::string::npos) << "no page before the effect";
  // Set before the effect is installed, so the first record must come from its installing run; the
  // change to Notes then shows that it keeps following.
  s.nav.current_view.set(state::View::Holdings);
  scope.run([&] { install_crash_context_effect(s.nav); });
  EXPECT_NE(record_view().find("view: holdings\n"), std::string::npos) << "the page shown at installation";
  s.nav.current_view.set(state::View::Notes);
  EXPECT_NE(record_view().find("view: notes\n"), std::string::npos);
}

}  // namespace
}  // namespace vek::app::window
