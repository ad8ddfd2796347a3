/*
 * Tests the texts the holdings settings are turned into and the effect that carries a reloaded
 * configuration to the page's signals. The fixture logs the name of each watched signal as it is
 * written, so a test can compare exactly which signals a reload touched. Every reload replaces the
 * whole user table, which means a key left out goes back to its default and counts as a change. A
 * second recorder collects the requests for fundamentals that new research columns cause.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/holdings_settings_sync.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/config/config.h"

namespace vek::app::window {
namespace {

// Three pure conversions checked by table. A filter text is trimmed and, unless it is blank or the
// whole word "all" in any case, becomes a list of one: "  RRSP " gives {"RRSP"}, and "allx" stays
// a value.
TEST(HoldingsSettingTexts, FilterValuesWeightsAndResearchColumns) {
  const std::pair<const char*, std::vector<std::string>> filters[] = {
      {"ALL", {}},
      {"aLl", {}},
      {" all\t", {}},
      {"\u00a0All\u3000", {}},  // Unicode white space around it
      {"", {}},
      {"  ", {}},
      {"all accounts", {"all accounts"}},
      {"  RRSP ", {"RRSP"}},
      {"allx", {"allx"}},
  };
  for (const auto& [text, want] : filters) EXPECT_EQ(parse_filter_value(text), want) << text;
  const std::pair<double, const char*> weights[] = {{2.5, "2.5"}, {5.0, "5"},         {0.0, ""},
                                                    {-1.0, ""},   {std::nan(""), ""}, {0.1, "0.1"}};
  // Zero, a negative number and NaN mean no bound and give an empty field. Other values print
  // without needless decimals, so 5.0 becomes "5".
  for (const auto& [pct, text] : weights) EXPECT_EQ(min_weight_text(pct), text) << pct;
  const std::pair<std::vector<std::string>, std::vector<std::string>> columns[] = {
      {{"ticker", "pe", "name", "rev_cagr_3y", "PE"}, {"pe", "rev_cagr_3y"}},
      {{"wk52_pos", "div_yield", "wk52_pos", "ev_ebitda", "fwd_pe"},
       {"wk52_pos", "div_yield", "wk52_pos", "ev_ebitda", "fwd_pe"}},
      {{"weight", " pe", "sparkline"}, {}},
      {{}, {}},
  };
  // Keeps the given order and repeats, and matches keys exactly: "PE" and " pe" are dropped while
  // "pe" stays.
  for (const auto& [given, want] : columns) EXPECT_EQ(research_columns(given), want) << given.size();
}

// Records instead of stubbing the page: the real signals are written, and effects beside them note
// each write.
struct SyncFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    s.shared->callbacks.reads.request_fundamentals =
        std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
            [this](const state::FundamentalsRequest& r) {
              // The request type is a variant. std::get throws if it holds anything but a list of
              // symbols.
              requests.push_back(std::get<std::vector<std::string>>(r));
            });
    // Mixed case, a repeated symbol and a blank one. From these four rows a request must name AAPL
    // and MSFT once each.
    s.portfolio.holding_rows.set({{"a", "x", "", "aapl", {}},
                                  {"b", "x", "", "AAPL", {}},
                                  {"c", "y", "", "msft", {}},
                                  {"d", "y", "", "", {}}});
    // Count every write of every page signal this effect may touch.
    scope.run([&] {
      watch(s.holdings.flat_view, "view");
      watch(s.holdings.search_text, "search");
      watch(s.holdings.account_filter, "accounts");
      watch(s.holdings.type_filter, "types");
      watch(s.holdings.min_weight, "weight");
      watch(s.holdings.drawer_lot_method, "lots");
      watch(s.holdings.holdings_drawer_range, "range");
      watch(s.holdings.security_drawer_range, "security range");
      install_holdings_settings_sync_effect(s);
    });
    // Creating an effect runs it once, which logs every watched name. Cleared here so the tests
    // see only writes made after set-up.
    writes.clear();
  }
  void TearDown() override { scope.dispose(); }
  template <class T>
  void watch(state::Signal<T> sig, std::string name) {
    // Tracks the signal without using its value, so the log tells that a write was announced but
    // not what was written.
    reactive::create_effect([sig, name, this] {
      sig.track();
      writes.push_back(name);
    });
  }
  // Sets the complete configuration anew. The effect therefore has to compare old and new settings
  // itself to find what changed.
  void reload(std::string_view toml) {
    core::config::LayeredConfig layers;
    auto table = core::config::parse_toml(toml);
    ASSERT_TRUE(table.ok()) << toml;
    layers.user = *table;
    s.prefs.config.set(layers);
  }
  // What changed since the last call.
  std::vector<std::string> taken() { return std::exchange(writes, {}); }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::vector<std::string> writes;
  std::vector<std::vector<std::string>> requests;
};

// The cases form a chain: each expected list is the difference from the case before, so moving or
// removing one changes its successor's result. The step to "etf" and 2.5, for instance, also drops
// "bank" and " RRSP ", hence "search" and "accounts" beside "types" and "weight".
TEST_F(SyncFixture, EachChangedDefaultReachesOnlyItsOwnSignal) {
  reload("");
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "an unchanged reload writes nothing";
  reload("[holdings]\ndefault_sort = \"ticker\"\n");
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "a field nobody follows";

  struct Case {
    const char* toml;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"[holdings]\ndefault_view = \"flat\"\n", {"view"}},
      // Each reload is the whole table: the view goes back to its default.
      {"[holdings.filters]\nfree_text = \"bank\"\n", {"view", "search"}},
      {"[holdings.filters]\nfree_text = \"bank\"\ndefault_account_filter = \"ALL\"\n", {"accounts"}},
      {"[holdings.filters]\nfree_text = \"bank\"\ndefault_account_filter = \" RRSP \"\n", {"accounts"}},
      {"[holdings.filters]\ndefault_type_filter = \"etf\"\nweight_threshold_pct = 2.5\n",
       {"search", "accounts", "types", "weight"}},
      {"[holdings.drawer]\ndefault_lot_method = \"SPECIFIC_ID\"\n", {"types", "weight", "lots"}},
      {"[holdings.drawer]\ndefault_lot_method = \"SPECIFIC_ID\"\ndefault_range = \"max\"\n",
       {"range", "security range"}},
      {"", {"lots", "range", "security range"}},
  };
  for (const auto& c : cases) {
    reload(c.toml);
    if (std::string_view(c.toml).find("ALL") != std::string_view::npos) {
      EXPECT_TRUE(s.holdings.account_filter.get_untracked().empty()) << "ALL clears the filter";
    }
    // Compares names and their order, and empties the log for the next case. One range setting
    // feeds both drawers, so "range" and "security range" appear together.
    EXPECT_EQ(taken(), c.written) << c.toml;
  }
  // The chain checked which signals were written; this reload checks the values they receive, such
  // as " RRSP " arriving trimmed.
  reload(
      "[holdings.filters]\ndefault_account_filter = \" RRSP \"\nweight_threshold_pct = 2.5\n"
      "[holdings.drawer]\ndefault_lot_method = \"SPECIFIC_ID\"\ndefault_range = \"max\"\n");
  EXPECT_EQ(s.holdings.account_filter.get_untracked(), std::vector<std::string>{"RRSP"});
  EXPECT_EQ(s.holdings.min_weight.get_untracked(), "2.5");
  EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::SpecificId);
  EXPECT_EQ(s.holdings.security_drawer_range.get_untracked(), state::DrawerRange::Max);
  // None of the reloads touched the columns, so no fundamentals were asked for.
  EXPECT_TRUE(requests.empty());
}

// The counts are running totals. Adding "pe" asks once; reordering or adding a plain column asks
// nothing; "fwd_pe" in place of "pe" is new and asks again; removing it doesn't.
TEST_F(SyncFixture, ANewResearchColumnAsksForFundamentalsOfEveryHeldSymbolOnce) {
  const std::pair<const char*, size_t> steps[] = {
      {"[holdings]\ncolumns = [\"ticker\", \"pe\"]\n", 1},
      {"[holdings]\ncolumns = [\"pe\", \"ticker\"]\n", 1},
      {"[holdings]\ncolumns = [\"pe\", \"ticker\", \"name\"]\n", 1},
      {"[holdings]\ncolumns = [\"fwd_pe\", \"ticker\", \"name\"]\n", 2},
      {"[holdings]\ncolumns = [\"ticker\", \"name\"]\n", 2},
  };
  for (const auto& [toml, count] : steps) {
    reload(toml);
    EXPECT_EQ(requests.size(), count) << toml;
  }
  // Stops the test before indexing into an empty list.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0], (std::vector<std::string>{"AAPL", "MSFT"}));
}

}  // namespace
}  // namespace vek::app::window
