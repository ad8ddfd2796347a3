/*
 * Each test feeds a StatementBuilder through its push, note and record calls, then spends it with
 * an rvalue finish and checks the ParsedStatement that comes out. The format, file hash and source
 * name go in at construction, while the layout is known only at finish. Together the tests pin how
 * warnings are capped, how accounts and securities are deduplicated and sorted, and how headers
 * and line numbers are kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/import_csv/statement_builder.h"

namespace vek::data::import_csv {
namespace {

using core::dec;

// Quantity and kind are fixed because the tests vary only account, symbol and date.
core::StatementRow row_of(std::string account, std::string symbol, core::Date date) {
  core::StatementRow row;
  row.account = std::move(account);
  row.symbol = std::move(symbol);
  row.quantity = dec("1");
  row.trade_date = date;
  row.kind = core::TransactionKind::Buy;
  return row;
}

// Days fall in January 2024, so d must stay within 1 to 31; chrono does not reject other values
// here.
core::Date day_of(int d) {
  return core::Date{std::chrono::year(2024), std::chrono::month(1), std::chrono::day(d)};
}

TEST(StatementBuilder, EmptyStatementKeepsItsIdentity) {
  StatementBuilder b("csv", std::string(64, 'a'), "export.csv");
  b.push_warning("row 2: no date");
  core::ParsedStatement s = std::move(b).finish("schwab");
  EXPECT_EQ(s.format, "csv");
  EXPECT_EQ(s.file_sha256, std::string(64, 'a'));
  EXPECT_EQ(s.source_name, "export.csv");
  EXPECT_EQ(s.layout, "schwab");
  EXPECT_TRUE(s.accounts.empty());
  EXPECT_TRUE(s.rows.empty());
  EXPECT_TRUE(s.holdings.empty());
  EXPECT_TRUE(s.securities.empty());
  EXPECT_TRUE(s.tickers.empty());
  EXPECT_FALSE(s.header);
  // The lone warning counts as one skipped row even though no row was pushed.
  EXPECT_EQ(s.skipped, 1u);
  EXPECT_EQ(s.warnings, std::vector<std::string>{"row 2: no date"});
}

TEST(StatementBuilder, KeepsTheFirstTwentyFiveWarningsAndCountsAll) {
  StatementBuilder b("csv", "", "f.csv");
  for (int i = 1; i <= 30; ++i) b.push_warning("row " + std::to_string(i));
  core::ParsedStatement s = std::move(b).finish("generic");
  // The count runs past the cap: rows 26 to 30 add to skipped, but their text is dropped.
  EXPECT_EQ(s.skipped, 30u);
  ASSERT_EQ(s.warnings.size(), 25u);
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(s.warnings[i], "row " + std::to_string(i + 1));
}

TEST(StatementBuilder, AccountsAndSecuritiesAreListedOnceInByteOrder) {
  StatementBuilder b("csv", "", "f.csv");
  // A blank description must not claim the name, so ABC stays unnamed until the next row.
  b.push_row(2, row_of("B-2", "ABC", day_of(3)), "  ");
  b.push_row(3, row_of("A-1", "ABC", day_of(9)), "Alpha Beta ");
  b.push_row(4, row_of("B-2", "ABC", day_of(5)), "Other name");
  b.push_row(5, row_of("B-2", "zeta", day_of(1)), std::nullopt);
  core::StatementHolding h;
  h.account = "a-0";
  h.symbol = "XYZ";
  b.push_holding(h, "Xylophone");
  b.push_holding(h, "Later");
  // Asked before finish, which consumes the builder. The latest date came from the second push,
  // not the last one.
  EXPECT_EQ(b.latest_trade_date(), day_of(9));
  core::ParsedStatement s = std::move(b).finish("generic");

  // Byte order puts capitals first, so "a-0" follows "B-2", and "zeta" follows "XYZ" below.
  EXPECT_EQ(s.accounts, (std::vector<std::string>{"A-1", "B-2", "a-0"}));
  ASSERT_EQ(s.securities.size(), 3u);
  // The first non-blank description names the symbol, as read; later ones never replace it.
  EXPECT_EQ(s.securities[0], (core::StatementSecurity{"ABC", "Alpha Beta ", std::nullopt}));
  EXPECT_EQ(s.securities[1], (core::StatementSecurity{"XYZ", "Xylophone", std::nullopt}));
  EXPECT_EQ(s.securities[2], (core::StatementSecurity{"zeta", std::nullopt, std::nullopt}));
  ASSERT_EQ(s.rows.size(), 4u);
  // The reference is the line number given to push_row, as text.
  EXPECT_EQ(s.rows[0].reference, "2");
  EXPECT_EQ(s.rows[3].reference, "5");
  // Both holdings stay although they are identical; only accounts and securities are merged.
  EXPECT_EQ(s.holdings.size(), 2u);
  EXPECT_EQ(s.skipped, 0u);
}

TEST(StatementBuilder, FirstHeaderWinsAndRowLinesAreKept) {
  StatementBuilder b("csv", "", "f.csv");
  core::StatementHeader first{{"Date", "Amount"}, {"date", "amount"}};
  core::StatementHeader second{{"When"}, {"date"}};
  EXPECT_TRUE(b.record_header(first));
  EXPECT_FALSE(b.record_header(second));
  b.note_row_line(1, 3);
  b.note_row_line(2, 5);  // a quoted field spanning a line break moved the next record
  b.push_warning("row 2: no date");
  core::ParsedStatement s = std::move(b).finish("generic");
  // The refused second header leaves the first one untouched.
  EXPECT_EQ(s.header, first);
  EXPECT_EQ(s.row_lines, (std::map<uint64_t, uint64_t>{{1, 3}, {2, 5}}));
}

}  // namespace
}  // namespace vek::data::import_csv
