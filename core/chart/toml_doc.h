#pragma once
// A small ordered TOML tree and its printer, for documents whose layout is fixed: keys
// stay in the order they were added, tables become sections, arrays of tables become
// arrays of sections, and everything else is written inline.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek::core::toml_doc {

struct Entry;

struct Node {
  enum class Kind : uint8_t { Scalar, Table, Array };
  Kind kind = Kind::Scalar;
  std::string text;            // Scalar: the value as written
  std::vector<Entry> entries;  // Table, in insertion order
  std::vector<Node> items;     // Array
};

struct Entry {
  std::string key;
  Node value;
};

Node string(std::string_view text);
Node boolean(bool value);
Node integer(uint64_t value);
Node floating(double value);
Node table();
Node array();

// Appends to a table or an array; returns the added node.
Node& add(Node& table, std::string key, Node value);
Node& push(Node& array, Node value);

// Shortest round-trip digits in plain notation, ".0" on whole numbers, nan, inf, -inf.
std::string float_text(double value);

// The document for a root table: its value lines, then its sections depth first, each
// header after one empty line, a line feed after every line.
std::string print(const Node& root);

}  // namespace vek::core::toml_doc
