/*
 * Checks how .env text is parsed, how the file is found by walking up from a folder, and how its
 * values enter the process environment. Parsing collects entries and the numbers of bad lines
 * without giving up on the rest. Loading fills in only variables the environment lacks, and it
 * refuses the whole file if its type, owner or mode is wrong. The loading tests change the real
 * environment of the process, so they use names of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/logic/support/dotenv.h"
#include "app/logic/tests/temp_dir.h"

namespace vek::app::dotenv {
namespace {

struct ParseCase {
  const char* what;
  std::string text;
  std::vector<Entry> entries;
  std::vector<size_t> bad_lines;
};

TEST(Dotenv, ParsesTheLineForms) {
  // In a bare value a # starts a comment only after a space, so a#b stays whole. Between double
  // quotes an unknown escape such as \x keeps its backslash. The NUL case passes the length 10
  // because a string built from the bare literal would end at the NUL.
  const ParseCase cases[] = {
      {"plain", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}, {}},
      {"byte-order mark only at the start", "\xEF\xBB\xBFVEK_LOG=debug\n", {{"VEK_LOG", "debug"}}, {}},
      {"blank lines, comments, CRLF", "\r\n# note\n  \nA=1\r\n   # indented comment\n", {{"A", "1"}}, {}},
      {"spaces around name and value", "  A  =  padded  \n", {{"A", "padded"}}, {}},
      {"export prefix", "export TOKEN=abc\nexported=1\n", {{"TOKEN", "abc"}, {"exported", "1"}}, {}},
      {"empty value", "EMPTY=\n", {{"EMPTY", ""}}, {}},
      {"bare value keeps inner # and quotes", "U=a#b \"c\" # trailing\n", {{"U", "a#b \"c\""}}, {}},
      {"single quotes are literal", "S='x \\n $HOME # y'\n", {{"S", "x \\n $HOME # y"}}, {}},
      {"double quotes with escapes",
       "D=\"line1\\nline2 \\\"q\\\" \\\\ \\x\" # c\n",
       {{"D", "line1\nline2 \"q\" \\ \\x"}},
       {}},
      {"equals sign inside the value", "URL=https://h/?a=b\n", {{"URL", "https://h/?a=b"}}, {}},
      {"last line without newline", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}, {}},
      {"bad lines are skipped, the rest still counts",
       "GOOD=1\nno equals sign\n=novalue\n1BAD=x\nBAD NAME=x\nQ=\"unterminated\nR='x' junk\nLAST=ok\n",
       {{"GOOD", "1"}, {"LAST", "ok"}},
       {2, 3, 4, 5, 6, 7}},
      {"NUL cannot reach the environment", std::string("N=a\0b\nM=1\n", 10), {{"M", "1"}}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = parse(c.text);
    EXPECT_EQ(p.entries, c.entries);
    EXPECT_EQ(p.bad_lines, c.bad_lines);
  }
}

// The mode is set explicitly because the mode of a newly created file depends on the umask, and
// load() judges the file by it.
void write_file(const std::filesystem::path& p, const std::string& text, mode_t mode = 0600) {
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

TEST(Dotenv, FindsTheNearestAncestorsFile) {
  testing::TempDir tmp;
  auto deep = tmp.path() / "a" / "b" / "c";
  std::filesystem::create_directories(deep);
  write_file(tmp.path() / "a" / ".env", "X=1\n");
  write_file(tmp.path() / ".env", "X=2\n");
  // The search begins in c, finds nothing there or in b, and stops at a, so the file further up is
  // not reached.
  EXPECT_EQ(find(deep), tmp.path() / "a" / ".env");
  EXPECT_EQ(find(tmp.path()), tmp.path() / ".env");
}

TEST(Dotenv, FillsOnlyWhatTheEnvironmentLacks) {
  testing::TempDir tmp;
  write_file(tmp.path() / ".env",
             "VEK_DOTENV_T_NEW=from-file\nVEK_DOTENV_T_SET=from-file\nVEK_DOTENV_T_EMPTY=from-file\n"
             "VEK_DOTENV_T_BADUTF8=from-file\n");
  ::setenv("VEK_DOTENV_T_SET", "from-shell", 1);
  ::setenv("VEK_DOTENV_T_EMPTY", "", 1);            // present, so it stays empty
  ::setenv("VEK_DOTENV_T_BADUTF8", "\xff\xfe", 1);  // not text: the file's value wins
  ::unsetenv("VEK_DOTENV_T_NEW");
  Outcome o = load(tmp.path());
  EXPECT_EQ(o.refusal, Refusal::None);
  // The two applied values are the missing variable and the one whose bytes are not valid UTF-8.
  // The set one and the empty one both count as present.
  EXPECT_EQ(o.applied, 2u);
  EXPECT_STREQ(std::getenv("VEK_DOTENV_T_NEW"), "from-file");
  EXPECT_STREQ(std::getenv("VEK_DOTENV_T_SET"), "from-shell");
  EXPECT_STREQ(std::getenv("VEK_DOTENV_T_EMPTY"), "");
  EXPECT_STREQ(std::getenv("VEK_DOTENV_T_BADUTF8"), "from-file");
  for (const char* n : {"VEK_DOTENV_T_NEW", "VEK_DOTENV_T_SET", "VEK_DOTENV_T_EMPTY", "VEK_DOTENV_T_BADUTF8"})
    ::unsetenv(n);
}

TEST(Dotenv, RefusesAFileOthersCouldHaveWritten) {
  testing::TempDir tmp;
  auto file = tmp.path() / ".env";
  ::unsetenv("VEK_DOTENV_T_PLANTED");
  // Mode 0664 lets the group write, and that alone is enough for a refusal. Nothing from the file
  // may be applied.
  write_file(file, "VEK_DOTENV_T_PLANTED=1\n", 0664);
  Outcome o = load(tmp.path());
  EXPECT_EQ(o.refusal, Refusal::WritableByOthers);
  EXPECT_EQ(o.applied, 0u);
  EXPECT_EQ(std::getenv("VEK_DOTENV_T_PLANTED"), nullptr);

  // With 0644 others can only read, so the mode no longer causes a refusal and the owner check is
  // what gets tested. Giving a file to another user needs root, hence the condition.
  write_file(file, "VEK_DOTENV_T_PLANTED=1\n", 0644);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(load(tmp.path()).refusal, Refusal::NotOwned);
    EXPECT_EQ(std::getenv("VEK_DOTENV_T_PLANTED"), nullptr);
  }
  // The file has to go first, since a directory cannot be created over it. A directory of the
  // right name is found but is not a regular file.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(load(tmp.path()).refusal, Refusal::NotRegular);
}

}  // namespace
}  // namespace vek::app::dotenv
