/*
 * Checks how typed configuration sections are read from layered TOML and written back. Each getter
 * takes the layers and answers missing, invalid with a message, or found with a value in which
 * absent fields hold their defaults. The first test runs one table of malformed inputs through the
 * getters, the next three check partial and merged sections, and the last converts whole sections
 * to values and back without going through the layers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/config/config.h"
#include "core/config/sections.h"

namespace vek::core::config {
namespace {

// Fills only the user layer, the second of the three, so what a test reads comes from its own text
// or from the struct defaults. A parse error is recorded as a failure and an empty table goes on
// in its place, because ASSERT cannot be used in a function that returns a value.
LayeredConfig user_layer(std::string_view user) {
  auto t = parse_toml(user);
  EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message);
  return LayeredConfig{{}, t.ok() ? *t : ConfigTable{}, {}};
}

// The three answers every section gives, checked the same way for each.
struct SectionCase {
  // Used only in the failure text; which section is read is decided by the getter in the same row.
  const char* section;
  // A malformed value somewhere in the section, next to well-formed ones.
  const char* bad;
  // Expected text naming the fault.
  const char* bad_message;
  // Classification of the read: Missing / Invalid / Found (as 0 / 1 / 2).
  std::function<int(const LayeredConfig&, std::string*)> read;
};

// Each getter returns a ConfigRead of its own type; wrapping it in a function that returns a plain
// number lets them all sit in one array. The message is assigned on every call, so a text from an
// earlier read never lingers.
template <class R>
std::function<int(const LayeredConfig&, std::string*)> reader(ConfigRead<R> (*get)(const LayeredConfig&)) {
  return [get](const LayeredConfig& l, std::string* msg) {
    auto r = get(l);
    *msg = r.message();
    return r.missing() ? 0 : r.invalid() ? 1 : 2;
  };
}

TEST(ConfigSections, MissingAndMalformedSections) {
  // A wrong kind of value is reported as "invalid type" and a number outside the range as "invalid
  // value": 4294967296 is one more than a u32 holds, and -1 is below it. A scalar where a table
  // belongs is Invalid, not Missing. A pin is judged by its kind first, so one with a symbol but
  // no kind reports the missing kind.
  const SectionCase cases[] = {
      {"holdings", "[holdings]\ndefault_view = \"flat\"\n[holdings.sparkline]\ndays = \"30\"\n",
       "invalid type: string \"30\", expected u32", reader(get_holdings)},
      {"holdings", "[holdings]\ndefault_view = \"Grouped\"\n",
       "unknown variant `Grouped`, expected `grouped` or `flat`", reader(get_holdings)},
      {"holdings", "[holdings.drawer]\ndividend_history_size = -1\n",
       "invalid value: integer `-1`, expected u32", reader(get_holdings)},
      {"holdings", "[holdings.sparkline]\ndays = 4294967296\n",
       "invalid value: integer `4294967296`, expected u32", reader(get_holdings)},
      {"holdings", "[holdings]\ndrawer = 3\n", "invalid type: integer `3`, expected struct DrawerConfig",
       reader(get_holdings)},
      {"startup", "[startup]\ndefer_index_seed = \"no\"\nencryption = false\n",
       "invalid type: string \"no\", expected a boolean", reader(get_startup)},
      {"startup", "startup = 1\n", "invalid type: integer `1`, expected struct StartupConfig",
       reader(get_startup)},
      {"ui", "[ui]\ntheme = 5\n", "invalid type: integer `5`, expected a string", reader(get_ui)},
      {"motion", "[motion]\nscale = \"fast\"\n", "invalid type: string \"fast\", expected f64",
       reader(get_motion)},
      {"onboarding", "[onboarding]\nallow_replay = 1\n", "invalid type: integer `1`, expected a boolean",
       reader(get_onboarding)},
      {"palette", "[palette]\nfavorites = \"x\"\n", "invalid type: string \"x\", expected a sequence",
       reader(get_palette)},
      {"notes", "[notes]\nvault_dir = false\n", "invalid type: boolean `false`, expected a string",
       reader(get_notes)},
      {"sidebar", "[[sidebar.pins]]\nkind = \"security\"\nname = \"Apple\"\n", "missing field `symbol`",
       reader(get_sidebar)},
      {"sidebar", "[[sidebar.pins]]\nkind = \"tag\"\n",
       "unknown variant `tag`, expected `security` or `workspace`", reader(get_sidebar)},
      {"sidebar", "[[sidebar.pins]]\nsymbol = \"X\"\n", "missing field `kind`", reader(get_sidebar)},
      {"sidebar", "[[sidebar.recent_securities]]\nname = \"X\"\n", "missing field `symbol`",
       reader(get_sidebar)},
      {"search", "[search]\nrebuild_on_mismatch = \"yes\"\n",
       "invalid type: string \"yes\", expected a boolean", reader(get_search)},
      {"allocation", "[allocation.targets]\nequity = \"60%\"\n", "invalid type: string \"60%\", expected f64",
       reader(get_allocation)},
      {"performance", "[performance]\nsortino_target = \"x\"\n", "invalid type: string \"x\", expected f64",
       reader(get_performance)},
      {"import", "[import]\nskip_review_for_known_layouts = 0\n",
       "invalid type: integer `0`, expected a boolean", reader(get_import)},
  };
  for (const SectionCase& c : cases) {
    std::string msg;
    EXPECT_EQ(c.read(user_layer(""), &msg), 0) << c.section << " without a section is Missing";
    EXPECT_EQ(c.read(user_layer(c.bad), &msg), 1) << c.bad;
    // Compared in full, so any rewording of a message in the reader has to be repeated in the
    // table above.
    EXPECT_EQ(msg, c.bad_message) << c.bad;
  }
}

TEST(ConfigSections, HoldingsPartialKeepsDefaults) {
  // Keys the reader does not know are skipped at both levels, so a file with extra settings still
  // loads.
  auto r = get_holdings(user_layer(R"(
[holdings]
default_view = "flat"
columns = []
future_key = 1
[holdings.drawer]
enabled = false
unknown = "skipped"
[holdings.sparkline]
color = "accent"
[holdings.filters]
weight_threshold_pct = 1
)"));
  ASSERT_TRUE(r.found()) << r.message();
  // Starts from the defaults and changes only what the text sets, so the comparison below also
  // covers every field the text leaves out.
  HoldingsConfig expected;
  expected.default_view = HoldingsView::Flat;
  expected.columns.clear();  // an empty list is kept, not replaced by the defaults
  expected.drawer.enabled = false;
  expected.sparkline.color = SparklineColor::Accent;
  // The text has the integer 1; a floating-point field accepts it and holds 1.0.
  expected.filters.weight_threshold_pct = 1.0;
  EXPECT_EQ(*r.get(), expected);
  EXPECT_EQ(r.get()->drawer.default_range, "1Y");
  EXPECT_EQ(r.get()->drawer.dividend_history_size, 12u);
  // The default list is not empty, and without that the check of the kept empty list would prove
  // nothing.
  EXPECT_EQ(HoldingsConfig{}.columns.size(), 11u);
}

TEST(ConfigSections, HoldingsMergesAcrossLayers) {
  auto defaults =
      parse_toml("[holdings]\ndefault_view = \"flat\"\n[holdings.sparkline]\ndays = 7\nwidth_px = 50\n");
  auto user = parse_toml("[holdings.sparkline]\ndays = 90\n");
  // The sparkline table is in both layers and is merged key by key: the user's 90 days replace 7,
  // while the width of 50 survives from the layer below. Replacing the table whole would lose the
  // width.
  LayeredConfig l{*defaults, *user, {}};
  auto r = get_holdings(l);
  ASSERT_TRUE(r.found());
  EXPECT_EQ(r.get()->default_view, HoldingsView::Flat);
  EXPECT_EQ(r.get()->sparkline.days, 90u);
  EXPECT_EQ(r.get()->sparkline.width_px, 50u);
}

TEST(ConfigSections, WindowSectionsPartial) {
  auto l = user_layer(R"(
[motion]
scale = 2
[motion.flash]
other = 1
[notes]
list_collapsed = true
[[sidebar.pins]]
kind = "workspace"
id = "ws-1"
[[sidebar.pins]]
kind = "security"
symbol = "AAPL"
[[sidebar.recent_securities]]
symbol = "MSFT"
[performance]
var_confidence = 0.99
[allocation]
target_drift_threshold = 0
[allocation.targets]
equity = 0.6
cash = 0.1
[search]
prefix_cache_size = 0
)");
  auto motion = get_motion(l);
  ASSERT_TRUE(motion.found());
  EXPECT_EQ(motion.get()->scale, 2.0);
  // The flash table holds nothing but an unknown key, and its own field still gets the default.
  EXPECT_TRUE(motion.get()->flash.enabled);
  EXPECT_TRUE(motion.get()->enabled);

  auto notes = get_notes(l);
  ASSERT_TRUE(notes.found());
  // There is no default folder, so an absent key stays unset instead of becoming an empty string.
  EXPECT_FALSE(notes.get()->vault_dir.has_value());
  EXPECT_TRUE(notes.get()->readable_width);
  EXPECT_TRUE(notes.get()->list_collapsed);

  auto sidebar = get_sidebar(l);
  ASSERT_TRUE(sidebar.found()) << sidebar.message();
  // Asserted, not expected, because the lines below index into the list.
  ASSERT_EQ(sidebar.get()->pins.size(), 2u);
  // Pins of both kinds share one list and keep the order of the file.
  EXPECT_EQ(sidebar.get()->pins[0].pin,
            (decltype(SidebarPinConfig::pin){SidebarPinConfig::Workspace{"ws-1"}}));
  // The name is optional, unlike the symbol, and reads as empty when it is left out.
  EXPECT_EQ(sidebar.get()->pins[1].pin,
            (decltype(SidebarPinConfig::pin){SidebarPinConfig::Security{"AAPL", ""}}));
  EXPECT_EQ(sidebar.get()->recent_securities, (std::vector<RecentSecurityConfig>{{"MSFT", ""}}));

  auto perf = get_performance(l);
  ASSERT_TRUE(perf.found());
  EXPECT_EQ(perf.get()->risk_free_rate, 0.0);
  EXPECT_EQ(perf.get()->var_confidence, 0.99);
  EXPECT_FALSE(perf.get()->sortino_target.has_value());

  auto alloc = get_allocation(l);
  ASSERT_TRUE(alloc.found());
  // A stored 0 is a value like any other and must not be taken for "not set".
  EXPECT_EQ(alloc.get()->target_drift_threshold, 0.0);
  EXPECT_EQ(alloc.get()->targets, (std::map<std::string, double>{{"cash", 0.1}, {"equity", 0.6}}));
  EXPECT_EQ(alloc.get()->default_scheme, "asset_class");

  // The section keeps a stored 0; the prefix cache applies its own default when it reads the key.
  EXPECT_EQ(get_search(l).get()->prefix_cache_size, 0u);
  EXPECT_EQ(get_search(l).get()->prefix_cache_ttl_sec, 300u);

  // Other sections being present does not matter: this one is still missing, and value_or then
  // supplies the defaults.
  EXPECT_TRUE(get_import(l).missing());
  EXPECT_FALSE(get_import(l).value_or({}).skip_review_for_known_layouts);
  EXPECT_TRUE(get_startup(l).value_or({}).defer_index_seed);
}

TEST(ConfigSections, WholeSectionsRoundTrip) {
  MotionConfig motion;
  motion.scale = 1.5;
  ConfigValue mv = to_value(motion);
  // Every field is written, defaults included.
  const ConfigTable* mt = mv.as_table();
  ASSERT_NE(mt, nullptr);
  // Counts every key of the section, so a field added to or removed from MotionConfig changes this
  // number.
  EXPECT_EQ(mt->size(), 4u);
  EXPECT_TRUE(mt->count("flash"));
  EXPECT_EQ(read_motion(mv).value(), motion);

  SidebarConfig sidebar;
  sidebar.pins = {{SidebarPinConfig::Security{"AAPL", "Apple"}}, {SidebarPinConfig::Workspace{"ws-2"}}};
  sidebar.recent_securities = {{"MSFT", "Microsoft"}};
  ConfigValue sv = to_value(sidebar);
  EXPECT_EQ(read_sidebar(sv).value(), sidebar);
  // Pins are written as an array of tables, each with its kind.
  auto text = write_pretty(ConfigTable{{"sidebar", sv}});
  ASSERT_TRUE(text.ok());
  // The keys of a table come out in alphabetical order, kind, name, symbol, and this text depends
  // on it.
  EXPECT_NE(text->find("[[sidebar.pins]]\nkind = \"security\"\nname = \"Apple\"\nsymbol = \"AAPL\"\n"),
            std::string::npos)
      << *text;

  UiConfig ui;
  // Reading does not check the name against known themes, so an unknown one survives the round
  // trip.
  ui.theme = "No Such Theme";
  EXPECT_EQ(read_ui(to_value(ui)).value(), ui);
  PaletteConfig palette{{"a", "b"}, {"c"}};
  EXPECT_EQ(read_palette(to_value(palette)).value(), palette);
  SearchConfig search;
  search.favorites = {"AAPL"};
  EXPECT_EQ(read_search(to_value(search)).value(), search);
}

}  // namespace
}  // namespace vek::core::config
