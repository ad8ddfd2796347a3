/*
 * Checks the small lookups the notes vault is built on: picking a free file name for a note,
 * finding tags by name, and stepping through attachments that have a target. The path tests use
 * real temporary folders, because the answer depends on which files and links exist on disk. The
 * tag and attachment tests work on values in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "data/notes_vault/vault.h"
#include "data/tests/temp_dir.h"

namespace vek::data {
namespace {

using testing::TempDir;
using testing::write_bytes;

TEST(VaultUniqueNotePath, NumbersTakenNamesWithinTheFolder) {
  TempDir vault;
  const auto path = [&](std::string_view folder, std::string_view stem,
                        std::optional<std::string> current = {}) {
    return notes_vault::unique_note_path(vault.path(), folder, stem, current).value_or("<none>");
  };
  EXPECT_EQ(path("", "Notes"), "Notes.md");
  // Asking for a path reserves nothing: the name counts as taken only once a file exists, so each
  // step writes the file it was just offered.
  write_bytes(vault / "Notes.md", "a");
  EXPECT_EQ(path("", "Notes"), "Notes (2).md");
  write_bytes(vault / "Notes (2).md", "b");
  EXPECT_EQ(path("", "Notes"), "Notes (3).md");

  // Numbering inside a folder looks at that folder only.
  EXPECT_EQ(path("research", "Notes"), "research/Notes.md");
  // Created only now, so the answer above also shows that a folder that does not exist yet is
  // accepted.
  std::filesystem::create_directories(vault / "research");
  write_bytes(vault / "research/Notes.md", "c");
  EXPECT_EQ(path("research", "Notes"), "research/Notes (2).md");

  // The note's own file is no obstacle; the comparison is exact text.
  EXPECT_EQ(path("", "Notes", "Notes.md"), "Notes.md");
  // "notes.md" differs in case from "Notes.md", so it does not count as the note's own file. Both
  // "Notes.md" and "Notes (2).md" are then taken and the number goes on to 3.
  EXPECT_EQ(path("", "Notes", "notes.md"), "Notes (3).md");
  EXPECT_EQ(path("", "Notes", "Notes (2).md"), "Notes (2).md");
}

TEST(VaultUniqueNotePath, UnsafeTitlesStayInsideTheVault) {
  TempDir outside;
  TempDir vault;
  // A title is cleaned, not refused: separators and NUL go, a run of dots shrinks to one, dots at
  // the ends are dropped, and an empty result becomes "Untitled". The NUL case gives its length of
  // 3, since a plain literal would end at "x".
  const struct {
    std::string_view stem;
    const char* expected;
  } stems[] = {
      {"../../etc/passwd", "etcpasswd.md"},
      {"..", "Untitled.md"},
      {"a/b\\c", "abc.md"},
      {std::string_view("x\0y", 3), "xy.md"},
      {"Q3 .. review", "Q3 . review.md"},
      {".hidden.", "hidden.md"},
      {"", "Untitled.md"},
  };
  for (const auto& s : stems)
    EXPECT_EQ(notes_vault::unique_note_path(vault.path(), "", s.stem, std::nullopt).value_or("<none>"),
              s.expected)
        << s.stem;

  std::filesystem::create_directory_symlink(outside.path(), vault / "escape");
  // Folders are refused, not cleaned. "escape" looks harmless as text and fails only because its
  // link leads out of the vault, while "a//b" and "./a" would stay inside but are not in plain
  // form.
  for (std::string_view folder : {"../x", "a/../..", "/tmp", "escape", "escape/deeper", "a//b", "./a"})
    EXPECT_FALSE(notes_vault::unique_note_path(vault.path(), folder, "Notes", std::nullopt)) << folder;

  // A root given with a trailing separator and a link inside the vault are both fine.
  std::filesystem::create_directories(vault / "real");
  std::filesystem::create_directory_symlink(vault / "real", vault / "alias");
  // The answer keeps the link's name "alias" and does not resolve it to "real".
  EXPECT_EQ(notes_vault::unique_note_path(vault.path() / "", "alias", "Notes", std::nullopt),
            "alias/Notes.md");
}

TEST(VaultTagLookup, NamesMatchWithoutRegardToCase) {
  auto tag = [](const char* id, const char* name) {
    core::Tag t;
    t.id = core::TagId(id);
    t.name = name;
    return t;
  };
  // "Dup" and "DUP" fold to one key and the later tag wins, so "dup" finds t5. "Énergie" needs
  // case folding beyond ASCII.
  const std::vector<core::Tag> tags = {tag("t1", "Growth"), tag("t2", "Income"), tag("t3", "Énergie"),
                                       tag("t4", "Dup"), tag("t5", "DUP")};
  const notes_vault::TagMap map = notes_vault::tag_map(tags);

  const struct {
    const char* name;
    std::optional<std::string> id;
  } cases[] = {{"growth", "t1"}, {"INCOME", "t2"}, {"ÉNERGIE", "t3"}, {"Value", std::nullopt}, {"dup", "t5"}};
  for (const auto& c : cases) EXPECT_EQ(notes_vault::tag_id_by_name(map, c.name), c.id) << c.name;
  EXPECT_EQ(notes_vault::tag_id_by_name(notes_vault::TagMap{}, "growth"), std::nullopt);

  const std::map<std::string, std::string> names = {{"t1", "Growth"}};
  EXPECT_EQ(notes_vault::name_by_id(names, "t1"), "Growth");
  EXPECT_EQ(notes_vault::name_by_id(names, "gone"), std::nullopt);
}

TEST(VaultAttachments, BlankTargetsArePassedOver) {
  auto att = [](const char* id, const char* target) {
    core::NoteAttachment a;
    a.id = core::AttachmentId(id);
    a.target = target;
    a.title = std::string("t-") + id;
    return a;
  };
  const std::vector<core::NoteAttachment> list = {att("a", ""), att("b", " "), att("c", "https://x.test/ "),
                                                  att("d", "\t\r\n"), att("e", "attachments/n/f.pdf")};
  // The cursor is passed by reference and moved on by each call, so it must start at 0 and be kept
  // between calls.
  size_t pos = 0;
  std::vector<core::NoteAttachment> got;
  while (auto a = notes_vault::next_attachment_with_target(list, pos)) got.push_back(*a);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], list[2]);  // the trailing blank is kept
  EXPECT_EQ(got[1], list[4]);
  // Asking again after the end still gives nothing.
  EXPECT_FALSE(notes_vault::next_attachment_with_target(list, pos));

  const std::vector<core::NoteAttachment> blank = {att("a", ""), att("b", "  ")};
  size_t start = 0;
  EXPECT_FALSE(notes_vault::next_attachment_with_target(blank, start));
}

}  // namespace
}  // namespace vek::data
