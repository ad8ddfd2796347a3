/*
 * Checks how the application state is built, once from startup data and once empty, and how the
 * settings in user.toml reach its signals. The fixture gives each test a temporary home, points
 * VEK_CONFIG_DIR at a folder inside it and creates states in a scope that is disposed afterwards.
 * A test writes user.toml first and builds the state second, so each rewrite is seen by the next
 * state built. The last test needs no state and parses its configuration from text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/state/app_state.h"
#include "log/log.h"

namespace vek::app::state {
namespace {

// A configuration folder of its own and a reactive scope the state's signals live in.
struct StateFixture : ::testing::Test {
  // The folder has to exist before a test writes user.toml, since opening a file for writing does
  // not create its folder.
  void SetUp() override {
    std::filesystem::create_directories(config_dir());
    home.env.set("VEK_CONFIG_DIR", config_dir().string());
    scope = reactive::Scope::root().child();
  }
  // Runs before the fixture's members are destroyed, so the signals end while the temporary home
  // is still there.
  void TearDown() override { scope.dispose(); }
  std::filesystem::path config_dir() const { return home.home() / "config"; }
  // Opening the file empties it, so each call replaces the whole configuration. The temporary
  // stream closes at the end of the statement, which puts the text on disk before the next state
  // is built.
  void write_user_toml(std::string_view text) const { std::ofstream(config_dir() / "user.toml") << text; }

  // Two holdings and one transaction: the tests below count on these numbers. The data is moved
  // into the state, which is created inside the scope.
  AppState full() {
    StartupData d;
    d.holding_rows = {{"AAPL", "acct", "Brokerage", "AAPL", "Apple"},
                      {"MSFT", "acct", "Brokerage", "MSFT", {}}};
    TransactionRow row;
    row.id = "t1";
    row.account_id = "acct";
    row.security_id = "AAPL";
    d.transaction_rows = {row};
    d.total_value_text = "$1,234.00";
    d.change_text = "+$4.00 (0.32%)";
    d.brokerage_linking_configured = true;
    return scope.run([&] { return AppState::create(std::move(d)); });
  }
  AppState empty() {
    return scope.run([] { return AppState::create_empty(); });
  }

  testing::TempHome home;
  reactive::Scope scope;
};

TEST_F(StateFixture, BothConstructorsCreateTheSameMembersInTheSameOrder) {
  AppState a = full();
  AppState b = empty();
  // Compares the names in order, so a member that one constructor leaves out or creates at another
  // place fails here.
  EXPECT_EQ(a.member_names(), b.member_names());
  // Two empty lists would be equal as well; this bound rules that out.
  EXPECT_GT(a.member_names().size(), 100u);
  // Every name once, so a reordering cannot hide behind a repeat.
  std::set<std::string> unique(a.member_names().begin(), a.member_names().end());
  EXPECT_EQ(unique.size(), a.member_names().size());
  EXPECT_EQ(a.member_names().front(), "current_view");
  EXPECT_EQ(a.member_names().back(), "update_check_request");
}

TEST_F(StateFixture, TheEmptyStateShowsNothingLoaded) {
  AppState s = empty();
  EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "$0.00");
  EXPECT_EQ(s.portfolio.change_text.get_untracked(), "$0.00 (0.00%)");
  EXPECT_TRUE(s.portfolio.holding_rows.get_untracked().empty());
  EXPECT_TRUE(s.portfolio.transaction_rows.get_untracked().empty());
  EXPECT_EQ(s.portfolio.snapshot_row_count.get_untracked(), 0u);
  // Empty here, whereas the full state falls back to SPY when its configuration cannot be read.
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "");  // not read
  EXPECT_FALSE(s.shared->background.has_value());
  EXPECT_FALSE(s.shared->brokerage_linking_configured);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Overview);
}

TEST_F(StateFixture, TheFullStateCarriesTheStartupDataAndTheDefaults) {
  // Both values differ from the defaults USD and SPY, so finding them in the state shows that the
  // file was read.
  write_user_toml("[general]\nbase_currency = \"CHF\"\n[charts]\nbenchmark_symbol = \"qqq\"\n");
  AppState s = full();
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Overview);
  EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "$1,234.00");
  EXPECT_EQ(s.portfolio.holding_rows.get_untracked().size(), 2u);
  // The startup data gives no such count; it agrees with the two holding rows.
  EXPECT_EQ(s.portfolio.snapshot_row_count.get_untracked(), 2u);
  EXPECT_EQ(s.portfolio.transaction_rows.get_untracked().size(), 1u);
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::CHF);
  // Written as "qqq" in the file and raised to capitals on the way in.
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "QQQ");
  EXPECT_TRUE(s.shared->brokerage_linking_configured);
  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked().size(), 26u);
  EXPECT_EQ(s.layout.overview_layout.get_untracked().size(), 7u);
  EXPECT_EQ(s.layout.overview_preset.get_untracked(), "Default");
  EXPECT_EQ(s.layout.valuation_multiple.get_untracked(), "pe_ltm");
  EXPECT_EQ(s.layout.security_price_range.get_untracked(), 1);
  EXPECT_EQ(s.prefs.ui_font_family.get_untracked(), "@theme-default");
  EXPECT_EQ(s.prefs.motion.get_untracked(), core::config::MotionConfig{});
  EXPECT_EQ(s.prefs.theme.get_untracked(), core::theme::built_in_default());
  // The test configures no keymap, so these bindings come from the defaults.
  EXPECT_FALSE(s.keys.keymap.get_untracked()->bindings.empty());
  EXPECT_EQ(s.chart.range.get_untracked(), TimeRange::All);
  EXPECT_EQ(s.chart.side_panel.get_untracked(), kChartSidePanelClosed);
  EXPECT_EQ(s.group.limit.get_untracked(), 2u);
  EXPECT_EQ(s.nav.prebuild.size(), kViewCount);
  // A copy refers to the same cells.
  AppState copy = s;
  copy.nav.current_view.set(View::Notes);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Notes);
}

TEST_F(StateFixture, ThePrefixCacheSizeFollowsTheConfiguration) {
  struct Case {
    const char* toml;
    uint64_t capacity;
    int64_t ttl;
  };
  // Zero is not taken as a size or a lifetime: it gives 200 and 300, just as a missing setting
  // does. The last case shows that a capacity of 1 is accepted.
  const Case cases[] = {
      {"", 200, 300},
      {"[search]\nprefix_cache_size = 0\nprefix_cache_ttl_sec = 0\n", 200, 300},
      {"[search]\nprefix_cache_size = 1\nprefix_cache_ttl_sec = 60\n", 1, 60},
  };
  for (const auto& c : cases) {
    write_user_toml(c.toml);
    AppState s = full();
    EXPECT_EQ(s.shared->prefix_cache->capacity(), c.capacity) << c.toml;
    EXPECT_EQ(s.shared->prefix_cache->ttl().count(), c.ttl) << c.toml;
  }
  // The empty state reads the cache settings too. With room for one entry, inserting "b" pushes
  // out "a".
  write_user_toml("[search]\nprefix_cache_size = 1\n");
  AppState s = empty();
  s.shared->prefix_cache->insert("a", {});
  s.shared->prefix_cache->insert("b", {});
  EXPECT_FALSE(s.shared->prefix_cache->get("a"));
  EXPECT_TRUE(s.shared->prefix_cache->get("b"));
}

TEST_F(StateFixture, TheHoldingsPageStartsFromItsFilterSettings) {
  struct Case {
    std::string filters;  // the [holdings.filters] table
    std::string weight, search;
    std::vector<std::string> accounts, types;
  };
  // The weight becomes the text of the filter field: 0 gives an empty field, 2.5 gives "2.5" and
  // 5.0 gives "5". The word "all" in either case means no filter and so an empty list, and the
  // spaces around " acct-rrsp " are dropped.
  const std::vector<Case> cases = {
      {"weight_threshold_pct = 0\n", "", "", {}, {}},
      {"weight_threshold_pct = 2.5\nfree_text = \"bank\"\n", "2.5", "bank", {}, {}},
      {"weight_threshold_pct = 5.0\ndefault_account_filter = \"ALL\"\ndefault_type_filter = \"all\"\n",
       "5",
       "",
       {},
       {}},
      {"default_account_filter = \" acct-rrsp \"\ndefault_type_filter = \"etf\"\n",
       "",
       "",
       {"acct-rrsp"},
       {"etf"}},
  };
  for (const Case& c : cases) {
    write_user_toml("[holdings.filters]\n" + c.filters);
    // Builds both kinds of state after the file is written, since each must start from the same
    // filters.
    for (const AppState& s : {full(), empty()}) {
      EXPECT_EQ(s.holdings.min_weight.get_untracked(), c.weight) << c.filters;
      EXPECT_EQ(s.holdings.search_text.get_untracked(), c.search) << c.filters;
      EXPECT_EQ(s.holdings.account_filter.get_untracked(), c.accounts) << c.filters;
      EXPECT_EQ(s.holdings.type_filter.get_untracked(), c.types) << c.filters;
    }
  }
}

TEST_F(StateFixture, ABrokenHoldingsTableStillBuildsTheState) {
  // A valid value first: it shows that the setting is honoured, so the grouped view in the next
  // two checks is a fallback and not just a setting nobody reads.
  write_user_toml("[holdings]\ndefault_view = \"flat\"\n");
  EXPECT_TRUE(full().holdings.flat_view.get_untracked());
  write_user_toml("[holdings]\ndefault_view = \"sideways\"\n");
  EXPECT_FALSE(full().holdings.flat_view.get_untracked());  // the defaults: grouped
  // Here the whole table is replaced by a number, which must not keep the state from being built.
  write_user_toml("holdings = 7\n");
  EXPECT_FALSE(empty().holdings.flat_view.get_untracked());
}

TEST_F(StateFixture, UnreadableConfigurationGivesEveryDefault) {
  // The bracket is never closed, so the file as a whole cannot be parsed and no setting from it is
  // usable.
  write_user_toml("[general\n");
  // Has to exist before the state is built, because the message is logged during that step. The
  // count of 1 means one report for the file, however many settings fall back.
  vek::log::Capture cap;
  AppState s = full();
  EXPECT_EQ(cap.count("configuration file not read: "), 1u);
  EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "SPY");
  EXPECT_EQ(s.shared->prefix_cache->capacity(), 200u);
  EXPECT_EQ(s.chart.inspector_tab.get_untracked(), InspectorTab::Indicators);
}

TEST(InspectorTabSetting, ReadIgnoringAsciiCaseAndPadding) {
  struct Case {
    const char* toml;
    InspectorTab tab;
  };
  // Padding covers spaces and a tab, and capitals are accepted. An unknown name, a value of the
  // wrong type and a missing key all give Indicators.
  const Case cases[] = {
      {"[charts.inspector]\nlast_tab = \"EVENTS\"\n", InspectorTab::Events},
      {"[charts.inspector]\nlast_tab = \"objects\"\n", InspectorTab::Objects},
      {"[charts.inspector]\nlast_tab = \" events \"\n", InspectorTab::Events},
      {"[charts.inspector]\nlast_tab = \"\tObjects\"\n", InspectorTab::Objects},
      {"[charts.inspector]\nlast_tab = \"drawings\"\n", InspectorTab::Indicators},
      {"[charts.inspector]\nlast_tab = 1\n", InspectorTab::Indicators},
      {"", InspectorTab::Indicators},
  };
  for (const auto& c : cases) {
    core::config::LayeredConfig l;
    // Only the user layer is filled. The text must be valid TOML for value() to succeed; even the
    // case with a number is, so the wrong type reaches the function under test.
    l.user = core::config::parse_toml(c.toml).value();
    EXPECT_EQ(inspector_tab_from_config(l), c.tab) << c.toml;
  }
}

}  // namespace
}  // namespace vek::app::state
