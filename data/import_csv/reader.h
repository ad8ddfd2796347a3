#pragma once
// Reading a CSV brokerage export into a parsed statement: Interactive Brokers activity
// statements by their own reader, every other file cut into blocks at blank lines, each
// block read as a positions or an activity table under the header found near its top, a
// table interrupted by a blank line continued under its last header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/import.h"
#include "core/records.h"
#include "data/import_csv/statement_builder.h"

namespace vek::data::import_csv {

// The account key of rows whose file names no account: the file's name without its
// extension ("positions" for "positions.csv"), else "default".
std::string unnamed_account_key(std::string_view source_name);

struct ReaderOptions {
  core::CsvColumnMap column_map;
  std::string default_account = "default";  // for rows whose file names no account
  // For rows whose file names none; a file that writes its figures with "$" reads as US
  // dollars unless this is a dollar too.
  core::Currency default_currency = core::Currency::USD;
};

// A statement being read, with the counter that numbers its rows from 1 across tables.
struct StatementDraft {
  StatementBuilder builder;
  uint64_t rows = 0;

  uint64_t next_row() { return ++rows; }
};

// Never fails: problems become warnings and skipped counts, and an unreadable file an
// empty statement.
core::ParsedStatement parse_statement(const ReaderOptions& options, std::string_view text,
                                      std::string source_name, std::string file_sha256);

// The account an account line names: the last word (up to " as of ") holding three or
// more digits, reduced to its ASCII letters and digits; none when no word does.
std::optional<std::string> account_from_line(std::string_view line);

// A table's text from its header line on, and the file line where that text starts.
struct TableText {
  std::string_view text;
  uint64_t first_line = 1;
};

}  // namespace vek::data::import_csv
