/*
 * Checks the list splitter and the byte-count formatter of data/text.h. Tables of input and
 * expected result cover the edges of both, and the formatter's digits are compared with those
 * printed by the numfmt command as well. That last test runs a shell pipe, so numfmt has to be on
 * the PATH.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/text.h"

namespace vek::data::text {
namespace {

using Items = std::vector<std::string>;

// Neighbouring separators count as one cut and give no empty piece: "a, b,,c\nd" yields a, b, c
// and d, and text made of separators alone yields an empty list.
TEST(SplitList, CutsAtCommasAndUnicodeWhiteSpace) {
  struct Case {
    const char* what;
    std::string text;
    Items items;
  };
  // Some literals are broken in two because a \x escape swallows every hex digit after it: in
  // "\x80" "BND" the B would otherwise become part of the escape.
  const Case cases[] = {
      {"commas, blanks and a line break", "a, b,,c\nd", {"a", "b", "c", "d"}},
      {"only separators", " ,\t,\r\n ", {}},
      {"empty", "", {}},
      {"no-break space and ideographic space",
       "VTI\xc2\xa0VXUS\xe3\x80\x80"
       "BND",
       {"VTI", "VXUS", "BND"}},
      {"next line, ogham, en quad, hair space",
       "a\xc2\x85"
       "b\xe1\x9a\x80"
       "c\xe2\x80\x80"
       "d\xe2\x80\x8a"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"line and paragraph separators, narrow and medium spaces",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c\xe2\x80\xaf"
       "d\xe2\x81\x9f"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"vertical tab and form feed", "a\vb\fc", {"a", "b", "c"}},
      {"zero-width space is no white space",
       "a\xe2\x80\x8b"
       "b",
       {"a\xe2\x80\x8b"
        "b"}},
      {"malformed bytes stay in their piece",
       "a\xff"
       "b c",
       {"a\xff"
        "b",
        "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(split_list(c.text), c.items);
  }
}

TEST(HumanBytes, UnitsChangeAtPowersOf1024) {
  // The unit is chosen before rounding, so 1048575, one byte short of a megabyte, reads 1024.0 KB.
  // TB is the largest unit: the last row is the uint64_t maximum, about 2^64 / 2^40 = 16777216 TB.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1073741823, "1024.0 MB"},
      {1073741824, "1.0 GB"},
      {1099511627776, "1.0 TB"},
      {18446744073709551615u, "16777216.0 TB"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(human_bytes(count), text) << count;
}

// The numeric part agrees with coreutils' numfmt where both choose the same unit and no
// tie is rounded (numfmt picks the unit after rounding and rounds ties away from zero;
// its own default rounds up).
TEST(HumanBytes, NumbersAgreeWithNumfmt) {
  const uint64_t counts[] = {1536,          4095,           123456,         999999,          5000000,
                             987654321,     3221237761,     75000000000,    1234567890123,   99999999999999,
                             2147483649ull, 17179869184ull, 52776558133248, 1000000000000000};
  for (uint64_t count : counts) {
    SCOPED_TRACE(count);
    const std::string command = "numfmt --to=iec --round=nearest --format=%.1f " + std::to_string(count);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[128] = {};
    // The result is kept until pclose has run, because a failing ASSERT returns at once and would
    // leave the pipe open.
    const bool read = fgets(buf, sizeof buf, pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    std::string theirs(buf);
    // Drops the line break and the unit letter: "1.5K\n" becomes "1.5", to match "1.5 KB" cut at
    // its blank.
    while (!theirs.empty() &&
           (theirs.back() == '\n' || std::isalpha(static_cast<unsigned char>(theirs.back()))))
      theirs.pop_back();
    const std::string ours = human_bytes(count);
    EXPECT_EQ(ours.substr(0, ours.find(' ')), theirs);
  }
}

}  // namespace
}  // namespace vek::data::text
