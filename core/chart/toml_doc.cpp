#include "core/chart/toml_doc.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/config/config.h"

namespace vek::core::toml_doc {

namespace toml_doc_detail {
namespace {

bool is_section(const Node& n) {
  if (n.kind == Node::Kind::Table) return true;
  if (n.kind != Node::Kind::Array || n.items.empty()) return false;
  for (const Node& item : n.items) {
    if (item.kind != Node::Kind::Table) return false;
  }
  return true;
}

std::string inline_value(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Scalar: return n.text;
    case Node::Kind::Table: {
      if (n.entries.empty()) return "{}";
      std::string out = "{ ";
      for (size_t i = 0; i < n.entries.size(); ++i) {
        if (i) out += ", ";
        out += config::toml_key(n.entries[i].key) + " = " + inline_value(n.entries[i].value);
      }
      return out + " }";
    }
    case Node::Kind::Array: {
      if (n.items.empty()) return "[]";
      if (n.items.size() == 1) return "[" + inline_value(n.items[0]) + "]";
      std::string out = "[\n";
      for (const Node& item : n.items) out += "    " + inline_value(item) + ",\n";
      return out + "]";
    }
  }
  return {};
}

std::string path_text(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& key : path) {
    if (!out.empty()) out += '.';
    out += config::toml_key(key);
  }
  return out;
}

void print_table(std::string& out, std::vector<std::string>& path, const Node& table, bool array_entry) {
  bool has_values = false;
  for (const Entry& e : table.entries) has_values = has_values || !is_section(e.value);
  // A table holding only sub-tables is implied by their headers.
  if (!path.empty() && (array_entry || has_values || table.entries.empty())) {
    if (!out.empty()) out += '\n';
    out += array_entry ? "[[" + path_text(path) + "]]\n" : "[" + path_text(path) + "]\n";
  }
  for (const Entry& e : table.entries) {
    if (!is_section(e.value)) out += config::toml_key(e.key) + " = " + inline_value(e.value) + "\n";
  }
  for (const Entry& e : table.entries) {
    if (!is_section(e.value)) continue;
    path.push_back(e.key);
    if (e.value.kind == Node::Kind::Table) {
      print_table(out, path, e.value, false);
    } else {
      for (const Node& item : e.value.items) print_table(out, path, item, true);
    }
    path.pop_back();
  }
}

}  // namespace
}  // namespace toml_doc_detail

// Strings and keys are written as the configuration files write them, so ill-formed UTF-8
// from a name or a note becomes U+FFFD instead of a file no reader accepts.
Node string(std::string_view text) {
  std::string quoted;
  config::append_toml_string(quoted, text);
  return Node{Node::Kind::Scalar, std::move(quoted), {}, {}};
}
Node boolean(bool value) { return Node{Node::Kind::Scalar, value ? "true" : "false", {}, {}}; }
Node integer(uint64_t value) { return Node{Node::Kind::Scalar, std::to_string(value), {}, {}}; }
Node floating(double value) { return Node{Node::Kind::Scalar, float_text(value), {}, {}}; }
Node table() { return Node{Node::Kind::Table, {}, {}, {}}; }
Node array() { return Node{Node::Kind::Array, {}, {}, {}}; }

Node& add(Node& table, std::string key, Node value) {
  table.entries.push_back(Entry{std::move(key), std::move(value)});
  return table.entries.back().value;
}

Node& push(Node& array, Node value) {
  array.items.push_back(std::move(value));
  return array.items.back();
}

std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // Shortest digits d.ddd and exponent e, laid out without the exponent.
  const size_t e_pos = sci.find('e');
  const int exp = std::atoi(sci.c_str() + e_pos + 1);
  std::string mantissa = sci.substr(0, e_pos);
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  const int point = exp + 1;  // digits before the decimal point
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0') + ".0";
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return negative ? "-" + out : out;
}

std::string print(const Node& root) {
  std::string out;
  std::vector<std::string> path;
  toml_doc_detail::print_table(out, path, root, false);
  return out;
}

}  // namespace vek::core::toml_doc
