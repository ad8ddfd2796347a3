// The note a run keeps of its data folder outside of it.
#include "data/folder_note.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"

namespace vek::data::folder_note {
namespace {

namespace fs = std::filesystem;
using Change = Keeper::Change;

// The watch goes on while the quit waits for the person to read its last word: a folder put
// back, or removed, after the run finished its note is no change of that run's folder, and the
// note keeps where the data was sealed.
TEST(FolderNote, AFinishedNoteFollowsTheFolderNoFurther) {
  testing::TempDir tmp;
  const fs::path named = tmp / "data";
  const fs::path moved = tmp / "moved";
  const fs::path notes = tmp / "notes";
  fs::create_directory(named);
  const UniqueFd fd(::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(fd.is_open());
  auto held = held_folder::HeldFolder::open(fd.get(), named);
  ASSERT_TRUE(held.ok()) << held.error().fmt();
  auto keeper = Keeper::take(notes, **held);
  ASSERT_TRUE(keeper.ok()) << keeper.error().fmt();

  fs::rename(named, moved);
  EXPECT_EQ((*keeper)->follow(**held), Change::Moved);
  (*keeper)->finish(**held, true);
  const auto left = testing::read_bytes(note_file(notes, named));

  fs::rename(moved, named);
  EXPECT_EQ((*keeper)->follow(**held), Change::None) << "put back after the run ended";
  fs::remove_all(named);
  EXPECT_EQ((*keeper)->follow(**held), Change::None) << "removed after the run ended";

  EXPECT_EQ(testing::read_bytes(note_file(notes, named)), left);
  const auto note = read(notes, named);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->moved_to, moved);
  EXPECT_TRUE(note->sealed);
  EXPECT_FALSE(note->held);
}

}  // namespace
}  // namespace vek::data::folder_note
