// The symbol index is a cache kept in the data folder from run to run: a start seeds it
// again from the database, keeps its schema marker, and the next start opens it as it is
// instead of making a new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/logic/startup/startup.h"
#include "app/logic/tests/startup_fakes.h"
#include "data/search/index.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

TEST(IndexAcrossStarts, TwoStartsInARowKeepOneIndex) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION", "off");
  // The seed as the database opens; the start-up tasks' own is tried with their sequence.
  fs::create_directories(home.home() / ".config" / "vek");
  std::ofstream(home.home() / ".config" / "vek" / "user.toml") << "[startup]\ndefer_index_seed = false\n";
  vek::log::Capture cap;
  const fs::path kept = data::search::Index::folder(home.data_dir()) / "kept-from-the-last-run";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    EXPECT_EQ(cap.count("symbol index seeded"), static_cast<size_t>(run + 1));
    if (run == 0) std::ofstream(kept) << "an index made anew would not hold this";
  }
  EXPECT_TRUE(fs::exists(kept)) << "the second start made a new index";
  auto opened = data::search::Index::open(home.data_dir());
  ASSERT_TRUE(opened.ok()) << opened.error().fmt();
  EXPECT_FALSE(opened->created) << "the schema marker is missing";
}

}  // namespace
}  // namespace vek::app::services
