/*
 * Parses TOML text into tables, stacks them as defaults, user and local layers, then checks
 * merging and dotted lookup on the result. The writer is checked by parsing its output again and
 * comparing it with the table it came from. The typed readers run on the layers and must tell a
 * value, a missing key and an invalid value apart.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/config/config.h"
#include "core/config/readers.h"
#include "test_data_dir.h"

namespace vek::core::config {
namespace {

// A parse failure is recorded without ending the test, and an empty table stands in, so mismatches
// reported after it may only be its consequences.
ConfigTable toml(std::string_view text) {
  auto r = parse_toml(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? *r : ConfigTable{};
}

LayeredConfig layers(std::string_view defaults, std::string_view user, std::string_view local = "") {
  return LayeredConfig{toml(defaults), toml(user), toml(local)};
}

// Binary mode keeps line endings as stored, which the exact comparison needs. A file that cannot
// be opened gives an empty string, so a wrong path shows up as a mismatch.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LayeredConfig, MergeAndDottedLookup) {
  struct Case {
    const char* name;
    const char* defaults;
    const char* user;
    const char* local;
    const char* key;
    std::optional<ConfigValue> expected;
  };
  // Only tables merge key by key; an array or scalar from a higher layer replaces the value
  // beneath it whole. So holdings = 5 over a [holdings] table also hides holdings.default_view.
  // Keys split at every dot, empty segments included: a..b goes through a, the empty name, then b.
  const Case cases[] = {
      {"nothing anywhere", "", "", "", "network.sync_interval_secs", std::nullopt},
      {"sibling keys from two layers merge", "[network]\nsync_interval_secs = 300\n",
       "[network]\nmarket_hours = \"24/7\"\n", "", "network.sync_interval_secs", ConfigValue(300)},
      {"…and the other one", "[network]\nsync_interval_secs = 300\n", "[network]\nmarket_hours = \"24/7\"\n",
       "", "network.market_hours", ConfigValue("24/7")},
      {"arrays replace whole", "xs = [1, 2, 3]\n", "xs = [9]\n", "", "xs", ConfigValue(ConfigArray{9})},
      {"scalar over table", "[holdings]\ndefault_view = \"flat\"\n", "holdings = 5\n", "", "holdings",
       ConfigValue(5)},
      {"nothing below a scalar", "[holdings]\ndefault_view = \"flat\"\n", "holdings = 5\n", "",
       "holdings.default_view", std::nullopt},
      {"through a string", "a = \"x\"\n", "", "", "a.b", std::nullopt},
      {"empty key is the key \"\"", "\"\" = 1\n", "", "", "", ConfigValue(1)},
      {"empty middle segment", "[a.\"\"]\nb = 2\n", "", "", "a..b", ConfigValue(2)},
      {"local wins over user and defaults", "k = 1\n", "k = 2\n", "k = 3\n", "k", ConfigValue(3)},
      {"defaults alone", "[x]\ny = true\n", "", "", "x.y", ConfigValue(true)},
      {"deep tables merge", "[a.b]\nc = 1\nd = 1\n", "[a.b]\nd = 2\n", "", "a.b",
       ConfigValue(ConfigTable{{"c", 1}, {"d", 2}})},
  };
  for (const Case& c : cases) {
    LayeredConfig l = layers(c.defaults, c.user, c.local);
    ConfigTable merged = l.merged();
    const ConfigValue* got = get_dotted(merged, c.key);
    if (c.expected) {
      // Fatal because the next line dereferences got; it ends the whole test, so later cases do
      // not run.
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(*got, *c.expected) << c.name;
    } else {
      EXPECT_EQ(got, nullptr) << c.name;
    }
  }
}

TEST(LayeredConfig, MergeLeavesLayersUntouched) {
  LayeredConfig l = layers("[a]\nx = 1\n", "[a]\ny = 2\n");
  // The copy is taken before merging, so a merge that wrote y into the defaults' own table would
  // show.
  LayeredConfig before = l;
  (void)l.merged();
  EXPECT_EQ(l, before);
}

TEST(LayeredConfig, SetDottedCreatesAndReplaces) {
  ConfigTable t = toml("a = \"x\"\n[keep]\nz = 1\n");
  // The string at a cannot hold children, so it gives way to a table holding b, which holds c.
  set_dotted(t, "a.b.c", ConfigValue(1));
  set_dotted(t, "keep", ConfigValue("flat"));
  set_dotted(t, "n..m", ConfigValue(true));
  EXPECT_EQ(*get_dotted(t, "a.b.c"), ConfigValue(1));
  EXPECT_EQ(*get_dotted(t, "keep"), ConfigValue("flat"));
  EXPECT_EQ(*get_dotted(t, "n..m"), ConfigValue(true));
}

TEST(TomlText, ParseErrorCarriesPosition) {
  auto r = parse_toml("a = 1\nb = [\n");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("line 2"), std::string::npos) << r.error().message;
  EXPECT_FALSE(parse_toml("a = 1\na = 2\n").ok());
}

TEST(TomlText, PrettyFormGolden) {
  // rows mixes a table with an integer, so it cannot take the [[...]] form that sidebar.pins can.
  // The table without keys must also survive the round trip.
  ConfigTable t = toml(R"(
zeta = "last"
alpha = 1
"dotted.name" = true
list = ["b", "a"]
one = [1]
none = []
ratio = 2.0
when = 1979-05-27T07:32:00.5-07:00
text = "quote \" backslash \\ tab \t"

[holdings]
default_view = "flat"
[holdings.drawer]
enabled = false
[only_tables.inner]
k = 1
[empty]
[[sidebar.pins]]
kind = "security"
symbol = "AAPL"
[[sidebar.pins]]
kind = "workspace"
id = "ws-1"
[mixed]
rows = [{ a = 1 }, 2]
)");
  auto out = write_pretty(t);
  ASSERT_TRUE(out.ok());
  std::string golden = slurp(std::string(VEK_TEST_DATA_DIR) + "/config/pretty_user.toml");
  EXPECT_EQ(*out, golden);
  // What we write reads back as the same table.
  EXPECT_EQ(toml(*out), t);
}

TEST(TomlText, FloatsStayFloats) {
  ConfigTable t{{"a", 2.0}, {"b", 0.02}, {"c", -1e300}};
  auto out = write_pretty(t);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(toml(*out), t);
  // Written as 2, the value would read back as an integer; checking the text catches that however
  // table equality treats the two.
  EXPECT_NE(out->find("a = 2.0\n"), std::string::npos);
}

// What we write must read back: ill-formed UTF-8 goes out as U+FFFD, in values and keys.
TEST(TomlText, IllFormedUtf8IsWrittenAsReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit after it, and b is one.
  ConfigTable t{{"name",
                 "a\xff"
                 "b"},
                {"k\xc3", ConfigArray{"\xed\xa0\x80"}}};
  auto out = write_pretty(t);
  ASSERT_TRUE(out.ok());
  // Each of the three bad bytes in the array becomes its own U+FFFD.
  EXPECT_EQ(toml(*out), (ConfigTable{{"name",
                                      "a\uFFFD"
                                      "b"},
                                     {"k\uFFFD", ConfigArray{"\uFFFD\uFFFD\uFFFD"}}}));
}

TEST(TypedReaders, ConversionRules) {
  LayeredConfig l = layers(R"(
keymap = "vim"
[network]
sync_interval_secs = 0
negative = -5
[charts]
show_grid = "true"
[charts.drawings]
default_width = 2
[dates]
at = 1979-05-27T07:32:00Z
day = 1979-05-27
)",
                           "startup = 1\n");
  // A stored zero is a value, so the fallback of 300 must not replace it.
  EXPECT_EQ(get_u64(l, "network.sync_interval_secs").value_or(300), 0u);
  auto neg = get_u64(l, "network.negative");
  EXPECT_TRUE(neg.invalid());
  EXPECT_EQ(neg.message(), "invalid value: integer `-5`, expected u64");
  EXPECT_EQ(get_f64(l, "charts.drawings.default_width").value_or(0), 2.0);
  auto grid = get_bool(l, "charts.show_grid");
  EXPECT_TRUE(grid.invalid());
  EXPECT_EQ(grid.message(), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(get_string(l, "dates.at").value_or(""), "1979-05-27T07:32:00Z");
  EXPECT_EQ(get_string(l, "dates.day").value_or(""), "1979-05-27");
  EXPECT_TRUE(get_keymap(l).invalid());
  auto missing = get_string(l, "network.market_hours");
  ASSERT_TRUE(missing.missing());
  EXPECT_EQ(std::get<ConfigRead<std::string>::Missing>(missing.v).key, "network.market_hours");
  // Dates read as text, but an integer is not turned into a string.
  EXPECT_TRUE(get_string(l, "network.sync_interval_secs").invalid());
  EXPECT_TRUE(get_search_prefix_cache_size(l).missing());
}

TEST(TypedReaders, KeymapList) {
  EXPECT_EQ(get_keymap(layers("keymap = [\"vim\", \"mine\"]\n", "")).value_or({}),
            (std::vector<std::string>{"vim", "mine"}));
  // One element of the wrong type makes the whole list invalid; "vim" is not kept alone.
  EXPECT_TRUE(get_keymap(layers("keymap = [\"vim\", 1]\n", "")).invalid());
}

}  // namespace
}  // namespace vek::core::config
