#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/import_csv/csv_record.h"

namespace vek::data::import_csv {
namespace {

using Cells = std::vector<std::string>;

TEST(CsvRecordReader, OneLineToCellsOrAnError) {
  struct Case {
    std::string line;
    std::optional<Cells> cells;  // none: an error
  };
  const std::vector<Case> cases = {
      {"a,b,c", Cells{"a", "b", "c"}},
      {"  a , b\t,c  ", Cells{"a", "b", "c"}},
      {R"("a,b","c")", Cells{"a,b", "c"}},
      {R"("say ""hi""",x)", Cells{"say \"hi\"", "x"}},
      {R"( "  padded  " ,x)", Cells{"padded", "x"}},
      {R"("quoted"tail,x)", Cells{"quotedtail", "x"}},
      {R"(in"side,x)", Cells{"in\"side", "x"}},
      // A delimiter that ends the line opens no cell; a quoted empty field is one.
      {"a,b,", Cells{"a", "b"}},
      {"a,b, \t", Cells{"a", "b"}},
      {R"("a","b",)", Cells{"a", "b"}},
      {R"(a,b,"")", Cells{"a", "b", ""}},
      {"a,,", Cells{"a", ""}},
      {",,", Cells{"", ""}},
      {"", Cells{""}},
      {R"("")", Cells{""}},
      {R"(")", std::nullopt},
      {R"(a,"open)", std::nullopt},
      {"a,b\rc,d", Cells{"a", "b"}},
  };
  for (const Case& c : cases) {
    const auto got = split_line(c.line);
    if (!c.cells) {
      EXPECT_FALSE(got.ok()) << c.line;
      continue;
    }
    ASSERT_TRUE(got.ok()) << c.line << ": " << got.error().message;
    EXPECT_EQ(*got, *c.cells) << c.line;
  }
}

TEST(CsvRecordReader, RecordsEndAtAnyLineBreakAndKeepTheirLines) {
  const auto records = read_records("h1,h2\r\na,1\rb,2\n\nc,\"open\nd,4");
  ASSERT_EQ(records.size(), 5u);
  const std::vector<uint64_t> lines = {1, 2, 3, 5, 6};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(records[i].line, lines[i]) << i;
  EXPECT_EQ(*records[2].cells, (Cells{"b", "2"}));
  // A quote that never closes is a stray one: its line is an error, the rest reads.
  EXPECT_FALSE(records[3].cells.ok());
  EXPECT_EQ(records[4].line, 6u);
  EXPECT_EQ(*records[4].cells, (Cells{"d", "4"}));
}

// Spreadsheets write a description of several lines inside its quotes: the record is read
// whole, each line break a space, and the records after it keep their file lines.
TEST(CsvRecordReader, AQuotedFieldHoldsLineBreaks) {
  struct Case {
    std::string text;
    std::vector<std::pair<uint64_t, std::optional<Cells>>> records;  // line, cells (none: an error)
  };
  std::string many_lines = "a,\"x";
  for (uint64_t i = 0; i < kMaxRecordLines; ++i) many_lines += "\ny";
  many_lines += "\",b\nc,d";
  const std::vector<Case> cases = {
      {"h,d\n1,\"two\nlines\",x\n2,y",
       {{1, Cells{"h", "d"}}, {2, Cells{"1", "two lines", "x"}}, {4, Cells{"2", "y"}}}},
      {"1,\"crlf\r\ninside\"\r\n2,z", {{1, Cells{"1", "crlf inside"}}, {3, Cells{"2", "z"}}}},
      {"1,\"lone\rcr\",x\r2,z", {{1, Cells{"1", "lone cr", "x"}}, {3, Cells{"2", "z"}}}},
      {"1,\"blank\n\nline\"\n2", {{1, Cells{"1", "blank line"}}, {4, Cells{"2"}}}},
      // Doubled quotes and commas inside, a tail after the closing quote.
      {"\"say \"\"hi\"\",\nthere\"tail,x", {{1, Cells{"say \"hi\", theretail", "x"}}}},
      // A quote inside an unquoted field opens nothing.
      {"5\" screen,\"a\nb\"", {{1, Cells{"5\" screen", "a b"}}}},
      // Not closed within the limit: a stray quote after all.
      {many_lines, {{1, std::nullopt}}},
  };
  for (const Case& c : cases) {
    const auto records = read_records(c.text);
    ASSERT_GE(records.size(), c.records.size()) << c.text;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(records[i].line, c.records[i].first) << c.text << " #" << i;
      if (!c.records[i].second) {
        EXPECT_FALSE(records[i].cells.ok()) << c.text << " #" << i;
        continue;
      }
      ASSERT_TRUE(records[i].cells.ok()) << c.text << " #" << i << ": " << records[i].cells.error().message;
      EXPECT_EQ(*records[i].cells, *c.records[i].second) << c.text << " #" << i;
    }
    if (c.records.back().second) {
      EXPECT_EQ(records.size(), c.records.size()) << c.text;
    }
  }
  // The stray quote's file goes on after its line.
  const auto stray = read_records(many_lines);
  EXPECT_EQ(stray.back().line, kMaxRecordLines + 2);
  EXPECT_EQ(*stray.back().cells, (Cells{"c", "d"}));
}

}  // namespace
}  // namespace vek::data::import_csv
