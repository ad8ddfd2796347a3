#pragma once
// The text key of each display line. The body keeps a line's view exactly while its key
// stays; keys carry a hash of what the line shows, so a changed text rebuilds that line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"

namespace vek::app::components::table {

// SipHash-1-3 with an all-zero key over each text's UTF-8 bytes followed by one 0xFF byte,
// in list order; the count is not fed. Stable across runs.
uint64_t hash_texts(const std::vector<std::string_view>& texts);

// Lower-case hexadecimal without prefix or leading zeros ("0" for zero).
std::string hex_u64(uint64_t n);

// "g:" key "#" H(label, value text or "", count text, badge or "", each value's text)
std::string group_line_key(const Group& g);
std::string cash_line_key(const Cash& c);  // "c:" id "#" H(value text)
std::string sum_line_key(const Sum& s);    // "s:" id "#" the amount as stored: -12.50

// "d:" row key, then "#" and the fingerprint in hex when the table has one.
template <class Row>
std::string data_line_key(const Row& row, const std::function<std::string(const Row&)>& row_key,
                          const std::function<uint64_t(const Row&)>& fingerprint) {
  std::string key = "d:" + row_key(row);
  if (fingerprint) key += "#" + hex_u64(fingerprint(row));
  return key;
}

template <class Row>
std::string line_key(const DisplayRow<Row>& line, const std::function<std::string(const Row&)>& row_key,
                     const std::function<uint64_t(const Row&)>& fingerprint) {
  if (const auto* d = std::get_if<Data<Row>>(&line)) return data_line_key(d->row(), row_key, fingerprint);
  if (const auto* g = std::get_if<Group>(&line)) return group_line_key(*g);
  if (const auto* c = std::get_if<Cash>(&line)) return cash_line_key(*c);
  return sum_line_key(std::get<Sum>(line));
}

}  // namespace vek::app::components::table
