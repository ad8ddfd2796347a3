/*
 * Checks how the data and configuration directories are worked out from environment variables and
 * the user database, and which byte strings count as UTF-8. A table row describes an environment
 * and the two directories it must lead to; the loop builds a fake Env from it, asks data_dir and
 * config_dir, and compares both answers as exact strings. The UTF-8 checks stand apart and need no
 * Env.
 */
#include <gtest/gtest.h>

#include "data/dirs.h"
#include "data/tests/fake_env.h"

namespace vek::data::paths {
namespace {

using testing::fake_env;

struct DirCase {
  const char* name;
  // A name left out is unset, one mapped to "" is set but empty. The rows tell them apart: an
  // empty VEK_DATA_DIR gives an empty data path, an unset one the platform folder.
  std::map<std::string, std::string> vars;
  // Stands in when HOME is unset or empty. With nullopt here as well there is no home, and then
  // even an absolute XDG_DATA_HOME yields no directory.
  std::optional<std::string> user_db_home;
  std::optional<std::string> data;    // expected data directory
  std::optional<std::string> config;  // expected configuration directory
};

const std::string kBad = "/tmp/\xff\xfe";  // not UTF-8

TEST(Dirs, ResolutionTable) {
  const std::vector<DirCase> cases = {
      {"no overrides", {{"HOME", "/home/u"}}, {}, "/home/u/.local/share/vek", "/home/u/.config/vek"},
      {"data dir set, config unset",
       {{"HOME", "/home/u"}, {"VEK_DATA_DIR", "/tmp/x"}},
       {},
       "/tmp/x",
       "/tmp/x/config"},
      {"data dir empty: empty path, config from platform",
       {{"HOME", "/home/u"}, {"VEK_DATA_DIR", ""}},
       {},
       "",
       "/home/u/.config/vek"},
      {"config dir empty falls through to data dir",
       {{"HOME", "/home/u"}, {"VEK_CONFIG_DIR", ""}, {"VEK_DATA_DIR", "/d"}},
       {},
       "/d",
       "/d/config"},
      {"config dir wins", {{"VEK_CONFIG_DIR", "/c"}, {"VEK_DATA_DIR", "/d"}}, {}, "/d", "/c"},
      {"values taken unchanged", {{"VEK_DATA_DIR", " /sp ace/ "}}, {}, " /sp ace/ ", " /sp ace/ /config"},
      {"XDG folders",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/xd"}, {"XDG_CONFIG_HOME", "/xc"}},
       {},
       "/xd/vek",
       "/xc/vek"},
      {"relative or empty XDG values ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
       {},
       "/h/.local/share/vek",
       "/h/.config/vek"},
      {"HOME unset: user database", {}, "/var/u", "/var/u/.local/share/vek", "/var/u/.config/vek"},
      {"HOME empty: user database",
       {{"HOME", ""}},
       "/var/u",
       "/var/u/.local/share/vek",
       "/var/u/.config/vek"},
      {"no home at all", {{"HOME", ""}, {"XDG_DATA_HOME", "/xd"}}, {}, std::nullopt, std::nullopt},
      {"no home, data dir set", {{"VEK_DATA_DIR", "/d"}}, {}, "/d", "/d/config"},
      {"non-UTF-8 values count as absent",
       {{"HOME", "/h"}, {"VEK_DATA_DIR", kBad}, {"VEK_CONFIG_DIR", kBad}},
       {},
       "/h/.local/share/vek",
       "/h/.config/vek"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Env env = fake_env(c.vars, c.user_db_home);
    auto d = data_dir(env);
    auto cfg = config_dir(env);
    // Ends the whole test on a mismatch, so *c.data below is read only when it holds a value.
    ASSERT_EQ(d.has_value(), c.data.has_value());
    if (d) {
      EXPECT_EQ(d->string(), *c.data);
    }
    ASSERT_EQ(cfg.has_value(), c.config.has_value());
    if (cfg) {
      EXPECT_EQ(cfg->string(), *c.config);
    }
  }
}

TEST(Dirs, Utf8Validity) {
  EXPECT_TRUE(is_valid_utf8("plain / ascii"));
  EXPECT_TRUE(is_valid_utf8("K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80"));
  // C0 AF would decode to 0x2F, which already has a one-byte form.
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(is_valid_utf8("\xE2\x82"));          // cut short
}

}  // namespace
}  // namespace vek::data::paths
