#pragma once
// The CSV record reader of statement files: "," between fields, a field may be quoted with
// '"' (a doubled quote inside stands for one), no escape character and no comment lines.
// A record ends at a line feed, a carriage return or both, outside quotes: a quoted field
// holds line breaks, as spreadsheets write a description of several lines, and reads with
// each one as a space. White space around every field is trimmed, a delimiter at the end of
// a line opens no field, and records may differ in their number of fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vek::data::import_csv {

// Why a line does not read as a record ("quoted field opened at column 3 is not closed").
struct CsvRecordError {
  std::string message;
  friend bool operator==(const CsvRecordError&, const CsvRecordError&) = default;
};

// One record: its cells, or what made it unreadable.
struct CsvRecord {
  uint64_t line = 0;  // 1-based line of the text where the record starts
  vek::Result<std::vector<std::string>, CsvRecordError> cells = std::vector<std::string>{};
};

// A quoted field that has not closed within this many lines is taken for a stray quote: its
// record is then its first line alone, which reads as not closed.
inline constexpr uint64_t kMaxRecordLines = 100;

// The record that starts at `pos`: where its text ends, where the next one starts (past the
// line break that ends it) and how many lines it spans.
struct RecordSpan {
  size_t end = 0;
  size_t next = 0;
  uint64_t lines = 1;
};
RecordSpan record_span(std::string_view text, size_t pos);

// The record at the start of the text (a line break outside quotes ends it there).
vek::Result<std::vector<std::string>, CsvRecordError> split_line(std::string_view line);

// Every record of the text in order; lines with nothing on them give no record.
std::vector<CsvRecord> read_records(std::string_view text);

// The warning of a record with more cells than its header, which is still read by position
// (an unquoted comma inside a field shifts every cell after it): "line {line} has {cells}
// cells, more than the {header_cells} of its header; read by position".
std::string longer_than_header(uint64_t line, size_t cells, size_t header_cells);

}  // namespace vek::data::import_csv
