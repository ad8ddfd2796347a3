/*
 * Checks how lists of display preferences are read from JSON text, written back in one fixed form,
 * and stored under settings keys. The round-trip tests feed text through `parse_list` and compare
 * the output of `write_list`, so they cover defaults, key order and rejected input together. The
 * storage tests go through the load and save functions, first over an in-memory map that can be
 * told to fail and then over the real settings table. A load reports a missing key, unreadable
 * text and a failed read alike, as no value, while a save returns its error.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "data/config/pref_lists.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "db_fixture.h"

namespace vek::data::config {
namespace {

class MapSettings : public SettingsText {
 public:
  // The transparent comparison lets `find` take the string_view key without building a string.
  std::map<std::string, std::string, std::less<>> rows;
  // While set, reads and writes both return the locked error and leave the map as it is.
  bool fail = false;
  static stored::Error locked() { return stored::Error(sql::Error{SQLITE_BUSY, "database is locked"}); }
  stored::Result<std::optional<std::string>> get(std::string_view key) override {
    if (fail) return Err(locked());
    auto it = rows.find(key);
    // A missing key is a successful read without a value, which keeps it distinct from a failed
    // read.
    if (it == rows.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }
  stored::Result<Unit> set(std::string_view key, std::string_view value) override {
    if (fail) return Err(locked());
    rows[std::string(key)] = std::string(value);
    return Unit{};
  }
};

TEST(PrefLists, MetricRoundTrips) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: rejected
  };
  // An entry may be an object or an array of its fields in order. Output has id before visible,
  // drops unknown keys and writes `collapsed` only when true. Rejected are a missing or null
  // `visible`, a repeated known key, an array of one element, text after the list and a top level
  // that is not a list.
  const Case cases[] = {
      {"[]", "[]"},
      {" \n[{\"visible\":true,\"id\":\"day_change\",\"extra\":[1,{}]}]\r\n\t",
       "[{\"id\":\"day_change\",\"visible\":true}]"},
      {"[{\"id\":\"a\",\"visible\":false,\"collapsed\":true}]",
       "[{\"id\":\"a\",\"visible\":false,\"collapsed\":true}]"},
      {"[[\"day_change\", true]]", "[{\"id\":\"day_change\",\"visible\":true}]"},
      {"[[\"a\", true, true]]", "[{\"id\":\"a\",\"visible\":true,\"collapsed\":true}]"},
      {"[[\"a\"]]", nullptr},
      {"[{\"id\":\"a\"}]", nullptr},
      {"[{\"id\":\"a\",\"visible\":true,\"id\":\"b\"}]", nullptr},
      {"[{\"id\":\"a\",\"visible\":null}]", nullptr},
      {"[],", nullptr},
      {"[][]", nullptr},
      {"{}", nullptr},
  };
  for (const Case& c : cases) {
    auto r = MetricPref::parse_list(c.text);
    if (!c.written) {
      // For a rejected text the table only asks for failure; the exact messages of three of them
      // are checked after the loop.
      EXPECT_FALSE(r.ok()) << c.text;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(MetricPref::write_list(*r), c.written) << c.text;
  }
  EXPECT_EQ(MetricPref::parse_list("[{\"id\":\"a\"}]").error().message, "missing field `visible`");
  EXPECT_EQ(MetricPref::parse_list("[{\"id\":\"a\",\"visible\":true,\"id\":\"b\"}]").error().message,
            "duplicate field `id`");
  // Two elements are accepted, with `collapsed` taken as false, yet the message names the full
  // count of 3.
  EXPECT_EQ(MetricPref::parse_list("[[\"a\"]]").error().message,
            "invalid length 1, expected struct MetricPref with 3 elements");
}

TEST(PrefLists, WidgetRoundTrips) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: rejected
  };
  // `visible` defaults to true and is written each time, while empty options are left out. Keys
  // inside options are sorted at every depth, even in objects within arrays; for a repeated key
  // the last value wins, and 1.50 keeps its digits. Sizes are case-sensitive, so "m" is rejected,
  // and options have to be an object.
  const Case cases[] = {
      {"[{\"id\":\"w1\",\"kind\":\"holdings\",\"size\":\"M\"}]",
       "[{\"id\":\"w1\",\"kind\":\"holdings\",\"size\":\"M\",\"visible\":true}]"},
      {"[{\"id\":\"w1\",\"kind\":\"k\",\"size\":\"XL\",\"visible\":false,\"options\":{}}]",
       "[{\"id\":\"w1\",\"kind\":\"k\",\"size\":\"XL\",\"visible\":false}]"},
      {"[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"S\",\"options\":{\"z\":1.50,\"a\":{\"y\":[1,{\"b\":2,\"a\":"
       "1}],\"x\":null},"
       "\"m\":\"x\",\"m\":\"last\"}}]",
       "[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"S\",\"visible\":true,\"options\":{\"a\":{\"x\":null,\"y\":["
       "1,{\"a\":1,\"b\":2}]},"
       "\"m\":\"last\",\"z\":1.50}}]"},
      {"[[\"w\",\"k\",\"T\"]]", "[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"T\",\"visible\":true}]"},
      {"[[\"w\",\"k\",\"L\",false,{\"r\":\"1Y\"}]]",
       "[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"L\",\"visible\":false,\"options\":{\"r\":\"1Y\"}}]"},
      {"[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"XXL\"}]", nullptr},
      {"[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"m\"}]", nullptr},
      {"[{\"id\":\"w\",\"kind\":\"k\"}]", nullptr},
      {"[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"S\",\"options\":[1]}]", nullptr},
  };
  for (const Case& c : cases) {
    auto r = WidgetPref::parse_list(c.text);
    if (!c.written) {
      EXPECT_FALSE(r.ok()) << c.text;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(WidgetPref::write_list(*r), c.written) << c.text;
  }
  EXPECT_EQ(WidgetPref::parse_list("[{\"id\":\"w\",\"kind\":\"k\",\"size\":\"XXL\"}]").error().message,
            "unknown variant `XXL`, expected one of `S`, `T`, `M`, `L`, `XL`");
  // Balanced brackets, 200 deep, have to come back as an ordinary error.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_FALSE(WidgetPref::parse_list(deep).ok());
}

TEST(PrefLists, SettingsKeys) {
  MapSettings settings;
  EXPECT_FALSE(load_metric_prefs(settings, kOverviewMetricPrefsKey).has_value());
  ASSERT_TRUE(save_metric_prefs(settings, kOverviewMetricPrefsKey, {{"cost_basis", true, true}}).ok());
  // Looks at the raw row to pin the stored text, which a load after a save alone would not show.
  EXPECT_EQ(settings.rows["overview.metric_prefs"],
            "[{\"id\":\"cost_basis\",\"visible\":true,\"collapsed\":true}]");
  EXPECT_EQ(load_metric_prefs(settings, kOverviewMetricPrefsKey),
            (std::vector<MetricPref>{{"cost_basis", true, true}}));

  // Valid JSON, but the id is a number. The load gives no value instead of a partly filled list.
  settings.rows["overview.layout"] = "[{\"id\":1}]";
  EXPECT_FALSE(load_widget_prefs(settings, kOverviewLayoutKey).has_value());
  WidgetPref w{"w1", "allocation", WidgetSize::L, true, {}};
  // Replaces the unreadable text from above, so a bad row does not stop later saves.
  ASSERT_TRUE(save_widget_prefs(settings, kOverviewLayoutKey, {w}).ok());
  auto back = load_widget_prefs(settings, kOverviewLayoutKey);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->at(0).size, WidgetSize::L);

  // The layout is still stored at this point, so the missing value below comes from the failed
  // read.
  settings.fail = true;
  EXPECT_FALSE(load_widget_prefs(settings, kOverviewLayoutKey).has_value());
  EXPECT_FALSE(save_metric_prefs(settings, kPerformanceMetricPrefsKey, {}).ok());
}

TEST(PrefLists, RealSettingsTable) {
  db_testing::DbDir dir;
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  SqliteRepository repo(std::move(*pool));
  RepoSettingsText settings(repo);
  EXPECT_FALSE(load_metric_prefs(settings, kPerformanceMetricPrefsKey).has_value());
  ASSERT_TRUE(save_metric_prefs(settings, kPerformanceMetricPrefsKey, {{"sharpe", false, false}}).ok());
  // A second save under the same key replaces the whole list; "sharpe" is not merged in.
  ASSERT_TRUE(save_metric_prefs(settings, kPerformanceMetricPrefsKey, {{"sortino", true, false}}).ok());
  EXPECT_EQ(load_metric_prefs(settings, kPerformanceMetricPrefsKey),
            (std::vector<MetricPref>{{"sortino", true, false}}));
  // `collapsed` is false here and so does not appear in the stored text.
  EXPECT_EQ(settings.get(kPerformanceMetricPrefsKey).value(),
            std::optional<std::string>("[{\"id\":\"sortino\",\"visible\":true}]"));
}

}  // namespace
}  // namespace vek::data::config
