/*
 * Checks how settings records are built from layered TOML, and what happens when a key is absent,
 * malformed or written in an unusual form. Text goes through parsed() to a reader and the
 * resulting record is compared, without any file. The tests of the load functions and of the notes
 * vault folder use ConfigFolder instead, which points the environment at a temporary folder; they
 * write a file before the call that is to see it. Where a fallback should warn or stay silent, a
 * log capture counts the records.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/support/config/preferences.h"
#include "app/logic/tests/startup_fakes.h"
#include "core/config/readers.h"
#include "log/log.h"

namespace vek::app::config {
namespace {

using core::config::ConfigArray;
using core::config::ConfigTable;
using core::config::LayeredConfig;

// Builds the two layers straight from text. The local layer sits above the user layer; left out,
// it is parsed from empty text and so sets no key. Both texts must be valid TOML, since value() is
// taken without a check; text that does not parse is tested through ConfigFolder.
LayeredConfig parsed(std::string_view user_toml, std::string_view local_toml = "") {
  LayeredConfig l;
  l.user = core::config::parse_toml(user_toml).value();
  l.local = core::config::parse_toml(local_toml).value();
  return l;
}

// A temporary configuration folder the loading readers see.
struct ConfigFolder {
  // home is already constructed when this body runs, so dir() may use it. The variable has to be
  // set before a load function is called, as it is what leads those functions to dir().
  ConfigFolder() {
    std::filesystem::create_directories(dir());
    home.env.set("VEK_CONFIG_DIR", dir().string());
  }
  std::filesystem::path dir() const { return home.home() / "config"; }
  // The temporary stream is closed at the end of the statement, so the text is written out before
  // the next load. Opening it truncates, so a second write to the same name replaces the earlier
  // settings instead of adding to them.
  void write(const char* file, std::string_view text) const { std::ofstream(dir() / file) << text; }
  testing::TempHome home;
};

TEST(PreferenceDefaults, TheRecordsCarryTheDocumentedDefaults) {
  // Every reader on an empty configuration gives the record's own defaults.
  LayeredConfig none;
  auto ui = ui_config_from_config(none);
  EXPECT_EQ(ui.theme, "One Dark Vek");
  EXPECT_FALSE(ui.hide_amounts);
  EXPECT_TRUE(ui.sidebar_overview_expanded && ui.sidebar_charts_expanded && ui.sidebar_tags_expanded);
  EXPECT_FALSE(ui.allocation_exclude_cash);
  EXPECT_EQ(ui.font_family, "@theme-default");
  EXPECT_EQ(palette_config_from_config(none), core::config::PaletteConfig{});
  auto notes = notes_config_from_config(none);
  EXPECT_EQ(notes.vault_dir, std::nullopt);
  EXPECT_TRUE(notes.readable_width);
  EXPECT_FALSE(notes.list_collapsed);
  EXPECT_TRUE(sidebar_config_from_config(none).pins.empty());
  auto search = search_config_from_config(none);
  EXPECT_EQ(search.index_path, "auto");
  EXPECT_EQ(search.prefix_cache_size, 200u);
  EXPECT_EQ(search.prefix_cache_ttl_sec, 300u);
  EXPECT_TRUE(search.rebuild_on_mismatch);
  EXPECT_TRUE(search.favorites.empty());
  auto alloc = allocation_config_from_config(none);
  EXPECT_EQ(alloc.default_scheme, "asset_class");
  EXPECT_EQ(alloc.target_drift_threshold, 0.02);
  EXPECT_EQ(alloc.center_summary, "value_change");
  EXPECT_TRUE(alloc.targets.empty());
  EXPECT_TRUE(alloc.session_filter_persist);
  EXPECT_FALSE(alloc.session_filter_clear_on_view_switch);
  EXPECT_EQ(alloc.last_session_filter, "");

  // The holdings settings when the table says nothing.
  core::config::HoldingsConfig h;
  EXPECT_EQ(h.default_view, core::config::HoldingsView::Grouped);
  EXPECT_EQ(h.default_sort, "market_value");
  EXPECT_EQ(h.allocation_mode, core::config::AllocationMode::Portfolio);
  // Column order is part of the default, since vectors compare element by element; a column added
  // or moved in the record has to be changed here too.
  EXPECT_EQ(h.columns,
            (std::vector<std::string>{"ticker", "name", "quantity", "price", "market_value", "cost_basis",
                                      "day_change", "sparkline", "gain_loss", "gain_loss_pct", "weight"}));
  EXPECT_TRUE(h.sticky_columns.empty());
  EXPECT_TRUE(h.drawer.enabled);
  EXPECT_EQ(h.drawer.default_range, "1Y");
  EXPECT_EQ(h.drawer.default_lot_method, "fifo");
  EXPECT_TRUE(h.drawer.show_dividends);
  EXPECT_EQ(h.drawer.dividend_history_size, 12u);
  EXPECT_TRUE(h.drawer.show_lots);
  EXPECT_FALSE(h.drawer.double_click_to_open);
  EXPECT_TRUE(h.sparkline.enabled);
  EXPECT_EQ(h.sparkline.days, 30u);
  EXPECT_EQ(h.sparkline.width_px, 96u);
  EXPECT_EQ(h.sparkline.height_px, 16u);
  EXPECT_EQ(h.sparkline.color, core::config::SparklineColor::Trend);
  EXPECT_TRUE(h.sparkline.show_tooltip);
  EXPECT_FALSE(h.sparkline.animate);
  EXPECT_EQ(h.filters.default_account_filter, "all");
  EXPECT_EQ(h.filters.default_type_filter, "all");
  EXPECT_EQ(h.filters.weight_threshold_pct, 0.0);
  EXPECT_EQ(h.filters.free_text, "");
  EXPECT_TRUE(h.saved_views.recall_default_on_start);

  // One key is enough for the table to be reported as found. Comparing with a default record that
  // differs in default_sort alone shows that the keys left out keep their defaults.
  auto only_sort = core::config::get_holdings(parsed("[holdings]\ndefault_sort = \"name\"\n"));
  ASSERT_TRUE(only_sort.found());
  core::config::HoldingsConfig expected;
  expected.default_sort = "name";
  EXPECT_EQ(*only_sort.get(), expected);
}

TEST(PreferenceReaders, AnyBadValueGivesTheWholeRecordItsDefaults) {
  core::config::UiConfig ui_defaults;
  core::config::SearchConfig search_defaults;
  core::config::SidebarConfig sidebar_defaults;
  core::config::AllocationConfig alloc_defaults;
  // The key holds a number where a table is expected, so there is no field to read.
  EXPECT_EQ(ui_config_from_config(parsed("ui = 3\n")), ui_defaults);
  EXPECT_EQ(sidebar_config_from_config(parsed("sidebar = \"pins\"\n")), sidebar_defaults);
  // theme is valid here, yet it is dropped together with the bad hide_amounts; keeping "Paper"
  // would give a half-read record.
  EXPECT_EQ(ui_config_from_config(parsed("[ui]\ntheme = \"Paper\"\nhide_amounts = \"yes\"\n")), ui_defaults);
  // A negative size must not wrap round to a huge one and, in the next check, 1.5 seconds must not
  // be cut to 1.
  EXPECT_EQ(search_config_from_config(parsed("[search]\nprefix_cache_size = -1\n")), search_defaults);
  EXPECT_EQ(search_config_from_config(parsed("[search]\nprefix_cache_ttl_sec = 1.5\n")), search_defaults);
  // The error sits one level down, in the targets table, and still costs the whole allocation
  // record.
  EXPECT_EQ(allocation_config_from_config(parsed("[allocation.targets]\nequity = \"60%\"\n")),
            alloc_defaults);
  // In turn: a pin without a kind, a kind in the wrong case, and a security pin without its
  // symbol.
  for (const char* pins : {"[{ symbol = \"AAPL\" }]", "[{ kind = \"Security\", symbol = \"AAPL\" }]",
                           "[{ kind = \"security\" }]"}) {
    // The recent security is well formed, so a result equal to the defaults shows that a bad pin
    // takes its sibling list down as well.
    std::string toml =
        std::string("[sidebar]\nrecent_securities = [{ symbol = \"MSFT\" }]\npins = ") + pins + "\n";
    EXPECT_EQ(sidebar_config_from_config(parsed(toml)), sidebar_defaults) << pins;
  }
}

TEST(PreferenceReaders, ValuesConvertAsTheirKeysSay) {
  auto ui = ui_config_from_config(parsed("[ui]\ntheme = \"Paper\"\nfont_size = 99\n"));
  EXPECT_EQ(ui.theme, "Paper");  // the unknown key is ignored

  // The whole number 5 is widened to 5.0 and is not limited to a fraction below 1. The targets
  // come out sorted by name, as std::map keeps them, whatever their order in the text.
  auto alloc = allocation_config_from_config(
      parsed("[allocation]\ntarget_drift_threshold = 5\n[allocation.targets]\nother = 0.1\nequity = 0.6\n"));
  EXPECT_EQ(alloc.target_drift_threshold, 5.0);
  EXPECT_EQ(alloc.targets, (std::map<std::string, double>{{"equity", 0.6}, {"other", 0.1}}));
  // An inline table and a table header are two spellings of the same TOML value, so they have to
  // give equal maps.
  auto inline_targets =
      allocation_config_from_config(parsed("[allocation]\ntargets = { other = 0.1, equity = 0.6 }\n"));
  EXPECT_EQ(inline_targets.targets, alloc.targets);

  auto sidebar =
      sidebar_config_from_config(parsed("[sidebar]\npins = [{ kind = \"security\", symbol = \"AAPL\" }, { "
                                        "kind = \"workspace\", id = \"ws-1\" }]\n"));
  ASSERT_EQ(sidebar.pins.size(), 2u);
  // get_if yields null when another alternative is held, so the ASSERT must come before sec is
  // dereferenced.
  auto* sec = std::get_if<core::config::SidebarPinConfig::Security>(&sidebar.pins[0].pin);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(sec->symbol, "AAPL");
  // name was left out of the pin: unlike symbol, it is optional and reads as empty.
  EXPECT_EQ(sec->name, "");

  // user.toml sets the theme, local.toml hide_amounts; local wins where both set a key.
  auto layered = ui_config_from_config(parsed("[ui]\ntheme = \"Paper\"\nfont_family = \"Inter\"\n",
                                              "[ui]\nhide_amounts = true\nfont_family = \"Mono\"\n"));
  EXPECT_EQ(layered.theme, "Paper");
  EXPECT_TRUE(layered.hide_amounts);
  EXPECT_EQ(layered.font_family, "Mono");
}

TEST(PreferenceReaders, ATableMayBeWrittenAsItsValuesInFieldOrder) {
  // Values are matched by position: "Paper" goes to theme and true to hide_amounts, and the fields
  // past the end of the array keep their defaults.
  auto ui = ui_config_from_config(parsed("ui = [\"Paper\", true]\n"));
  EXPECT_EQ(ui.theme, "Paper");
  EXPECT_TRUE(ui.hide_amounts);
  EXPECT_TRUE(ui.sidebar_overview_expanded);
  EXPECT_EQ(ui.font_family, "@theme-default");
  // The first seven values fit the record's fields by type and the eighth has no field to go to. A
  // surplus value counts as an error and drops the other seven too.
  EXPECT_EQ(ui_config_from_config(parsed("ui = [\"a\", true, true, true, true, false, \"f\", 8]\n")),
            core::config::UiConfig{});
  // Field order is the order the records are documented in, not the order of storage.
  auto search = search_config_from_config(parsed("search = [\"/idx\", 5, 6, false, [\"AAPL\"]]\n"));
  EXPECT_EQ(search.index_path, "/idx");
  EXPECT_EQ(search.prefix_cache_size, 5u);
  EXPECT_EQ(search.prefix_cache_ttl_sec, 6u);
  EXPECT_FALSE(search.rebuild_on_mismatch);
  EXPECT_EQ(search.favorites, std::vector<std::string>{"AAPL"});
  // The outer brackets stand for the sidebar table and the inner ones for its first field,
  // recent_securities; the entry itself is still written with keys.
  auto sidebar =
      sidebar_config_from_config(parsed("sidebar = [[{ symbol = \"MSFT\", name = \"Microsoft\" }]]\n"));
  ASSERT_EQ(sidebar.recent_securities.size(), 1u);
  EXPECT_EQ(sidebar.recent_securities[0].name, "Microsoft");
  // "five" lands on prefix_cache_size, which wants a number, so the valid "/idx" before it is lost
  // as well.
  EXPECT_EQ(search_config_from_config(parsed("search = [\"/idx\", \"five\"]\n")),
            core::config::SearchConfig{});
}

TEST(PreferenceReaders, LoadingReadsTheFilesAtEveryCall) {
  ConfigFolder folder;
  // No user.toml exists yet. The load after the write has to see the new file, so a result
  // remembered from this first call would fail the test.
  EXPECT_EQ(load_notes_config().vault_dir, std::nullopt);
  folder.write("user.toml", "[notes]\nvault_dir = \"/v\"\n");
  EXPECT_EQ(load_notes_config().vault_dir, std::optional<std::string>("/v"));
}

TEST(AppWideSettings, BaseCurrencyAndBenchmarkFallBackSilently) {
  struct Case {
    const char* toml;
    core::Currency currency;
    const char* benchmark;
  };
  // Surrounding blanks and letter case do not matter: " eur " gives EUR and " qqq " gives QQQ. An
  // unknown code, blank text or a number gives USD or SPY.
  const Case cases[] = {
      {"", core::Currency::USD, "SPY"},
      {"[general]\nbase_currency = \" eur \"\n[charts]\nbenchmark_symbol = \" qqq \"\n", core::Currency::EUR,
       "QQQ"},
      {"[general]\nbase_currency = \"XYZ\"\n[charts]\nbenchmark_symbol = \"   \"\n", core::Currency::USD,
       "SPY"},
      {"[general]\nbase_currency = \"\"\n[charts]\nbenchmark_symbol = \"\"\n", core::Currency::USD, "SPY"},
      {"[general]\nbase_currency = 978\n[charts]\nbenchmark_symbol = 5\n", core::Currency::USD, "SPY"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the records of one from counting against the next; it must
    // exist before the readers run.
    vek::log::Capture cap;
    auto layers = parsed(c.toml);
    EXPECT_EQ(base_currency(layers), c.currency) << c.toml;
    EXPECT_EQ(benchmark_symbol(layers), c.benchmark) << c.toml;
    EXPECT_TRUE(cap.records().empty());
  }
}

// A user layer that does not read is left out, warned about once however often the layers
// are read; the defaults stand.
TEST(AppWideSettings, AnUnreadableUserLayerIsWarnedOnceAndTheDefaultsStand) {
  ConfigFolder folder;
  // defaults.toml lies below user.toml. Its values differ from the built-in USD and SPY, so the
  // checks can tell falling back to this layer from losing every layer.
  folder.write("defaults.toml", "[general]\nbase_currency = \"EUR\"\n[charts]\nbenchmark_symbol = \"QQQ\"\n");
  EXPECT_EQ(load_base_currency(), core::Currency::EUR);
  // The table header is not closed, so this text is not valid TOML.
  folder.write("user.toml", "[general\n");
  vek::log::Capture cap;
  // This load and the next both meet the broken file, and still the count below must be 1 and not
  // 2.
  EXPECT_EQ(load_base_currency(), core::Currency::EUR);
  EXPECT_EQ(load_benchmark_symbol(), "QQQ");
  EXPECT_EQ(cap.count("configuration file not read: "), 1u);
}

TEST(NotesVaultFolder, FollowsTheSettingThenTheDataDirectory) {
  ConfigFolder folder;
  // Builds an environment that knows at most two variables. A data_dir of nullopt means the
  // variable is not set, while "" means set but empty. The inner lambda copies what it captures,
  // because the Env is used after this call's parameters are gone.
  auto env = [&](std::optional<std::string> data_dir, bool home) {
    return data::Env{[=](std::string_view name) -> std::optional<std::string> {
                       if (name == "VEK_DATA_DIR") return data_dir;
                       if (name == "HOME" && home) return "/home/u";
                       return std::nullopt;
                     },
                     [] { return std::optional<std::string>(); }};
  };
  EXPECT_EQ(services::notes_vault_dir(env("/data", false)), std::filesystem::path("/data/notes"));
  // An empty data directory still counts as set: joined with "notes" it gives a relative path
  // instead of no folder.
  EXPECT_EQ(services::notes_vault_dir(env("", false)), std::filesystem::path("notes"));
  EXPECT_EQ(services::notes_vault_dir(env(std::nullopt, true)),
            std::filesystem::path("/home/u/.local/share/vek/notes"));
  folder.write("user.toml", "[notes]\nvault_dir = \"  /srv/vault  \"\n");
  // The setting wins over the data directory and loses its outer blanks.
  EXPECT_EQ(services::notes_vault_dir(env("/data", false)), std::filesystem::path("/srv/vault"));
  // vault_dir is still /srv/vault here, yet with neither variable present there is no folder at
  // all.
  EXPECT_EQ(services::notes_vault_dir(env(std::nullopt, false)), std::nullopt);
  folder.write("user.toml", "[notes]\nvault_dir = \"~/v\"\n");
  // The tilde is passed on as written.
  EXPECT_EQ(services::notes_vault_dir(env("/data", false)), std::filesystem::path("~/v"));
  folder.write("user.toml", "[notes]\nvault_dir = \" \"\n");
  // A setting of blanks alone counts as unset, so the data directory decides again.
  EXPECT_EQ(services::notes_vault_dir(env("/data", false)), std::filesystem::path("/data/notes"));
}

TEST(HoldingsColumns, KnownIdsInOrderUnknownOnesWarned) {
  struct Case {
    const char* what;
    std::vector<std::string> columns;
    bool sparklines;
    std::vector<HoldingsColumn> expected;
    size_t warnings;
  };
  using C = HoldingsColumn;
  // Identifiers match exactly, so "Ticker" and " ticker" are both unknown and give two warnings.
  // In {"weight", "bogus", "pe"}, bogus is skipped with one warning and the other two close up in
  // order. A sparkline that is switched off is still a known identifier, so it goes without a
  // warning.
  const Case cases[] = {
      {"sparkline kept while on", {"ticker", "sparkline"}, true, {C::Ticker, C::Sparkline}, 0},
      {"sparkline dropped silently while off", {"ticker", "sparkline"}, false, {C::Ticker}, 0},
      {"case and blanks matter", {"Ticker", " ticker"}, true, {}, 2},
      {"unknown between known keeps order", {"weight", "bogus", "pe"}, true, {C::Weight, C::Pe}, 1},
      {"repeats kept", {"name", "name"}, true, {C::Name, C::Name}, 0},
      {"last identifiers",
       {"wk52_pos", "rev_cagr_3y", "market_value_native"},
       true,
       {C::Wk52Pos, C::RevCagr3y, C::MarketValueNative},
       0},
      {"empty", {}, true, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core::config::HoldingsConfig h;
    h.columns = c.columns;
    h.sparkline.enabled = c.sparklines;
    vek::log::Capture cap;
    EXPECT_EQ(holdings_columns(h), c.expected);
    auto records = cap.records();
    ASSERT_EQ(records.size(), c.warnings);
    for (const auto& r : records) {
      EXPECT_EQ(r.level, vek::log::Level::Warn);
      EXPECT_EQ(r.target, "vek::config");
      EXPECT_EQ(r.message, "unknown column in holdings config, ignoring");
      // Checked before the first field is read, as an empty list has no element 0.
      ASSERT_EQ(r.fields.size(), 1u);
      EXPECT_EQ(r.fields[0].first, "column");
    }
  }
  EXPECT_EQ(holdings_column_id(C::Ticker), "ticker");
  EXPECT_EQ(holdings_column_from_id("rev_cagr_3y"), C::RevCagr3y);
}

}  // namespace
}  // namespace vek::app::config
