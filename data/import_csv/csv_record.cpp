#include "data/import_csv/csv_record.h"

#include <algorithm>

namespace vek::data::import_csv {

namespace {

bool record_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view record_trim(std::string_view s) {
  while (!s.empty() && record_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && record_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool line_break(char c) { return c == '\r' || c == '\n'; }

// Past the line break at `i`: CRLF is one, a lone CR or LF is one too.
size_t past_break(std::string_view text, size_t i) {
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
  return i + 1;
}

// Reads the record that `line` holds (line breaks only inside quoted fields).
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
        if (line_break(line[i])) {
          // A description written over several lines is one text.
          if (!cell.empty() && cell.back() != ' ') cell.push_back(' ');
          i = past_break(line, i);
        } else if (line[i] != '"') {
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

RecordSpan record_span(std::string_view text, size_t pos) {
  // The first line alone, for a quote that never closes.
  const auto first_line = [&] {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    return RecordSpan{end, end < text.size() ? past_break(text, end) : end, 1};
  };
  bool field_start = true, quoted = false;
  uint64_t lines = 1;
  for (size_t i = pos; i < text.size();) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        const bool doubled = i + 1 < text.size() && text[i + 1] == '"';
        quoted = doubled;
        i += doubled ? 2 : 1;
      } else if (line_break(c)) {
        if (++lines > kMaxRecordLines) return first_line();
        i = past_break(text, i);
      } else {
        ++i;
      }
      continue;
    }
    if (line_break(c)) return RecordSpan{i, past_break(text, i), lines};
    if (field_start && record_blank(c)) {
      ++i;
      continue;
    }
    if (field_start && c == '"') quoted = true;
    field_start = c == ',';
    ++i;
  }
  if (quoted) return first_line();
  return RecordSpan{text.size(), text.size(), lines};
}

vek::Result<std::vector<std::string>, CsvRecordError> split_line(std::string_view line) {
  return read_one(line.substr(0, record_span(line, 0).end));
}

std::vector<CsvRecord> read_records(std::string_view text) {
  std::vector<CsvRecord> records;
  uint64_t line_number = 1;
  for (size_t pos = 0; pos < text.size();) {
    const RecordSpan span = record_span(text, pos);
    if (span.end > pos) records.push_back(CsvRecord{line_number, read_one(text.substr(pos, span.end - pos))});
    pos = span.next;
    line_number += span.lines;
  }
  return records;
}

std::string longer_than_header(uint64_t line, size_t cells, size_t header_cells) {
  return "line " + std::to_string(line) + " has " + std::to_string(cells) + " cells, more than the " +
         std::to_string(header_cells) + " of its header; read by position";
}

}  // namespace vek::data::import_csv
