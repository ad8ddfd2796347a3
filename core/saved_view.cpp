/*
 * Turns a saved view's spec into a config table and back. Writing builds the table field by field;
 * reading walks the table's keys, hands each known one to a typed reader, and stores the outcome
 * through take, which moves the value into its field or passes the error text up. The first error
 * ends the reading, and only the outermost function wraps it as a CoreError. Both directions must
 * agree on key names and value kinds, so a new field needs a line in each.
 */
#include "core/saved_view.h"

#include <charconv>
#include <string_view>

#include "core/unicode.h"

namespace vek::core {

namespace saved_view_detail {
namespace {

// Added once, in parse_spec; the readers below return their text without it.
constexpr std::string_view kParsePrefix = "failed to parse saved view spec: ";

using config::ConfigTable;
using config::ConfigValue;

// Errors stay plain text here, so nested readers can pass them up unchanged until parse_spec
// converts them.
template <class T>
using Read = Result<T, std::string>;

std::string shortest(double v) {
  // Without a precision argument to_chars writes the shortest text that reads back as the same
  // double, so 0.1 shows as 0.1; that form fits well within 64 bytes.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// What the reader found, for error texts.
std::string describe(const ConfigValue& n) {
  if (const auto* s = std::get_if<std::string>(&n.v)) return "string \"" + *s + "\"";
  if (const auto* i = std::get_if<int64_t>(&n.v)) return "integer `" + std::to_string(*i) + "`";
  if (const auto* f = std::get_if<double>(&n.v)) return "floating point `" + shortest(*f) + "`";
  if (const auto* b = std::get_if<bool>(&n.v)) return *b ? "boolean `true`" : "boolean `false`";
  if (const auto* dt = std::get_if<config::TomlDateTime>(&n.v))
    return !dt->time ? "date" : !dt->date ? "time" : "datetime";
  if (std::holds_alternative<config::ConfigArray>(n.v)) return "sequence";
  // The kinds tested above have all returned by now, so what is left is described as a table.
  return "map";
}

// For a value of the wrong kind, such as a boolean where text belongs; invalid_value below is for
// the right kind with unusable content.
std::string invalid_type(const ConfigValue& n, std::string_view expected, std::string_view path) {
  return "invalid type: " + describe(n) + ", expected " + std::string(expected) + " for key `" +
         std::string(path) + "`";
}

// A direction of 300 gives: invalid value: integer "300", expected u8 for key "filters.direction",
// with backticks as the inner quotes.
std::string invalid_value(const ConfigValue& n, std::string_view expected, std::string_view path) {
  return "invalid value: " + describe(n) + ", expected " + std::string(expected) + " for key `" +
         std::string(path) + "`";
}

std::string missing_field(std::string_view field, std::string_view path) {
  return "missing field `" + std::string(field) + "` for key `" + std::string(path) + "`";
}

Read<std::string> read_string(const ConfigValue& n, std::string_view path) {
  if (const auto* s = n.as_string()) return *s;
  return Err(invalid_type(n, "a string", path));
}

Read<bool> read_bool(const ConfigValue& n, std::string_view path) {
  if (const auto* b = std::get_if<bool>(&n.v)) return *b;
  return Err(invalid_type(n, "a boolean", path));
}

// One element that is not a string rejects the whole list, and the error names its zero-based
// position: a number in second place under "columns" is reported for key "columns[1]". An empty
// list is accepted.
Read<std::vector<std::string>> read_strings(const ConfigValue& n, std::string_view path) {
  const auto* arr = n.as_array();
  if (!arr) return Err(invalid_type(n, "a sequence", path));
  std::vector<std::string> out;
  out.reserve(arr->size());
  for (size_t i = 0; i < arr->size(); ++i) {
    const auto* s = (*arr)[i].as_string();
    if (!s)
      return Err(invalid_type((*arr)[i], "a string", std::string(path) + "[" + std::to_string(i) + "]"));
    out.push_back(*s);
  }
  return out;
}

// A decimal string (plain or scientific), an integer, or a float by its shortest text.
Read<Decimal> read_decimal(const ConfigValue& n, std::string_view path) {
  if (const auto* s = n.as_string()) {
    auto d = Decimal::parse(*s);
    // Text of the right kind that does not parse is an invalid value, and the decimal parser's own
    // message is kept in the error.
    if (!d.ok()) return Err(invalid_value(n, "a Decimal (" + d.error().message + ")", path));
    return d.value();
  }
  if (const auto* i = std::get_if<int64_t>(&n.v)) return Decimal(*i);
  if (const auto* f = std::get_if<double>(&n.v)) {
    if (auto d = Decimal::from_double_shortest(*f)) return *d;
    return Err(invalid_value(n, "a Decimal", path));
  }
  return Err(invalid_type(n, "a Decimal", path));
}

Read<uint8_t> read_u8(const ConfigValue& n, std::string_view path) {
  const auto* i = std::get_if<int64_t>(&n.v);
  if (!i) return Err(invalid_type(n, "u8", path));
  // The range is checked before the cast, which would otherwise wrap 256 to 0 and accept it.
  if (*i < 0 || *i > 255) return Err(invalid_value(n, "u8", path));
  return static_cast<uint8_t>(*i);
}

// Assigns a read value to its field or hands the error on.
template <class T>
bool take(Read<T>&& r, T& field, std::string& error) {
  if (!r.ok()) {
    error = std::move(r).error();
    return false;
  }
  field = std::move(r).value();
  return true;
}

// For fields that may be unset. The value is read into a plain T first, which selects the overload
// above, so a failed read leaves the optional as it was.
template <class T>
bool take(Read<T>&& r, std::optional<T>& field, std::string& error) {
  T value{};
  if (!take(std::move(r), value, error)) return false;
  field = std::move(value);
  return true;
}

// Keys absent from the table keep the defaults of HoldingsFilters. An unknown key matches no
// branch, leaves ok true and is skipped without an error.
Read<HoldingsFilters> read_filters(const ConfigValue& n) {
  const auto* t = n.as_table();
  if (!t) return Err(invalid_type(n, "struct HoldingsFilters", "filters"));
  HoldingsFilters f;
  std::string error;
  for (const auto& [k, v] : *t) {
    const std::string_view key = k;
    bool ok = true;
    if (key == "accounts")
      ok = take(read_strings(v, "filters.accounts"), f.accounts, error);
    else if (key == "asset_types")
      ok = take(read_strings(v, "filters.asset_types"), f.asset_types, error);
    else if (key == "weight_min")
      ok = take(read_decimal(v, "filters.weight_min"), f.weight_min, error);
    else if (key == "weight_max")
      ok = take(read_decimal(v, "filters.weight_max"), f.weight_max, error);
    else if (key == "direction")
      ok = take(read_u8(v, "filters.direction"), f.direction, error);
    else if (key == "search")
      ok = take(read_string(v, "filters.search"), f.search, error);
    if (!ok) return Err(std::move(error));
  }
  return f;
}

Read<SortSpec> read_sort(const ConfigValue& n) {
  const auto* t = n.as_table();
  if (!t) return Err(invalid_type(n, "struct SortSpec", "sort"));
  // Optionals tell a key that was absent from one given as false or as empty text, which are both
  // accepted.
  std::optional<std::string> col_id;
  std::optional<bool> desc;
  std::string error;
  for (const auto& [k, v] : *t) {
    const std::string_view key = k;
    bool ok = true;
    if (key == "col_id")
      ok = take(read_string(v, "sort.col_id"), col_id, error);
    else if (key == "desc")
      ok = take(read_bool(v, "sort.desc"), desc, error);
    if (!ok) return Err(std::move(error));
  }
  // Both keys are required once a sort table exists, and this can be judged only after the whole
  // table has been walked. If both are missing, col_id is the one reported.
  if (!col_id) return Err(missing_field("col_id", "sort"));
  if (!desc) return Err(missing_field("desc", "sort"));
  return SortSpec{std::move(*col_id), *desc};
}

config::ConfigArray string_array(const std::vector<std::string>& items) {
  config::ConfigArray arr;
  for (const auto& s : items) arr.emplace_back(unicode::to_valid_utf8(s));
  return arr;
}

}  // namespace
}  // namespace saved_view_detail

namespace saved_view {

config::ConfigTable serialize_spec(const SavedViewSpec& spec) {
  namespace d = saved_view_detail;
  // TOML is UTF-8 only: ill-formed bytes are written as U+FFFD, as every writer does.
  config::ConfigTable filters;
  filters.insert_or_assign("accounts", d::string_array(spec.filters.accounts));
  filters.insert_or_assign("asset_types", d::string_array(spec.filters.asset_types));
  // Weights are written as decimal text, which read_decimal parses without passing through a
  // double. An unset bound writes no key, while a bound of zero is still written.
  if (spec.filters.weight_min) filters.insert_or_assign("weight_min", spec.filters.weight_min->to_string());
  if (spec.filters.weight_max) filters.insert_or_assign("weight_max", spec.filters.weight_max->to_string());
  // Widened to the integer type the config value holds, the one read_u8 looks for when reading it
  // back.
  filters.insert_or_assign("direction", static_cast<int64_t>(spec.filters.direction));
  filters.insert_or_assign("search", unicode::to_valid_utf8(spec.filters.search));

  config::ConfigTable root;
  root.insert_or_assign("filters", std::move(filters));
  // Without a sort the key is left out altogether; an empty table in its place would fail in
  // read_sort for lack of col_id.
  if (spec.sort) {
    config::ConfigTable sort;
    sort.insert_or_assign("col_id", unicode::to_valid_utf8(spec.sort->col_id));
    sort.insert_or_assign("desc", spec.sort->desc);
    root.insert_or_assign("sort", std::move(sort));
  }
  root.insert_or_assign("columns", d::string_array(spec.columns));
  root.insert_or_assign("view_mode", unicode::to_valid_utf8(spec.view_mode));
  return root;
}

// No top-level key is required: an empty table gives a default spec. Unknown keys are skipped here
// as well, so they are lost when the parsed spec is written again.
Result<SavedViewSpec, CoreError> parse_spec(const config::ConfigTable& table) {
  namespace d = saved_view_detail;
  SavedViewSpec spec;
  std::string error;
  for (const auto& [k, v] : table) {
    const std::string_view key = k;
    bool ok = true;
    if (key == "filters")
      ok = d::take(d::read_filters(v), spec.filters, error);
    else if (key == "sort")
      ok = d::take(d::read_sort(v), spec.sort, error);
    else if (key == "columns")
      ok = d::take(d::read_strings(v, "columns"), spec.columns, error);
    else if (key == "view_mode")
      ok = d::take(d::read_string(v, "view_mode"), spec.view_mode, error);
    // Returning here drops the partly filled spec, so a caller gets either a fully read one or the
    // error.
    if (!ok) return Err(CoreError::invalid_input(std::string(d::kParsePrefix) + error));
  }
  return spec;
}

}  // namespace saved_view
}  // namespace vek::core
