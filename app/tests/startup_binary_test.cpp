// The real binary from start to exit, in a sandbox.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace vek::app::testing
