// TOML text of the configuration files: toml++ reads, our own writer gives the pretty
// form (toml++'s formatter lays arrays out differently).

#include <charconv>
#include <cmath>
#include <cstdio>

#include <toml++/toml.h>

#include "core/config/config.h"
#include "core/unicode.h"

namespace vek::core::config {

namespace toml_text_detail {
namespace {

// Converts between TOML text and the ConfigTable tree in both directions. Reading lets toml++
// parse the text, then copies its nodes recursively into ConfigValue, so nothing of the parser's
// tree outlives the call. Writing appends to one shared string: each table puts out its plain
// values first and then its sub-tables as headed sections, recursing with the dotted path so far.
// Failures come back as a TomlError, and a writer that fails may leave partial text in the string.
ConfigValue from_node(const toml::node& node);

ConfigTable from_table(const toml::table& t) {
  ConfigTable out;
  for (const auto& [k, v] : t) out.emplace(std::string(k.str()), from_node(v));
  return out;
}

TomlDateTime::DatePart date_part(const toml::date& d) { return {d.year, d.month, d.day}; }
TomlDateTime::TimePart time_part(const toml::time& t) { return {t.hour, t.minute, t.second, t.nanosecond}; }

ConfigValue from_node(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return from_table(*node.as_table());
    case toml::node_type::array: {
      ConfigArray out;
      for (const auto& item : *node.as_array()) out.push_back(from_node(item));
      return out;
    }
    case toml::node_type::string: return std::string(node.as_string()->get());
    case toml::node_type::integer: return node.as_integer()->get();
    case toml::node_type::floating_point: return node.as_floating_point()->get();
    case toml::node_type::boolean: return node.as_boolean()->get();
    // The three date and time kinds share TomlDateTime; which of its parts are set tells them
    // apart.
    case toml::node_type::date: {
      TomlDateTime dt;
      dt.date = date_part(node.as_date()->get());
      return dt;
    }
    case toml::node_type::time: {
      TomlDateTime dt;
      dt.time = time_part(node.as_time()->get());
      return dt;
    }
    case toml::node_type::date_time: {
      const toml::date_time& v = node.as_date_time()->get();
      TomlDateTime dt;
      dt.date = date_part(v.date);
      dt.time = time_part(v.time);
      // A local date-time carries no offset, and the field then keeps its default.
      if (v.offset) dt.offset_minutes = v.offset->minutes;
      return dt;
    }
    case toml::node_type::none: break;
  }
  // Reached only for a node of type none, which becomes an empty table.
  return ConfigTable{};
}

// Decides whether a key can stand unquoted. An empty key cannot, so toml_key writes it as a pair
// of quotes.
bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An empty array is not a table array: as a run of [[…]] sections it would write nothing and its
// key would be lost, so it goes out as `key = []`. One non-table item is enough to send the whole
// array inline.
bool is_table_array(const ConfigValue& v) {
  const ConfigArray* a = v.as_array();
  if (!a || a->empty()) return false;
  for (const ConfigValue& item : *a)
    if (!item.is_table()) return false;
  return true;
}

// Written as a section (or a run of [[…]] sections) rather than as `key = value`.
bool is_section(const ConfigValue& v) { return v.is_table() || is_table_array(v); }

Result<Unit, TomlError> append_float(std::string& out, double d) {
  if (std::isnan(d)) {
    // The sign is read with signbit because every ordering comparison with NaN is false.
    out += std::signbit(d) ? "-nan" : "nan";
    return Unit{};
  }
  if (std::isinf(d)) {
    out += d < 0 ? "-inf" : "inf";
    return Unit{};
  }
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  if (ec != std::errc{}) return Err(TomlError{"cannot format float"});
  std::string text(buf, end);
  // A whole number comes out without a point, and TOML would read it back as an integer: 3.0 gives
  // "3", written as "3.0". Text with an exponent, such as "1e+20", is already a float.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  out += text;
  return Unit{};
}

Result<Unit, TomlError> append_inline(std::string& out, const ConfigValue& v);

Result<Unit, TomlError> append_inline_array(std::string& out, const ConfigArray& a) {
  out += '[';
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) out += ", ";
    auto r = append_inline(out, a[i]);
    if (!r) return r;
  }
  out += ']';
  return Unit{};
}

Result<Unit, TomlError> append_inline(std::string& out, const ConfigValue& v) {
  if (const auto* s = std::get_if<std::string>(&v.v)) {
    append_toml_string(out, *s);
  } else if (const auto* i = std::get_if<int64_t>(&v.v)) {
    out += std::to_string(*i);
  } else if (const auto* d = std::get_if<double>(&v.v)) {
    return append_float(out, *d);
  } else if (const auto* b = std::get_if<bool>(&v.v)) {
    out += *b ? "true" : "false";
  } else if (const auto* dt = std::get_if<TomlDateTime>(&v.v)) {
    // With neither part there is no TOML text to write, so the whole write fails here.
    if (!dt->date && !dt->time) return Err(TomlError{"date-time without a date or a time"});
    out += dt->to_text();
  } else if (const auto* a = std::get_if<ConfigArray>(&v.v)) {
    return append_inline_array(out, *a);
  } else if (const auto* t = std::get_if<ConfigTable>(&v.v)) {
    if (t->empty()) {
      out += "{}";
      return Unit{};
    }
    out += "{ ";
    bool first = true;
    for (const auto& [k, item] : *t) {
      if (!first) out += ", ";
      first = false;
      out += toml_key(k);
      out += " = ";
      auto r = append_inline(out, item);
      if (!r) return r;
    }
    out += " }";
  }
  return Unit{};
}

// `key = value` lines of one table.
Result<Unit, TomlError> append_values(std::string& out, const ConfigTable& t) {
  for (const auto& [k, v] : t) {
    // Left for append_sections: a plain key written after a header would belong to that header's
    // table.
    if (is_section(v)) continue;
    out += toml_key(k);
    out += " = ";
    const ConfigArray* a = v.as_array();
    // Two or more items go one to a line, each with a trailing comma, which TOML allows in arrays.
    // Nested arrays and tables inside an item stay on its line.
    if (a && a->size() >= 2) {
      out += "[\n";
      for (const ConfigValue& item : *a) {
        out += "    ";
        auto r = append_inline(out, item);
        if (!r) return r;
        out += ",\n";
      }
      out += "]\n";
    } else {
      auto r = append_inline(out, v);
      if (!r) return r;
      out += '\n';
    }
  }
  return Unit{};
}

// Tells append_sections that a table needs no header of its own, since `[a.b]` already implies
// `a`. An empty table answers false, because without a header it would vanish from the text.
bool only_sections(const ConfigTable& t) {
  if (t.empty()) return false;
  for (const auto& [k, v] : t)
    if (!is_section(v)) return false;
  return true;
}

void append_header(std::string& out, const std::string& path, bool array) {
  if (!out.empty()) out += '\n';
  out += array ? "[[" : "[";
  out += path;
  out += array ? "]]\n" : "]\n";
}

Result<Unit, TomlError> append_table_body(std::string& out, const ConfigTable& t, const std::string& path);

Result<Unit, TomlError> append_sections(std::string& out, const ConfigTable& t, const std::string& path) {
  for (const auto& [k, v] : t) {
    if (!is_section(v)) continue;
    // Each key is quoted by itself before joining, so a dot inside a key is not taken for a
    // separator: path `a` and key `b.c` give `a."b.c"`.
    std::string sub = path.empty() ? toml_key(k) : path + "." + toml_key(k);
    if (const ConfigTable* st = v.as_table()) {
      if (!only_sections(*st)) append_header(out, sub, false);
      auto r = append_table_body(out, *st, sub);
      if (!r) return r;
    } else {
      for (const ConfigValue& item : *v.as_array()) {
        // Written for every item, even an empty one or one holding only sections, because the
        // header is what starts a new array element.
        append_header(out, sub, true);
        auto r = append_table_body(out, *item.as_table(), sub);
        if (!r) return r;
      }
    }
  }
  return Unit{};
}

// Values must come before sections, as no TOML syntax returns to a table's plain keys once a
// sub-table header has been opened.
Result<Unit, TomlError> append_table_body(std::string& out, const ConfigTable& t, const std::string& path) {
  auto r = append_values(out, t);
  if (!r) return r;
  return append_sections(out, t, path);
}

}  // namespace
}  // namespace toml_text_detail

void append_toml_string(std::string& out, std::string_view text) {
  // TOML is UTF-8 only: ill-formed bytes are written as U+FFFD.
  const std::string s = unicode::to_valid_utf8(text);
  out += '"';
  // Unsigned, so that the bytes of multi-byte UTF-8 characters are 0x80 and up; as negative chars
  // they would pass the `< 0x20` test and be escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string toml_key(std::string_view key) {
  if (toml_text_detail::is_bare_key(key)) return std::string(key);
  std::string out;
  append_toml_string(out, key);
  return out;
}

std::string toml_error_text(std::string_view description, uint32_t line, uint32_t column) {
  return std::string(description) + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

Result<ConfigTable, TomlError> parse_toml(std::string_view text) {
  try {
    toml::table t = toml::parse(text);
    return toml_text_detail::from_table(t);
  } catch (const toml::parse_error& e) {
    // Caught ahead of std::exception, its base, because only parse_error carries the position.
    return Err(TomlError{toml_error_text(e.description(), e.source().begin.line, e.source().begin.column)});
  } catch (const std::exception& e) {
    return Err(TomlError{e.what()});
  }
}

// The root has an empty path and gets no header, so its plain keys open the text; an empty table
// gives an empty string.
Result<std::string, TomlError> write_pretty(const ConfigTable& table) {
  std::string out;
  VEK_TRY(toml_text_detail::append_table_body(out, table, ""));
  return out;
}

}  // namespace vek::core::config
