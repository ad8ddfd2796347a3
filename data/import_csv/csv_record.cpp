#include "data/import_csv/csv_record.h"

namespace vek::data::import_csv {

namespace {

bool record_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view record_trim(std::string_view s) {
  while (!s.empty() && record_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && record_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the record that `line` holds (no line break inside).
vek::Result<std::vector<std::string>, CsvRecordError> read_one(std::string_view line) {
  std::vector<std::string> cells;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && record_blank(line[i])) ++i;
    std::string cell;
    if (i < line.size() && line[i] == '"') {
      const size_t opened = i++;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] != '"') {
          cell.push_back(line[i++]);
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          cell.push_back('"');
          i += 2;
        } else {
          ++i;
          closed = true;
          break;
        }
      }
      if (!closed)
        return Err(
            CsvRecordError{"quoted field opened at column " + std::to_string(opened + 1) + " is not closed"});
      // Text after the closing quote belongs to the field, as most readers keep it.
      const size_t comma = line.find(',', i);
      cell.append(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
      i = comma == std::string_view::npos ? line.size() : comma;
      cells.emplace_back(record_trim(cell));
    } else {
      const size_t comma = line.find(',', i);
      const std::string_view raw =
          line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
      cells.emplace_back(record_trim(raw));
      i = comma == std::string_view::npos ? line.size() : comma;
    }
    if (i >= line.size()) break;
    ++i;  // the comma
    // A delimiter that ends the line (as some brokers write on every line) opens no cell.
    if (record_trim(line.substr(i)).empty()) break;
  }
  return cells;
}

}  // namespace

vek::Result<std::vector<std::string>, CsvRecordError> split_line(std::string_view line) {
  const size_t end = line.find_first_of("\r\n");
  return read_one(line.substr(0, end));
}

std::vector<CsvRecord> read_records(std::string_view text) {
  std::vector<CsvRecord> records;
  uint64_t line_number = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (!line.empty()) records.push_back(CsvRecord{line_number, read_one(line)});
    // CRLF is one terminator; a lone CR or LF is one too.
    pos = end;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size()) {
      ++pos;
    }
    ++line_number;
  }
  return records;
}

std::string longer_than_header(uint64_t line, size_t cells, size_t header_cells) {
  return "line " + std::to_string(line) + " has " + std::to_string(cells) + " cells, more than the " +
         std::to_string(header_cells) + " of its header; read by position";
}

}  // namespace vek::data::import_csv
