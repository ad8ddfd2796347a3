/*
 * Runs the whole start-up against a temporary home holding a given user.toml and checks what it
 * leaves in the context. Settings that are missing or of the wrong kind end as defaults, and a
 * file that cannot be parsed does not stop the start-up.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/logic/startup/startup.h"
#include "app/logic/tests/startup_fakes.h"
#include "log/log.h"

namespace vek::app::startup {
namespace {

using testing::TempHome;

// Runs the start-up with this user.toml.
void start_with(TempHome& home, const std::string& user_toml, StartupContext& ctx) {
  auto dir = home.home() / ".config" / "vek";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the start-up reads it.
  std::ofstream(dir / "user.toml") << user_toml;
  EXPECT_EQ(run(home.platform(), ctx), 0);
}

TEST(StartupConfiguration, NetworkSettingsFallBackSilently) {
  struct Case {
    const char* toml;
    NetworkSettings expected;
  };
  // Intervals of 0, -5 or a quoted number give the default of 300. Text values are trimmed, and
  // the benchmark is also put in capitals: " qqq " becomes QQQ, while a blank one falls back to
  // SPY. The market hours must match as a whole, so "24/7 ET" does not count.
  const Case cases[] = {
      {"", {300, false, "SPY", true}},
      {"[network]\nsync_interval_secs = 60\n", {60, false, "SPY", true}},
      {"[network]\nsync_interval_secs = 0\n", {300, false, "SPY", true}},
      {"[network]\nsync_interval_secs = -5\n", {300, false, "SPY", true}},
      {"[network]\nsync_interval_secs = \"60\"\n", {300, false, "SPY", true}},
      {"[network]\nmarket_hours = \"  24/7 \"\n", {300, true, "SPY", true}},
      {"[network]\nmarket_hours = \"24/7 ET\"\n", {300, false, "SPY", true}},
      {"[network]\nmarket_hours = 247\n", {300, false, "SPY", true}},
      {"[charts]\nbenchmark_symbol = \" qqq \"\n", {300, false, "QQQ", true}},
      {"[charts]\nbenchmark_symbol = \"  \"\n", {300, false, "SPY", true}},
      {"[startup]\ndefer_sync_until_ready = false\n", {300, false, "SPY", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toml);
    // A new home and context for each case, so no file or setting is left over from the one
    // before.
    TempHome home;
    StartupContext ctx;
    start_with(home, c.toml, ctx);
    EXPECT_EQ(ctx.network, c.expected);
  }
}

TEST(StartupConfiguration, StartupSwitches) {
  using core::config::StartupConfig;
  struct Case {
    const char* toml;
    StartupConfig expected;
  };
  const Case cases[] = {
      {"", {true, true, true, true}},
      {"[startup]\ndefer_index_seed = false\n", {true, true, false, true}},
      // One wrong type makes the whole table invalid: every switch true, encryption too.
      {"[startup]\ndefer_index_seed = \"no\"\nencryption = false\n", {true, true, true, true}},
      {"startup = 3\n", {true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toml);
    TempHome home;
    StartupContext ctx;
    start_with(home, c.toml, ctx);
    EXPECT_EQ(ctx.startup, c.expected);
  }
}

// The file that does not read is left out and told in the window, naming it and the line.
TEST(StartupConfiguration, AnUnreadableConfigurationFileIsLeftOutAndTold) {
  TempHome home;
  // Installed before the start-up runs, so that it catches the line logged while the configuration
  // is read.
  vek::log::Capture cap;
  StartupContext ctx;
  start_with(home, "[network\nbroken", ctx);
  EXPECT_EQ(ctx.network, (NetworkSettings{300, false, "SPY", true}));
  EXPECT_EQ(cap.count("configuration file not read: "), 1u);
  // Stops the test here if there is no notice, since the lines below index the first one.
  ASSERT_EQ(ctx.config_notices.size(), 1u);
  EXPECT_EQ(ctx.config_notices[0].title, "A configuration file was not read");
  EXPECT_NE(ctx.config_notices[0].body.find("user.toml"), std::string::npos) << ctx.config_notices[0].body;
  EXPECT_NE(ctx.config_notices[0].body.find(" at line "), std::string::npos) << ctx.config_notices[0].body;
}

}  // namespace
}  // namespace vek::app::startup
