/*
 * Converts a single configuration value to a C++ type, or to an error text that says what was
 * found and what was expected. The getters at the end hand a converter to read_as, which merges
 * the layers, looks the key up and wraps the outcome as Missing, Invalid or Found. The converters
 * also serve as field readers for whole records, so a change to what one accepts reaches the
 * sections too.
 */
#include "core/config/readers.h"

#include <charconv>

#include "core/json.h"

namespace vek::core::config {

std::string describe(const ConfigValue& v) {
  if (const auto* s = std::get_if<std::string>(&v.v)) {
    std::string out = "string ";
    json::append_string(out, *s);
    return out;
  }
  if (const auto* i = std::get_if<int64_t>(&v.v)) return "integer `" + std::to_string(*i) + "`";
  if (const auto* d = std::get_if<double>(&v.v)) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same double,
    // so 1.5 gives "1.5" and 1.0 gives "1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return "floating point `" + (ec == std::errc{} ? std::string(buf, end) : std::string("?")) + "`";
  }
  if (const auto* b = std::get_if<bool>(&v.v))
    return std::string("boolean `") + (*b ? "true" : "false") + "`";
  if (std::holds_alternative<TomlDateTime>(v.v)) return "datetime";
  if (std::holds_alternative<ConfigArray>(v.v)) return "sequence";
  return "map";
}

// For a value of the wrong kind; invalid_value is for the right kind with a number outside the
// target's range.
ConvError invalid_type(const ConfigValue& v, std::string_view expected) {
  return {"invalid type: " + describe(v) + ", expected " + std::string(expected)};
}

ConvError invalid_value(const ConfigValue& v, std::string_view expected) {
  return {"invalid value: " + describe(v) + ", expected " + std::string(expected)};
}

Conv<std::string> to_text(const ConfigValue& v) {
  if (const auto* s = std::get_if<std::string>(&v.v)) return *s;
  if (const auto* dt = std::get_if<TomlDateTime>(&v.v)) return dt->to_text();
  return Err(invalid_type(v, "a string"));
}

Conv<bool> to_bool(const ConfigValue& v) {
  if (const auto* b = std::get_if<bool>(&v.v)) return *b;
  return Err(invalid_type(v, "a boolean"));
}

Conv<double> to_f64(const ConfigValue& v) {
  if (const auto* d = std::get_if<double>(&v.v)) return *d;
  // Lets `1` stand for `1.0`; integers beyond 2^53 may be rounded.
  if (const auto* i = std::get_if<int64_t>(&v.v)) return static_cast<double>(*i);
  return Err(invalid_type(v, "f64"));
}

Conv<uint64_t> to_u64(const ConfigValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v.v)) {
    // A negative integer would wrap to a huge count in the cast below, so -1 ends as "invalid
    // value: integer `-1`, expected u64".
    if (*i < 0) return Err(invalid_value(v, "u64"));
    return static_cast<uint64_t>(*i);
  }
  return Err(invalid_type(v, "u64"));
}

Conv<uint32_t> to_u32(const ConfigValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v.v)) {
    // Compared as int64_t, before narrowing: 4294967295 passes, while 4294967296 is refused
    // instead of becoming 0.
    if (*i < 0 || *i > static_cast<int64_t>(UINT32_MAX)) return Err(invalid_value(v, "u32"));
    return static_cast<uint32_t>(*i);
  }
  return Err(invalid_type(v, "u32"));
}

Conv<std::vector<std::string>> to_text_list(const ConfigValue& v) {
  const ConfigArray* a = v.as_array();
  if (!a) return Err(invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(a->size());
  for (const ConfigValue& item : *a) {
    const std::string* s = item.as_string();
    // One bad item fails the whole list, and the message describes that item, not the list.
    if (!s) return Err(invalid_type(item, "a string"));
    out.push_back(*s);
  }
  return out;
}

Conv<size_t> to_variant(const ConfigValue& v, std::span<const std::string_view> names) {
  const std::string* s = v.as_string();
  if (!s) return Err(invalid_type(v, "a string"));
  // The index is the result, so the order of `names` matters to callers that cast it to an enum.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == *s) return i;
  return Err(ConvError{json::unknown_variant(*s, names).message});
}

Conv<const ConfigTable*> to_record(const ConfigValue& v, std::string_view record) {
  if (const ConfigTable* t = v.as_table()) return t;
  return Err(invalid_type(v, "struct " + std::string(record)));
}

ConfigRead<std::string> get_string(const LayeredConfig& layers, std::string_view key) {
  return read_as<std::string>(layers, key, to_text);
}

ConfigRead<bool> get_bool(const LayeredConfig& layers, std::string_view key) {
  return read_as<bool>(layers, key, to_bool);
}

ConfigRead<double> get_f64(const LayeredConfig& layers, std::string_view key) {
  return read_as<double>(layers, key, to_f64);
}

ConfigRead<uint64_t> get_u64(const LayeredConfig& layers, std::string_view key) {
  return read_as<uint64_t>(layers, key, to_u64);
}

ConfigRead<uint64_t> get_search_prefix_cache_size(const LayeredConfig& layers) {
  // Reads this key alone, so a malformed neighbour in the search section doesn't make it Invalid.
  return get_u64(layers, "search.prefix_cache_size");
}

ConfigRead<std::vector<std::string>> get_keymap(const LayeredConfig& layers) {
  return read_as<std::vector<std::string>>(layers, "keymap", to_text_list);
}

}  // namespace vek::core::config
