/*
 * Runs whole broker exports through the cell readers, to show that they cope with real headings,
 * titles and totals as well as with tidy cells. fixture_records splits the text, a record with a
 * quantity heading starts a table, and the date and number cells below it must parse until the
 * table ends. The counts per file prove that cells were really reached, and a second test pins
 * single cells of one export to their values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/import_csv/actions.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/dates.h"
#include "test_data.h"

namespace vek::data::import_csv {
namespace {

std::string read_fixture(const std::string& name) { return testing::test_data("import/csv/" + name); }

// Just enough CSV for the fixtures: double-quoted fields with doubled quotes, one record
// per line (none of these files breaks a field across lines).
std::vector<std::vector<std::string>> fixture_records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes only the line feed, so with CRLF endings the carriage return would stay in
    // the last field and a blank line would not look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Starting with one empty field makes a blank line a record of one empty cell, which keeps
    // record[0] valid for the caller.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      // Has to come before the plain quote branch, which would otherwise end the quoted part. The
      // field "a ""b"", c" reads as a "b", c, with its comma kept.
      if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.emplace_back();
      } else {
        fields.back().push_back(c);
      }
    }
    records.push_back(std::move(fields));
  }
  return records;
}

// Spelled as normalize_headers gives them: "Amount ($)" becomes "amount" and is checked, but
// "Amount (USD)" becomes "amount usd" and is not.
const std::set<std::string> kDateKeys = {"date", "run date", "settlement date"};
const std::set<std::string> kNumberKeys = {"quantity", "amount", "price", "market value", "cost basis"};

// Every cell of real exports goes through every reader; under a header row, each date,
// quantity and amount cell that is not a placeholder reads.
TEST(ImportCellsFixtures, RealStatementCellsRead) {
  struct Expect {
    const char* file;
    size_t dates;    // date cells read
    size_t numbers;  // number cells read
  };
  const Expect files[] = {
      {"fidelity-history-buy.csv", 2, 3},
      {"fidelity-history-cash.csv", 3, 3},
      {"schwab-history-two-accounts.csv", 5, 9},
      {"schwab-positions-individual.csv", 0, 5},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    std::string text = read_fixture(f.file);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> keys;
    size_t dates = 0, numbers = 0;
    for (const auto& record : fixture_records(text)) {
      // The results are dropped on purpose, since most cells are of the wrong type for most
      // readers. What counts is that each call returns.
      for (const std::string& cell : record) {
        (void)parse_number(cell);
        (void)parse_date(cell);
        (void)parse_date(cell, "%d/%m/%Y");
        (void)parse_currency(cell);
        (void)normalize_header(cell);
        (void)holding_symbol(cell);
        (void)symbol_before_paren(cell);
        (void)ticker_in_parens(cell);
        (void)classify_action(cell);
      }
      std::vector<std::string> record_keys = normalize_headers(record);
      bool is_header = false;
      // A heading that reads "quantity" marks the header, so title lines above it are passed over
      // and a second table in the same file replaces the keys.
      for (const auto& k : record_keys) is_header = is_header || k == "quantity";
      if (is_header) {
        keys = std::move(record_keys);
        continue;
      }
      bool blank = record.size() == 1 && clean_cell(record[0]).empty();
      auto first = classify_action(record[0]);
      // A blank or short record ends the table, and the lines after it are skipped until the next
      // header. A summary line of full width is skipped too, but its table goes on.
      if (keys.empty() || blank || record.size() < keys.size() || (first && first->is_summary())) {
        if (blank || record.size() < keys.size()) keys.clear();
        continue;
      }
      // The size check above makes record[i] valid for each key; cells beyond the last key are
      // ignored.
      for (size_t i = 0; i < keys.size(); ++i) {
        std::string_view cell = record[i];
        if (is_placeholder(clean_cell(cell))) continue;
        if (kDateKeys.count(keys[i])) {
          EXPECT_TRUE(parse_date(cell, "%m/%d/%Y")) << keys[i] << ": " << cell;
          ++dates;
        } else if (kNumberKeys.count(keys[i])) {
          EXPECT_TRUE(parse_number(cell)) << keys[i] << ": " << cell;
          ++numbers;
        }
      }
    }
    // Without these totals the test would pass even if no header were found and no cell checked.
    EXPECT_EQ(dates, f.dates);
    EXPECT_EQ(numbers, f.numbers);
  }
}

TEST(ImportCellsFixtures, SchwabCellsReadAsWritten) {
  auto records = fixture_records(read_fixture("schwab-history-two-accounts.csv"));
  // The fixed indexes below reach record 10, counted from zero with titles and blank lines
  // included, so the test must stop here when the file is shorter.
  ASSERT_GE(records.size(), 11u);
  EXPECT_EQ(parse_number(records[3][7]), core::dec("-100975.73"));
  EXPECT_EQ(parse_number(records[3][5]), core::dec("105.0736"));
  EXPECT_EQ(parse_date(records[10][0]),
            (core::Date{std::chrono::year(2021), std::chrono::month(6), std::chrono::day(16)}));
  EXPECT_EQ(classify_action(records[5][0]), ActionMatch::summary_row());
  EXPECT_EQ(classify_action(records[10][1]),
            ActionMatch::known(core::TransactionKind::Interest, CashDirection::In));
}

}  // namespace
}  // namespace vek::data::import_csv
