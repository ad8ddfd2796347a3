/*
 * Moves small vaults between temporary folders and checks which files travel, which stay, and when
 * a move is refused. The fixture fills an old vault with notes, attachments and files that only
 * resemble notes, then move_vault_notes runs and both folders are inspected. Failed moves are
 * checked for their error kind as well as for the old files still being there, because a move
 * removes its sources. The remaining tests cover an empty vault, a folder that cannot be made, and
 * the path comparison path_within.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/tests/temp_dir.h"

namespace vek::app::settings {
namespace {

namespace fs = std::filesystem;

// An old vault and a place for the new one in one temporary folder.
class SettingsVaultMove : public ::testing::Test {
 protected:
  fs::path old_vault() const { return dir.path() / "old"; }
  fs::path new_vault() const { return dir.path() / "new"; }
  // Makes the parent folders first, since a stream does not create them. The temporary stream
  // closes at the end of its statement, so the text is on disk when the caller goes on.
  void write(const fs::path& file, const std::string& text) const {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Three files count as notes: a.md, the nested b.md and c.MD, whose extension matches in either
  // case. The others each test one exclusion: a bare ".md", a longer extension, a different
  // extension, the dot folders, an attachments folder below the top level, and a symlink.
  void SetUp() override {
    write(old_vault() / "a.md", "alpha");
    write(old_vault() / "Deep" / "nested" / "b.md", "beta");
    write(old_vault() / "c.MD", "gamma");
    write(old_vault() / ".md", "not a note");
    write(old_vault() / "x.mdx", "not a note");
    write(old_vault() / "readme.txt", "stays");
    write(old_vault() / ".trash" / "gone.md", "trashed");
    write(old_vault() / ".vek" / "meta.md", "metadata");
    write(old_vault() / "attachments" / "pic.png", "png-bytes");
    write(old_vault() / "attachments" / "sub" / "doc.pdf", "pdf");
    write(old_vault() / "Deep" / "attachments" / "inner.md", "nested attachments stay");
    fs::create_symlink(old_vault() / "a.md", old_vault() / "link.md");
  }
  app::testing::TempDir dir;
};

TEST_F(SettingsVaultMove, NotesAndTheTopAttachmentsMoveAndEverythingElseStays) {
  auto moved = move_vault_notes(old_vault(), new_vault());
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  // Paths are relative to the vault and sorted by character code, which puts the capital D of
  // "Deep" before "a.md".
  EXPECT_EQ(moved->notes, (std::vector<fs::path>{"Deep/nested/b.md", "a.md", "c.MD"}));
  EXPECT_TRUE(moved->attachments_moved);
  EXPECT_EQ(read(new_vault() / "a.md"), "alpha");
  EXPECT_EQ(read(new_vault() / "Deep" / "nested" / "b.md"), "beta");
  EXPECT_EQ(read(new_vault() / "c.MD"), "gamma");
  EXPECT_EQ(read(new_vault() / "attachments" / "sub" / "doc.pdf"), "pdf");
  for (const char* gone : {"a.md", "c.MD", "Deep/nested/b.md", "attachments"})
    EXPECT_FALSE(fs::exists(old_vault() / gone)) << gone;
  for (const char* kept :
       {".md", "x.mdx", "readme.txt", ".trash/gone.md", ".vek/meta.md", "Deep/attachments/inner.md"})
    EXPECT_TRUE(fs::exists(old_vault() / kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(old_vault() / "link.md")) << "a link named like a note is no note";
  for (const char* absent : {".md", "x.mdx", "link.md", ".trash", ".vek", "Deep/attachments"})
    EXPECT_FALSE(fs::exists(new_vault() / absent)) << absent;
  // The count covers the notes alone; attachments are mentioned separately and add nothing to the
  // 3.
  EXPECT_EQ(moved_toast_body(*moved, new_vault()),
            "3 file(s) moved to " + new_vault().string() + "; attachments moved");
}

TEST_F(SettingsVaultMove, AnExtraFileInTheNewAttachmentsFailsTheCheckAndRemovesNothing) {
  // The old attachments hold 9 + 3 = 12 bytes. This file adds 13 more on the new side, so the
  // totals after copying are 12 and 25 and cannot match.
  write(new_vault() / "attachments" / "extra.bin", "already there");
  auto moved = move_vault_notes(old_vault(), new_vault());
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().message, "byte count mismatch copying attachments");
  EXPECT_EQ(moved.error().kind, VaultErrorKind::CopyMismatch);
  // The notes must still be in place too, so no source may be removed until the attachments have
  // passed their check.
  EXPECT_EQ(read(old_vault() / "a.md"), "alpha");
  EXPECT_TRUE(fs::exists(old_vault() / "attachments" / "pic.png"));
}

TEST_F(SettingsVaultMove, AFolderInsideTheVaultIsRefusedAndTheSameFolderDoesNothing) {
  // Has the same name as the top note, so a copy of a.md into x would overwrite it and change its
  // text.
  write(old_vault() / "x" / "a.md", "the other a");
  auto inside = move_vault_notes(old_vault(), old_vault() / "x");
  ASSERT_FALSE(inside.ok());
  EXPECT_EQ(inside.error().message, "The new folder is inside the current vault.");
  EXPECT_EQ(inside.error().kind, VaultErrorKind::InsideVault);
  EXPECT_EQ(read(old_vault() / "x" / "a.md"), "the other a") << "nothing was copied over it";
  EXPECT_EQ(read(old_vault() / "a.md"), "alpha");

  const fs::path vault_name = old_vault().filename();
  // Moving into the parent would send the note old/a.md, relative to the vault, to the parent's
  // old/a.md. That is the vault's own a.md, so "alpha" would be lost.
  write(old_vault() / vault_name / "a.md", "nested a");
  auto holding = move_vault_notes(old_vault(), old_vault().parent_path());
  ASSERT_FALSE(holding.ok());
  EXPECT_EQ(holding.error().message, "The new folder holds the current vault.");
  EXPECT_EQ(holding.error().kind, VaultErrorKind::HoldsVault);
  EXPECT_EQ(read(old_vault() / "a.md"), "alpha") << "the nested note did not land on it";

  // The trailing slash makes the path text differ while the folder is the same. Were it taken for
  // a new folder, each note would be copied onto itself and then removed as the source.
  auto same = move_vault_notes(old_vault(), fs::path(old_vault().string() + "/"));
  ASSERT_TRUE(same.ok());
  EXPECT_TRUE(same->notes.empty());
  EXPECT_EQ(read(old_vault() / "a.md"), "alpha");
}

// The run names its data folder through the descriptor it holds it by, the field names it
// where it is: one folder, which a move onto itself would empty, and one inside it.
TEST_F(SettingsVaultMove, TheVaultInUseNamedThroughTheHeldFolderIsTheFolderTheFieldNames) {
  // On Linux, /proc/self/fd/N leads to the open folder N. It does so only while the descriptor is
  // open, so it is closed after the last use of in_use.
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const fs::path in_use = fs::path("/proc/self/fd") / std::to_string(held) / "old";
  write(old_vault() / "x" / "a.md", "the other a");

  EXPECT_TRUE(vault_move_disabled(dir.path().string(), old_vault().string(), in_use.string()));
  // No step here creates the notes folder, so the two names have to be matched even though their
  // last part does not exist.
  EXPECT_TRUE(vault_move_disabled(dir.path().string(), "",
                                  (fs::path("/proc/self/fd") / std::to_string(held) / "notes").string()))
      << "a blank field names the data folder's notes";
  EXPECT_FALSE(vault_move_disabled(dir.path().string(), new_vault().string(), in_use.string()));

  // The two paths share no leading text, so comparing them as written would miss that they are one
  // folder, and the move would remove the notes.
  auto same = move_vault_notes(in_use, old_vault());
  ASSERT_TRUE(same.ok()) << same.error().message;
  EXPECT_TRUE(same->notes.empty());
  EXPECT_EQ(read(old_vault() / "a.md"), "alpha") << "nothing removed";
  auto inside = move_vault_notes(in_use, old_vault() / "x");
  ASSERT_FALSE(inside.ok());
  EXPECT_EQ(inside.error().kind, VaultErrorKind::InsideVault);
  EXPECT_EQ(read(old_vault() / "x" / "a.md"), "the other a");
  ::close(held);
}

TEST(SettingsVaultMoveEmpty, AVaultWithoutNotesMovesNothingAndSucceeds) {
  app::testing::TempDir dir;
  fs::create_directories(dir.path() / "old");
  // Neither "new" nor "deeper" exists yet; both are made even though there is nothing to copy into
  // them.
  auto moved = move_vault_notes(dir.path() / "old", dir.path() / "new" / "deeper");
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_TRUE(moved->notes.empty());
  EXPECT_FALSE(moved->attachments_moved);
  EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "deeper"));
  EXPECT_EQ(moved_toast_body(*moved, dir.path() / "n"), "0 file(s) moved to " + (dir.path() / "n").string());
}

// A folder the system will not make names itself and the system's reason.
TEST(SettingsVaultMoveEmpty, AFolderThatCannotBeMadeIsAFileSystemErrorNamingIt) {
  app::testing::TempDir dir;
  fs::create_directories(dir.path() / "old");
  // A regular file stands where a parent folder is needed, so creating "vault" beneath it has to
  // fail.
  std::ofstream(dir.path() / "plain") << "a file, not a folder";
  const fs::path target = dir.path() / "plain" / "vault";
  auto moved = move_vault_notes(dir.path() / "old", target);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().kind, VaultErrorKind::FileSystem);
  EXPECT_EQ(moved.error().path, target);
  // An error code converts to true when it is nonzero, so this shows that the system's reason was
  // kept for the message below.
  EXPECT_TRUE(moved.error().os_error);
  EXPECT_EQ(moved.error().message, target.string() + ": " + moved.error().os_error.message());
}

// A folder counts as within itself. A trailing slash, a doubled slash and ".." are evened out
// first. "/a/bc" starts with the text "/a/b", but its second component is "bc", so it lies
// outside.
TEST(SettingsVaultPaths, WithinComparesComponents) {
  EXPECT_TRUE(path_within("/a/b/c", "/a/b"));
  EXPECT_TRUE(path_within("/a/b/", "/a/b"));
  EXPECT_TRUE(path_within("/a/b/../b/c", "/a//b"));
  EXPECT_FALSE(path_within("/a/bc", "/a/b"));
  EXPECT_FALSE(path_within("/a", "/a/b"));
}

}  // namespace
}  // namespace vek::app::settings
