/*
 * Checks how a SavedViewSpec becomes a config table and how it is read back, mostly by way of real
 * TOML text. Specs go through serialize_spec, text_of, toml_of and parse_spec in that order, so
 * escaping and number forms are tested along with the fields. Reading skips unknown keys and fills
 * absent ones with defaults, but a known key with a wrong type or range is an error. The error
 * cases compare message texts, so rewording a message means changing the table here.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/saved_view.h"

namespace vek::core {
namespace {

using config::ConfigTable;
using config::ConfigValue;

// Bad TOML marks the test as failed and yields an empty table, which parse_spec accepts as the
// default spec. Look for this failure first when later checks in the same test fail too.
ConfigTable toml_of(std::string_view text) {
  auto t = config::parse_toml(text);
  if (!t) {
    ADD_FAILURE() << "bad test TOML: " << t.error().message;
    return {};
  }
  return *t;
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a string.
std::string text_of(const ConfigTable& t) {
  auto text = config::write_pretty(t);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : "";
}

// The result refers into t, or to a static empty table when the key is absent or holds no table,
// so t must outlive it.
const ConfigTable& table_at(const ConfigTable& t, const char* key) {
  static const ConfigTable none;
  auto it = t.find(key);
  return it != t.end() && it->second.as_table() ? *it->second.as_table() : none;
}

// Gives the bare message so that cases can match parts of it. The bracketed results stand for
// success and for an error of another kind; neither begins with the prefix the error cases
// require.
std::string parse_error(std::string_view text) {
  auto r = saved_view::parse_spec(toml_of(text));
  if (r.ok()) return "<parsed>";
  const auto* e = r.error().as<CoreError::InvalidInput>();
  return e ? e->message : "<other error>";
}

// Fills every field with a value that is easy to lose: a trailing zero in 0.050, the top direction
// 255, and text with quotes, a tab, a control character and a non-ASCII letter.
SavedViewSpec full_spec() {
  SavedViewSpec s;
  s.filters.accounts = {"acc-1", "acc-2"};
  s.filters.asset_types = {"equity", "etf"};
  s.filters.weight_min = dec("0.050");
  s.filters.weight_max = dec("12.5");
  s.filters.direction = 255;
  // The space after \x01 ends the escape; without it the c of control would be read as another hex
  // digit.
  s.filters.search = "Zürich \"quoted\"\tand\x01 control";
  s.sort = SortSpec{"market_value", true};
  s.columns = {"symbol", "market_value", "weight"};
  s.view_mode = "grouped";
  return s;
}

TEST(SavedView, RoundTripsThroughTomlText) {
  const SavedViewSpec spec = full_spec();
  const ConfigTable table = saved_view::serialize_spec(spec);
  // Through the stored text, as the store keeps it.
  auto back = saved_view::parse_spec(toml_of(text_of(table)));
  ASSERT_TRUE(back.ok()) << back.error().fmt();
  EXPECT_EQ(*back, spec);
  // Equality of decimals ignores scale; the bounds must keep theirs.
  EXPECT_EQ(back->filters.weight_min->to_string(), "0.050");
  EXPECT_EQ(back->filters.weight_max->to_string(), "12.5");
}

TEST(SavedView, WrittenForm) {
  const ConfigTable t = saved_view::serialize_spec(full_spec());
  // Bounds are stored as text, which keeps the scale of 0.050, while direction is stored as an
  // integer.
  EXPECT_EQ(table_at(t, "filters").at("weight_min"), ConfigValue("0.050"));
  EXPECT_EQ(table_at(t, "filters").at("direction"), ConfigValue(int64_t{255}));
  EXPECT_EQ(table_at(t, "sort").at("desc"), ConfigValue(true));

  // Absent sort and bounds are left out; empty lists and texts are written.
  const ConfigTable empty = saved_view::serialize_spec(SavedViewSpec{});
  EXPECT_FALSE(empty.contains("sort"));
  const ConfigTable& filters = table_at(empty, "filters");
  EXPECT_FALSE(filters.contains("weight_min"));
  EXPECT_FALSE(filters.contains("weight_max"));
  EXPECT_EQ(filters.at("accounts"), ConfigValue(config::ConfigArray{}));
  EXPECT_EQ(filters.at("search"), ConfigValue(""));
  EXPECT_EQ(empty.at("view_mode"), ConfigValue(""));
  EXPECT_EQ(empty.at("columns"), ConfigValue(config::ConfigArray{}));

  // The written empty texts and lists must read back as the defaults, and the omitted sort as no
  // sort.
  auto back = saved_view::parse_spec(empty);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, SavedViewSpec{});
  EXPECT_FALSE(back->sort.has_value());
}

// Ill-formed UTF-8 is written as U+FFFD, so the stored text reads back as written.
TEST(SavedView, MalformedUtf8IsWrittenAsReplacementCharacters) {
  SavedViewSpec s;
  // The literal is split because b is a hex digit and would otherwise join the \xff escape.
  s.filters.search =
      "a\xff"
      "b";
  // A lead byte with nothing after it becomes one replacement character.
  s.filters.accounts = {"\xc3"};
  s.sort = SortSpec{"\xed\xa0\x80", false};  // an encoded surrogate
  s.view_mode = "ok";
  auto back = saved_view::parse_spec(toml_of(text_of(saved_view::serialize_spec(s))));
  ASSERT_TRUE(back.ok()) << back.error().fmt();
  EXPECT_EQ(back->filters.search,
            "a\uFFFD"
            "b");
  EXPECT_EQ(back->filters.accounts, std::vector<std::string>{"\uFFFD"});
  // Three replacements, one per byte: \xed may not be followed by \xa0, and neither \xa0 nor \x80
  // can start a character.
  EXPECT_EQ(back->sort->col_id, "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(back->view_mode, "ok");
}

TEST(SavedView, LenientReading) {
  // An empty table is the default spec.
  auto empty = saved_view::parse_spec(ConfigTable{});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, SavedViewSpec{});

  // Unknown keys at every level are skipped whatever their type; weights in every form.
  auto r = saved_view::parse_spec(toml_of(R"(
    extra = { any = 1 }
    stamp = 1979-05-27
    view_mode = "flat"
    [filters]
    weight_min = 5
    weight_max = 0.05
    unknown = [1, "x"]
    [sort]
    col_id = "pnl"
    desc = false
    other = "ignored"
  )"));
  ASSERT_TRUE(r.ok()) << r.error().fmt();
  EXPECT_EQ(r->filters.weight_min->to_string(), "5");
  // The unquoted float must give the short decimal 0.05, not the long expansion of its binary
  // value.
  EXPECT_EQ(r->filters.weight_max->to_string(), "0.05");
  EXPECT_EQ(r->sort, (SortSpec{"pnl", false}));
  EXPECT_EQ(r->view_mode, "flat");
  EXPECT_TRUE(r->columns.empty());

  // Quoted weights may use an exponent: 1.5e-2 is 0.015. Direction 0 is the lower end of its
  // range.
  auto sci = saved_view::parse_spec(toml_of("filters = { weight_min = \"1.5e-2\", direction = 0 }"));
  ASSERT_TRUE(sci.ok());
  EXPECT_EQ(*sci->filters.weight_min, dec("0.015"));
}

// A present sort needs both of its fields, whereas filters may hold any subset. A float is refused
// for direction even when it is whole, as 1.0 is, and nan is refused because no decimal can hold
// it.
TEST(SavedView, ReadingErrors) {
  struct Case {
    const char* toml;
    const char* needle;  // part of the message after the prefix
  };
  const Case cases[] = {
      {"filters = { direction = 256 }", "integer `256`, expected u8"},
      {"filters = { direction = -1 }", "integer `-1`, expected u8"},
      {"filters = { direction = 1.0 }", "expected u8"},
      {"filters = \"abc\"", "invalid type: string \"abc\", expected struct HoldingsFilters"},
      {"filters = 3", "expected struct HoldingsFilters"},
      {"sort = true", "invalid type: boolean `true`, expected struct SortSpec"},
      {"sort = { col_id = \"x\" }", "missing field `desc`"},
      {"sort = { desc = true }", "missing field `col_id`"},
      {"sort = { col_id = 1, desc = true }", "expected a string"},
      {"sort = { col_id = \"x\", desc = \"yes\" }", "expected a boolean"},
      {"filters = { weight_min = \"abc\" }", "expected a Decimal"},
      {"filters = { weight_max = true }", "expected a Decimal"},
      {"filters = { weight_min = nan }", "expected a Decimal"},
      {"columns = [\"a\", 2]", "expected a string for key `columns[1]`"},
      {"columns = \"a\"", "expected a sequence"},
      {"view_mode = 1", "expected a string"},
      {"filters = { search = [] }", "expected a string"},
  };
  for (const auto& c : cases) {
    const std::string msg = parse_error(c.toml);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the message begins with the prefix.
    EXPECT_EQ(msg.rfind("failed to parse saved view spec: ", 0), 0u) << c.toml << " -> " << msg;
    EXPECT_NE(msg.find(c.needle), std::string::npos) << c.toml << " -> " << msg;
  }
  // Direction 255 is the largest accepted.
  EXPECT_EQ(parse_error("filters = { direction = 255 }"), "<parsed>");
}

}  // namespace
}  // namespace vek::core
