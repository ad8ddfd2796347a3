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

// A second Vek or a script writing the index when this one starts: the index is there but
// behind, so the window's notice and the refill's retries follow, instead of a run whose
// search finds nothing and says nothing.
TEST(IndexAcrossStarts, AnIndexAnotherWriterHoldsAtTheStartIsBehindNotMissing) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION", "off");
  auto held = data::search::Index::open(home.data_dir());
  ASSERT_TRUE(held.ok()) << held.error().fmt();
  vek::log::Capture cap;
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(cap.count("symbol index open failed at"), 1u);
  ASSERT_TRUE(ctx.symbol_index);
  ASSERT_TRUE(ctx.symbol_index->behind());
  EXPECT_NE(ctx.symbol_index->behind()->fmt().find("another program is writing the index"), std::string::npos)
      << ctx.symbol_index->behind()->fmt();
  ASSERT_TRUE(ctx.repository);
  EXPECT_EQ(ctx.repository->search_index(), ctx.symbol_index);
}

// A damaged index (a disk fault, a tool that wrote into the folder): set aside, and the
// start makes and seeds a new one.
TEST(IndexAcrossStarts, ADamagedIndexIsSetAsideAndTheStartSeedsANewOne) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION", "off");
  fs::create_directories(home.home() / ".config" / "vek");
  std::ofstream(home.home() / ".config" / "vek" / "user.toml") << "[startup]\ndefer_index_seed = false\n";
  ASSERT_TRUE(data::search::Index::open(home.data_dir()).ok());
  const fs::path folder = data::search::Index::folder(home.data_dir());
  std::ofstream(folder / "iamglass", std::ios::trunc) << "overwritten";
  vek::log::Capture cap;
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(cap.count("symbol index open failed at"), 0u);
  EXPECT_GE(cap.count("symbol index seeded"), 1u);
  ASSERT_TRUE(ctx.symbol_index);
  EXPECT_FALSE(ctx.symbol_index->behind());
  EXPECT_TRUE(fs::exists(data::search::Index::damaged_folder(home.data_dir()) / "iamglass"));
}

}  // namespace
}  // namespace vek::app::services
