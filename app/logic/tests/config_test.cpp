/*
 * Loads a config folder in which one layer file is broken and defaults.toml is good, and checks
 * that the good layer survives and that a single warning names the broken file by its full path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/logic/support/config/config.h"
#include "app/logic/tests/startup_fakes.h"
#include "log/log.h"

namespace vek::app::config {
namespace {

TEST(LayeredConfigLoad, AWarningNamesTheLayerFileItComesFrom) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* error;
  };
  // An unclosed table header is a TOML syntax error; the byte 0xFF occurs in no valid UTF-8 text
  // and is expected as an io error instead.
  const Case cases[] = {
      {"local.toml", "[network\nsync_interval_secs = 5\n", "toml parse error: "},
      {"user.toml", "title = \"\xff\"\n", "io error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::TempHome home;
    auto dir = home.home() / "config";
    std::filesystem::create_directories(dir);
    home.env.set("VEK_CONFIG_DIR", dir.string());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load.
    std::ofstream(dir / "defaults.toml") << "[general]\nbase_currency = \"EUR\"\n";
    std::ofstream(dir / c.file) << c.bytes;
    vek::log::Capture cap;
    auto layers = load_or_empty();
    EXPECT_FALSE(layers.defaults.empty());  // one bad layer leaves the others standing
    auto records = cap.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, vek::log::Level::Warn);
    EXPECT_TRUE(records[0].message.starts_with(std::string("configuration file not read: ") + c.error +
                                               (dir / c.file).string() + ": "))
        << records[0].message;
  }
}

}  // namespace
}  // namespace vek::app::config
