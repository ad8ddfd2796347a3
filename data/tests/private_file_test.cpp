/*
 * Checks on a real folder that replacing a file through a temporary one either puts the full new
 * text in place or leaves what was there. Both tests also count the folder's entries, which shows
 * that no temporary file stays behind.
 */
#include "data/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using namespace vek::data;

namespace {

struct PrivateFileReplace : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("vek-private-file-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  // Counts direct children only; whatever lies in a subfolder is left out.
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

TEST_F(PrivateFileReplace, PutsTheWholeTextInPlaceReadableOnlyByTheUser) {
  const fs::path target = dir / "settings.toml";
  { std::ofstream(target) << "old"; }
  ASSERT_TRUE(private_file::replace(target, dir / "settings.toml.tmp", std::string_view("new text")));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new text");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "settings.toml").c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(PrivateFileReplace, AFailedRenameLeavesTheTargetAndNoTemporary) {
  // A non-empty folder where the file should go: the rename fails.
  const fs::path target = dir / "blocked";
  fs::create_directories(target / "inside");
  auto wrote = private_file::replace(target, dir / "blocked.tmp", std::string_view("text"));
  ASSERT_FALSE(wrote);
  // The step tells a failed rename from a failure earlier in the write.
  EXPECT_EQ(wrote.error().step, private_file::WriteError::Step::Rename);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // The one entry is `blocked` itself, so `blocked.tmp` was removed after the failure.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
