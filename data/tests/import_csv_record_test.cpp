#include <gtest/gtest.h>

#include <string>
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
  // A quoted line break splits the record: the first half is an error, the rest reads.
  EXPECT_FALSE(records[3].cells.ok());
  EXPECT_EQ(records[4].line, 6u);
  EXPECT_EQ(*records[4].cells, (Cells{"d", "4"}));
}

}  // namespace
}  // namespace vek::data::import_csv
