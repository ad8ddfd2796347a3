#pragma once
// The configuration model: TOML values and tables, the three layers (defaults < user <
// local) merged on demand, and dotted-key addressing ("holdings.drawer.default_range").
// Pure: reading and writing the layer files lives in data/config.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

namespace vek::core::config {

// A TOML date-time in any of its four forms: offset date-time, local date-time, local
// date, local time. Which parts are present tells the form.
struct TomlDateTime {
  struct DatePart {
    int year = 0;
    unsigned month = 1, day = 1;
    friend bool operator==(const DatePart&, const DatePart&) = default;
  };
  struct TimePart {
    unsigned hour = 0, minute = 0, second = 0;
    uint32_t nanosecond = 0;
    friend bool operator==(const TimePart&, const TimePart&) = default;
  };
  std::optional<DatePart> date;
  std::optional<TimePart> time;
  std::optional<int> offset_minutes;  // only with both date and time; 0 is written "Z"

  // The TOML text: "1979-05-27T07:32:00.5-07:00", "07:32:00", "1979-05-27" …
  std::string to_text() const;
  friend bool operator==(const TomlDateTime&, const TomlDateTime&) = default;
};

struct ConfigValue;
using ConfigArray = std::vector<ConfigValue>;
// Sorted by key in byte order; iteration, merging and writing follow it.
using ConfigTable = std::map<std::string, ConfigValue, std::less<>>;

struct ConfigValue {
  using Variant = std::variant<std::string, int64_t, double, bool, TomlDateTime, ConfigArray, ConfigTable>;
  Variant v;

  ConfigValue() : v(ConfigTable{}) {}
  ConfigValue(std::string s) : v(std::move(s)) {}     // NOLINT
  ConfigValue(const char* s) : v(std::string(s)) {}   // NOLINT
  ConfigValue(int64_t i) : v(i) {}                    // NOLINT
  ConfigValue(int i) : v(static_cast<int64_t>(i)) {}  // NOLINT
  ConfigValue(double d) : v(d) {}                     // NOLINT
  ConfigValue(bool b) : v(b) {}                       // NOLINT
  ConfigValue(TomlDateTime d) : v(std::move(d)) {}    // NOLINT
  ConfigValue(ConfigArray a) : v(std::move(a)) {}     // NOLINT
  ConfigValue(ConfigTable t) : v(std::move(t)) {}     // NOLINT

  bool is_table() const { return std::holds_alternative<ConfigTable>(v); }
  const ConfigTable* as_table() const { return std::get_if<ConfigTable>(&v); }
  ConfigTable* as_table() { return std::get_if<ConfigTable>(&v); }
  const ConfigArray* as_array() const { return std::get_if<ConfigArray>(&v); }
  const std::string* as_string() const { return std::get_if<std::string>(&v); }

  friend bool operator==(const ConfigValue&, const ConfigValue&) = default;
};

// The three layers. A missing file is an empty table.
struct LayeredConfig {
  ConfigTable defaults;
  ConfigTable user;
  ConfigTable local;

  // defaults, then user, then local applied on top: tables merge key by key at any depth,
  // every other value (arrays included) replaces whole. Built afresh on every call.
  ConfigTable merged() const;

  friend bool operator==(const LayeredConfig&, const LayeredConfig&) = default;
};

// Applies `upper` onto `lower` by the layer rule.
void merge_into(ConfigTable& lower, const ConfigTable& upper);

// Segments split at every "."; empty segments are kept ("a..b" has an empty middle one).
std::vector<std::string_view> split_dotted(std::string_view key);

// The value at the dotted key, tables included; none when a step is absent or passes
// through a non-table.
const ConfigValue* get_dotted(const ConfigTable& table, std::string_view key);

// Stores the value at the dotted key, creating tables on the way; a non-table met on the
// way is replaced by an empty table.
void set_dotted(ConfigTable& table, std::string_view key, ConfigValue value);

// Removes the value at the dotted key; the tables on the way stay. False when it was not
// there (a step absent or passing through a non-table).
bool remove_dotted(ConfigTable& table, std::string_view key);

// Why a text is not TOML, or a table cannot be written as TOML: the reader's or the
// writer's message, shown as it is.
struct TomlError {
  std::string message;
  friend bool operator==(const TomlError&, const TomlError&) = default;
};

// TOML text of the configuration files. Parse errors carry the reader's message and
// position ("… at line 2, column 7").
Result<ConfigTable, TomlError> parse_toml(std::string_view text);

// The text of a TOML reader error with its position.
std::string toml_error_text(std::string_view description, uint32_t line, uint32_t column);

// The whole table in the pretty form of the user layer: keys in byte order, a table's
// plain values before its sub-tables, a header for every table except those holding only
// tables (empty ones keep theirs), arrays of tables as [[…]] sections, arrays of two or
// more values one element per line indented four spaces with a trailing comma.
Result<std::string, TomlError> write_pretty(const ConfigTable& table);

// A TOML basic string, quotes included, with the escapes TOML requires.
void append_toml_string(std::string& out, std::string_view s);
// A key as written: bare when it is made of A-Z a-z 0-9 _ -, else quoted.
std::string toml_key(std::string_view key);

}  // namespace vek::core::config
