// The real binary from start to exit, in a sandbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/tests/vek_process.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;

TEST(Binary, EachRunOpensTheWindowAndLeavesOnlyTheEncryptedCopy) {
  struct Case {
    const char* what;
    RunOptions options;
    fs::path (*key_file)(const Sandbox&);  // where the key must be, if in a file
  };
  const Case cases[] = {
      {"passphrase", {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "correct horse"}}}, nullptr},
      {"key file", {}, [](const Sandbox& b) { return b.platform_data_dir() / "keyring"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    for (int run = 1; run <= 2; ++run) {  // the second run restores what the first left
      SCOPED_TRACE(run);
      Outcome o = run_vek(box, c.options);
      EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
      EXPECT_NE(o.err.find(kWindowShown), std::string::npos) << o.err;
      EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age"));
      EXPECT_FALSE(fs::exists(box.data_dir() / "vek.db"));
      EXPECT_FALSE(fs::exists(box.crash_log()));
      if (c.key_file) {
        EXPECT_TRUE(fs::exists(c.key_file(box)));
      }
    }
    EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age.bak"));
  }
}

TEST(Binary, WithoutADisplayItSaysSoAndEndsWithoutACrashRecord) {
  struct Case {
    const char* what;
    std::optional<std::string> display;
  };
  const Case cases[] = {
      {"no display variable", std::nullopt},
      {"a display nobody serves", ":987"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Outcome o = run_vek(box, {.env = {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", c.display}}});
    EXPECT_EQ(o.exit, (Exit{1, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find("Vek needs a display to show its window"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("`make run`"), std::string::npos) << o.err;
    if (c.display) {
      EXPECT_NE(o.err.find("DISPLAY=" + *c.display + " could not be opened"), std::string::npos) << o.err;
    }
    EXPECT_EQ(o.err.find("einstall"), std::string::npos) << o.err;  // Qt's advice does not apply
    EXPECT_FALSE(fs::exists(box.crash_log()));
    // Nothing was touched before the window was needed.
    EXPECT_FALSE(fs::exists(box.data_dir()));
  }
}

TEST(Binary, TheFirstWindowFitsTheScreen) {
  struct Case {
    int screen_width, screen_height;
    std::string shown;
  };
  const Case cases[] = {
      {1024, 768, "width=1024 height=768"},
      {1920, 1080, "width=1280 height=820"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    VirtualDisplay display(c.screen_width, c.screen_height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    Sandbox box;
    // A passphrase key: a first key file is announced by an alert that waits for the user.
    Outcome o = run_vek(box, {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "correct horse"}}, .display = &display});
    EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find(std::string(kWindowShown) + " " + c.shown), std::string::npos) << o.err;
  }
}

}  // namespace
}  // namespace vek::app::testing
