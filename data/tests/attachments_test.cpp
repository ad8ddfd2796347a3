/*
 * Checks how text from outside becomes one file or folder name for an attachment. Pairs of input
 * and expected name go through sanitize_file_name, and note ids go through note_dir, which puts
 * the cleaned id below attachments.
 */
#include <gtest/gtest.h>

#include "data/attachments.h"

namespace vek::data::attachments {
namespace {

TEST(Attachments, SanitizedNames) {
  // A long name that keeps its extension comes to 96 characters, 92 + 4 for .csv or 80 + 16 for
  // one of 15 letters. A name with no extension, or with one of 22 letters, is cut to 95.
  const std::string stem120(120, 's');
  const std::string name120(120, 'n');
  const std::string euro_stem(100, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Users\\me\\report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"dir/sub/..", "sub"},
      {"..", "attachment"},
      {".", "attachment"},
      {"", "attachment"},
      {"///", "attachment"},
      {"a:b.txt", "a_b.txt"},
      {"tab\there", "tab_here"},
      {"del\x7f"
       "and\xc2\x85next",
       "del_and_next"},  // U+007F and U+0085
      {"...hidden...", "hidden"},
      {" . spaced . ", "spaced"},
      {"\xe3\x80\x80wide space\xe3\x80\x80", "wide space"},  // U+3000 is white space
      {stem120 + ".csv", std::string(92, 's') + ".csv"},
      {name120, std::string(95, 'n')},
      {stem120 + ".averyverylongextension", std::string(95, 's')},
      {stem120 + "." + std::string(15, 'e'), std::string(80, 's') + "." + std::string(15, 'e')},
      {euro_stem + "\xe2\x82\xac.txt", euro_stem.substr(0, 92) + ".txt"},
      {std::string(50, 'x') + "\xe2\x82\xac" + std::string(50, 'y'),
       std::string(50, 'x') + "\xe2\x82\xac" + std::string(44, 'y')},  // counted in characters, not bytes
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_file_name(in), out) << in;
}

TEST(Attachments, NoteFolder) {
  EXPECT_EQ(note_dir("/data", "note-1"), std::filesystem::path("/data/attachments/note-1"));
  EXPECT_EQ(note_dir("/data", "../../x"), std::filesystem::path("/data/attachments/x"));
  // Nothing of ".." is usable, so the fallback name keeps the path below attachments.
  EXPECT_EQ(note_dir("/data", ".."), std::filesystem::path("/data/attachments/attachment"));
}

}  // namespace
}  // namespace vek::data::attachments
