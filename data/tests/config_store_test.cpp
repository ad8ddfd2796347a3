/*
 * Checks the reading and writing of the layered TOML settings (defaults, user and local) in a real
 * temporary folder. Tests lay files down with put, call the store functions on the folder, and
 * compare the resulting bytes through get or the values through the typed readers. Two ways of
 * reading are covered: read_layers fails on the first bad layer it meets, while read_layers_each
 * leaves a bad one out and reports it. The writes change user.toml, and much of the checking is
 * that they keep what they were not asked to change.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/config/readers.h"
#include "core/config/sections.h"
#include "data/config/config_store.h"

namespace vek::data::config {
namespace {

namespace fs = std::filesystem;
using core::config::ConfigTable;
using core::config::ConfigValue;

class ConfigFolder : public ::testing::Test {
 protected:
  // mkdtemp fills in the X characters in place, so the template has to be a writable array and not
  // a string literal. Each test gets a folder of its own.
  void SetUp() override {
    char tmpl[] = "/tmp/vek-config-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps the bytes exact, and an existing file is replaced. The temporary stream
  // closes at the end of the statement, so the next call sees the full text.
  void put(const std::string& name, std::string_view text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // A missing file reads as an empty string here, so tests that care whether the file is there ask
  // the file system.
  std::string get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(ConfigFolder, ReadLayersMissingAndBadFiles) {
  // None of the three files exists yet. Missing layers are normal and give an empty configuration,
  // not an error.
  auto empty = read_layers(dir_);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, core::config::LayeredConfig{});

  put("defaults.toml", "[network]\nsync_interval_secs = 300\n");
  put("user.toml", "[network]\nmarket_hours = \"24/7\"\n");
  auto both = read_layers(dir_);
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(core::config::get_u64(*both, "network.sync_interval_secs").value_or(0), 300u);
  EXPECT_EQ(core::config::get_string(*both, "network.market_hours").value_or(""), "24/7");

  // One layer with a syntax error fails the whole read, although the other two are still good.
  put("local.toml", "x = [\n");
  auto bad = read_layers(dir_);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().is<DataError::Toml>());
  EXPECT_TRUE(bad.error().fmt().starts_with("toml parse error: ")) << bad.error().fmt();

  fs::remove(dir_ / "local.toml");
  // A folder under the file's name is not the same as a missing file: it has to be an error and
  // not an empty layer.
  fs::create_directory(dir_ / "local.toml");
  auto folder = read_layers(dir_);
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error().fmt().starts_with("io error: ")) << folder.error().fmt();

  fs::remove(dir_ / "local.toml");
  // The byte 0xff cannot occur in UTF-8. Such text is reported as an Io error, not as a Toml one.
  put("local.toml", "a = \"\xff\"\n");
  auto utf = read_layers(dir_);
  ASSERT_FALSE(utf.ok());
  EXPECT_TRUE(utf.error().is<DataError::Io>());
}

// Dotted keys are split into segments and empty segments are dropped, so ".ui..theme" means
// ui.theme. A key with no segments left is refused.
TEST_F(ConfigFolder, SetUserValueKeys) {
  struct Case {
    const char* before;
    const char* key;
    ConfigValue value;
    const char* after;  // nullptr: the write fails and the file is unchanged
  };
  // For "a.b.c" over a = "x", the string gives way to a table. A file that does not parse is
  // refused, since rewriting it would lose what the person wrote.
  const Case cases[] = {
      {"", "", ConfigValue(1), nullptr},
      {"", "...", ConfigValue(1), nullptr},
      {"", ".ui..theme", ConfigValue("Dark"), "[ui]\ntheme = \"Dark\"\n"},
      {"a = \"x\"\n", "a.b.c", ConfigValue(1), "[a.b]\nc = 1\n"},
      {"# my comment\nkeep = true\n[ui]\ntheme = \"Old\"\n", "ui.theme", ConfigValue("New"),
       "# my comment\nkeep = true\n[ui]\ntheme = \"New\"\n"},
      {"broken = [\n", "ui.theme", ConfigValue("New"), nullptr},
  };
  for (const Case& c : cases) {
    put("user.toml", c.before);
    auto r = set_user_value(dir_, c.key, c.value);
    if (c.after) {
      ASSERT_TRUE(r.ok()) << c.key << ": " << r.error().fmt();
      EXPECT_EQ(get("user.toml"), c.after) << c.key;
    } else {
      EXPECT_FALSE(r.ok()) << c.key;
      EXPECT_EQ(get("user.toml"), c.before) << c.key;
    }
  }
  put("user.toml", "");
  auto empty = set_user_value(dir_, "..", ConfigValue(1));
  ASSERT_FALSE(empty.ok());
  // The message quotes the key as it was passed in, not its split form.
  EXPECT_EQ(empty.error().fmt(), "empty config path: ..");
  put("user.toml", "x = [\n");
  EXPECT_TRUE(set_user_value(dir_, "a", ConfigValue(1)).error().fmt().starts_with("toml parse error: "));
}

// The window's thread and a worker each writing keys of their own at once lose none of them,
// whichever kind of write each makes (a dotted key, a whole table, a removal).
TEST_F(ConfigFolder, WritesFromTwoThreadsAtOnceKeepEachOthersKeys) {
  constexpr int kEach = 40;
  auto by_key = [this] {
    for (int i = 0; i < kEach; ++i)
      EXPECT_TRUE(set_user_value(dir_, "a.k" + std::to_string(i), ConfigValue(int64_t{i})));
  };
  // Besides its own b keys, this thread keeps adding and removing "gone". No one else touches that
  // key, so it must be absent at the end.
  auto by_table = [this] {
    for (int i = 0; i < kEach; ++i) {
      EXPECT_TRUE(write_user_value(dir_, "b" + std::to_string(i), ConfigValue(int64_t{i})));
      EXPECT_TRUE(write_user_value(dir_, "gone", ConfigValue(int64_t{i})));
      EXPECT_TRUE(remove_user_value(dir_, "gone"));
    }
  };
  // A write takes the current file, changes it and puts it back. If two writes overlapped between
  // those steps, the later one would drop the other's key.
  std::thread a(by_key), b(by_table);
  a.join();
  b.join();
  auto layers = read_layers(dir_);
  ASSERT_TRUE(layers.ok());
  for (int i = 0; i < kEach; ++i) {
    // The fallback 999 lies outside 0 to 39, so a lost key cannot pass for a written value.
    EXPECT_EQ(core::config::get_u64(*layers, "a.k" + std::to_string(i)).value_or(999),
              static_cast<uint64_t>(i))
        << "a.k" << i;
    EXPECT_EQ(core::config::get_u64(*layers, "b" + std::to_string(i)).value_or(999), static_cast<uint64_t>(i))
        << "b" << i;
  }
  EXPECT_EQ(core::config::get_u64(*layers, "gone").value_or(999), 999u) << "removed";
}

TEST_F(ConfigFolder, RemoveUserValueKeys) {
  struct Case {
    const char* before;  // nullptr: no user.toml
    const char* key;
    bool ok;
    const char* after;  // nullptr: no user.toml
  };
  // Removing a key that is not there succeeds and leaves the file alone, down to having no file at
  // all.
  const Case cases[] = {
      {"[performance]\nrisk_free_rate = 0.04\nsortino_target = 0.02\n", "performance.sortino_target", true,
       "[performance]\nrisk_free_rate = 0.04\n"},
      {"top = 1\nkeep = 2\n", "top", true, "keep = 2\n"},
      // Absent already, or under a value that is no table: nothing is written, so the
      // comment survives.
      {"# mine\n[performance]\nrisk_free_rate = 0.04\n", "performance.sortino_target", true,
       "# mine\n[performance]\nrisk_free_rate = 0.04\n"},
      {"performance = 3\n", "performance.sortino_target", true, "performance = 3\n"},
      {nullptr, "performance.sortino_target", true, nullptr},
      // Refused: an empty segment, or a file that does not read.
      {"[a]\nb = 1\n", "a..b", false, "[a]\nb = 1\n"},
      {"[a]\nb = 1\n", "", false, "[a]\nb = 1\n"},
      {"broken = [\n", "performance.sortino_target", false, "broken = [\n"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's file, because a case with a null before needs to start without
    // one.
    fs::remove(dir_ / "user.toml");
    if (c.before) put("user.toml", c.before);
    auto r = remove_user_value(dir_, c.key);
    EXPECT_EQ(r.ok(), c.ok) << "'" << c.key << "' over " << (c.before ? c.before : "(none)");
    if (c.after)
      EXPECT_EQ(get("user.toml"), c.after) << c.key;
    else
      EXPECT_FALSE(fs::exists(dir_ / "user.toml")) << c.key;
  }
  put("user.toml", "[a]\nb = 1\n");
  // Stricter than set_user_value, which skips empty segments: here a single one in "a..b" refuses
  // the key.
  EXPECT_EQ(remove_user_value(dir_, "a..b").error().fmt(), "empty config path: a..b");
}

TEST_F(ConfigFolder, WriteCreatesFolderAndReplacesSections) {
  // Neither "a" nor "b" exists, so the write has to create both levels.
  fs::path nested = dir_ / "a" / "b";
  ASSERT_TRUE(set_user_value(nested, "notes.vault_dir", ConfigValue("/v")).ok());
  EXPECT_TRUE(fs::exists(nested / "user.toml"));

  put("user.toml", "[motion]\nenabled = false\nold_key = 1\n[ui]\ntheme = \"T\"\n");
  core::config::MotionConfig motion;
  // Scale is the one field changed here. The enabled = true expected below comes from the defaults
  // of MotionConfig and replaces the false in the file.
  motion.scale = 2.0;
  ASSERT_TRUE(write_user_value(dir_, "motion", core::config::to_value(motion)).ok());
  // The table is replaced as a whole, so old_key is gone, while [ui] keeps its place. The nested
  // flash table is written after it, at the end.
  EXPECT_EQ(get("user.toml"),
            "[motion]\nenabled = true\nscale = 2.0\ntransitions_enabled = false\n[ui]\ntheme = \"T\"\n\n"
            "[motion.flash]\nenabled = true\n");

  // write_user_value takes its key as a single name, so the dot does not split it and the key is
  // written in quotes. set_user_value would make b a key of table a.
  ASSERT_TRUE(write_user_value(dir_, "a.b", ConfigValue(1)).ok());
  EXPECT_NE(get("user.toml").find("\"a.b\" = 1\n"), std::string::npos);
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A settings write changes the key it writes and keeps every other byte of the person's
// file: comments, blank lines, order, spacing.
TEST_F(ConfigFolder, WritesKeepTheFileAsWrittenOutsideTheChangedKey) {
  // Holds what an edit could disturb: comments after values, uneven spacing, text outside ASCII,
  // an array over several lines and words after the last table.
  const std::string file =
      "# Vek settings, kept by hand\n"
      "\n"
      "# the look\n"
      "[ui]\n"
      "theme   = \"Old\"    # the one I like\n"
      "density = \"compact\" # small rows\n"
      "\n"
      "[general]\n"
      "city = \"Z\u00fcrich\" # h\u00e9 \u00fc\n"
      "list = [\n"
      "  1, # one\n"
      "  2,\n"
      "]\n"
      "\n"
      "# trailing words\n";
  // Builds the expected text by replacing the first match of from in the original. If nothing
  // matches, the check names the text before replace throws.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string s = file;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    // Held as a function so that the write runs after the loop has put the file in place.
    std::function<Result<Unit, DataError>()> write;
    std::string after;
  };
  // The ü takes two bytes in UTF-8, so a position counted in characters would cut "general.city"
  // in the wrong place. The "# one" comment goes with the array because it lies inside the
  // replaced value, while comments beside a value stay.
  const std::vector<Case> cases = {
      {"a value with a comment after it",
       [&] { return set_user_value(dir_, "ui.theme", ConfigValue("New")); }, with("\"Old\"", "\"New\"")},
      {"a value after non-ASCII text",
       [&] { return set_user_value(dir_, "general.city", ConfigValue("Bern")); },
       with("\"Z\u00fcrich\"", "\"Bern\"")},
      {"a multi-line array",
       [&] {
         return set_user_value(dir_, "general.list", ConfigValue(core::config::ConfigArray{ConfigValue(3)}));
       },
       with("[\n  1, # one\n  2,\n]", "[3]")},
      {"a new key of a table", [&] { return set_user_value(dir_, "ui.scale", ConfigValue(1.5)); },
       with("density = \"compact\" # small rows\n", "density = \"compact\" # small rows\nscale = 1.5\n")},
      {"a new table", [&] { return set_user_value(dir_, "charts.benchmark_symbol", ConfigValue("VTI")); },
       file + "\n[charts]\nbenchmark_symbol = \"VTI\"\n"},
      {"a removed key", [&] { return remove_user_value(dir_, "ui.density"); },
       with("density = \"compact\" # small rows\n", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from the same text, so that no edit builds on the one before.
    put("user.toml", file);
    auto r = c.write();
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(get("user.toml"), c.after);
  }

  // A layout the text edit cannot follow (a dotted key's table gets a key) is still written
  // right, whole.
  put("user.toml", "# note\nui.theme = \"Old\"\n");
  ASSERT_TRUE(set_user_value(dir_, "ui.scale", ConfigValue(2)).ok());
  // The file is parsed instead of compared as text, because a whole rewrite may change the layout.
  // What counts is that the earlier theme is still there.
  auto back = core::config::parse_toml(get("user.toml"));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(core::config::get_string(core::config::LayeredConfig{{}, *back, {}}, "ui.theme").value_or(""),
            "Old");
}

// Each layer is read on its own: a file too large or not TOML is left out, said with its
// path (and the line of the syntax error), and the other layers stand.
TEST_F(ConfigFolder, AFileThatCannotBeReadLeavesTheOtherLayers) {
  put("defaults.toml", "[network]\nsync_interval_secs = 300\n");
  // The syntax error is on the third line of the text, which is the line the problem message has
  // to name.
  put("user.toml", "[ui]\ntheme = \"Dark\"\nbroken = = 1\n");
  put("local.toml", "[general]\nbase_currency = \"EUR\"\n");
  auto read = read_layers_each(dir_);
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_NE(read.problems[0].find((dir_ / "user.toml").string()), std::string::npos) << read.problems[0];
  EXPECT_NE(read.problems[0].find("line 3"), std::string::npos) << read.problems[0];
  // The valid theme above the error is dropped too: a layer counts whole or not at all.
  EXPECT_TRUE(read.layers.user.empty());
  EXPECT_EQ(core::config::get_u64(read.layers, "network.sync_interval_secs").value_or(0), 300u);
  EXPECT_EQ(core::config::get_string(read.layers, "general.base_currency").value_or(""), "EUR");

  // Over the cap the file is refused from its size, before a byte of it is read.
  put("user.toml", "[ui]\ntheme = \"Dark\"\n");
  // Makes the file one byte larger than the cap while its beginning stays valid TOML.
  fs::resize_file(dir_ / "user.toml", kMaxConfigBytes + 1);
  read = read_layers_each(dir_);
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_NE(read.problems[0].find("larger than the 1 MB a configuration file may be"), std::string::npos)
      << read.problems[0];
  EXPECT_EQ(core::config::get_string(read.layers, "general.base_currency").value_or(""), "EUR");
  EXPECT_FALSE(set_user_value(dir_, "ui.theme", ConfigValue("Light")).ok()) << "never written over";
  // The refused write left the file at its full size, neither cut nor replaced.
  EXPECT_EQ(fs::file_size(dir_ / "user.toml"), kMaxConfigBytes + 1);

  // Problems belong to a single read, so once the file is good again the next read reports none.
  put("user.toml", "[ui]\ntheme = \"Dark\"\n");
  read = read_layers_each(dir_);
  EXPECT_TRUE(read.problems.empty());
}

// A person may keep the real file elsewhere and link to it. Replacing user.toml itself would turn
// the link into a plain file and leave the real one out of date.
TEST_F(ConfigFolder, WriteFollowsSymbolicLink) {
  fs::create_directory(dir_ / "dotfiles");
  std::ofstream(dir_ / "dotfiles" / "vek-user.toml") << "x = 1\n";
  fs::create_symlink(dir_ / "dotfiles" / "vek-user.toml", dir_ / "user.toml");
  ASSERT_TRUE(set_user_value(dir_, "y", ConfigValue(2)).ok());
  EXPECT_TRUE(fs::is_symlink(dir_ / "user.toml"));
  EXPECT_EQ(get("dotfiles/vek-user.toml"), "x = 1\ny = 2\n");
}

TEST_F(ConfigFolder, UnwritableFolderKeepsFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  put("user.toml", "x = 1\n");
  // Read and execute rights remain, so user.toml can still be read and it is the write that fails.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  auto r = set_user_value(dir_, "y", ConfigValue(2));
  // Restored before the assertions, since ASSERT_FALSE may leave the test early and TearDown needs
  // write access to delete the folder.
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<DataError::Io>());
  EXPECT_EQ(get("user.toml"), "x = 1\n");
}

}  // namespace
}  // namespace vek::data::config
