#pragma once
// Typed reads of the merged configuration. A read answers Missing (nothing there),
// Invalid (something there that does not convert, with the reason) or Found; it never
// supplies a default: the caller keeps its default next to the code that uses it.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/config/config.h"
#include "core/result.h"

namespace vek::core::config {

template <class T>
struct ConfigRead {
  struct Missing {
    std::string key;
    friend bool operator==(const Missing&, const Missing&) = default;
  };
  struct Invalid {
    std::string message;
    friend bool operator==(const Invalid&, const Invalid&) = default;
  };
  struct Found {
    T value;
    friend bool operator==(const Found&, const Found&) = default;
  };
  std::variant<Missing, Invalid, Found> v;

  bool found() const { return std::holds_alternative<Found>(v); }
  bool missing() const { return std::holds_alternative<Missing>(v); }
  bool invalid() const { return std::holds_alternative<Invalid>(v); }
  const T* get() const {
    const Found* f = std::get_if<Found>(&v);
    return f ? &f->value : nullptr;
  }
  // The invalid message, or empty.
  std::string message() const {
    const Invalid* i = std::get_if<Invalid>(&v);
    return i ? i->message : std::string();
  }
  // The value when found, else the fallback (for Missing and Invalid alike).
  T value_or(T fallback) const {
    const T* p = get();
    return p ? *p : std::move(fallback);
  }
  friend bool operator==(const ConfigRead&, const ConfigRead&) = default;
};

// Why one value does not convert: the reader's text ("invalid type: integer `5`, expected
// a string").
struct ConvError {
  std::string message;
  friend bool operator==(const ConvError&, const ConvError&) = default;
};

// Conversion of one value.
template <class T>
using Conv = Result<T, ConvError>;

// string "x", integer `5`, floating point `1.5`, boolean `true`, datetime, sequence, map.
std::string describe(const ConfigValue& v);
ConvError invalid_type(const ConfigValue& v, std::string_view expected);
ConvError invalid_value(const ConfigValue& v, std::string_view expected);

// A string; a date-time gives its TOML text.
Conv<std::string> to_text(const ConfigValue& v);
Conv<bool> to_bool(const ConfigValue& v);
// A float, or an integer converted.
Conv<double> to_f64(const ConfigValue& v);
Conv<uint64_t> to_u64(const ConfigValue& v);
Conv<uint32_t> to_u32(const ConfigValue& v);
Conv<std::vector<std::string>> to_text_list(const ConfigValue& v);
// One of the names, exact case; gives its index.
Conv<size_t> to_variant(const ConfigValue& v, std::span<const std::string_view> names);
// The table of a record; anything else is "invalid type: …, expected struct <record>".
Conv<const ConfigTable*> to_record(const ConfigValue& v, std::string_view record);

// Reads the fields of one record table: unknown keys are skipped, absent keys keep the
// value already in `out`, and the first failing conversion is kept as the error.
// A std::optional field stays none when its key is absent.
class RecordReader {
 public:
  explicit RecordReader(const ConfigTable& table) : table_(table) {}

  template <class T, class F>
  void field(std::string_view key, T& out, F&& convert) {
    if (error_) return;
    auto it = table_.find(key);
    if (it == table_.end()) return;
    auto r = convert(it->second);
    if (!r) {
      error_ = std::move(r).error();
      return;
    }
    out = std::move(r).value();
  }
  void fail(ConvError message) {
    if (!error_) error_ = std::move(message);
  }
  bool has(std::string_view key) const { return table_.find(key) != table_.end(); }
  const std::optional<ConvError>& error() const { return error_; }

 private:
  const ConfigTable& table_;
  std::optional<ConvError> error_;
};

// One typed read: merge the layers, look the key up, convert.
template <class T, class F>
ConfigRead<T> read_as(const LayeredConfig& layers, std::string_view key, F&& convert) {
  ConfigTable merged = layers.merged();
  const ConfigValue* v = get_dotted(merged, key);
  if (!v) return {typename ConfigRead<T>::Missing{std::string(key)}};
  Conv<T> r = convert(*v);
  if (!r) return {typename ConfigRead<T>::Invalid{std::move(r).error().message}};
  return {typename ConfigRead<T>::Found{std::move(r).value()}};
}

ConfigRead<std::string> get_string(const LayeredConfig& layers, std::string_view key);
ConfigRead<bool> get_bool(const LayeredConfig& layers, std::string_view key);
ConfigRead<double> get_f64(const LayeredConfig& layers, std::string_view key);
ConfigRead<uint64_t> get_u64(const LayeredConfig& layers, std::string_view key);
// "search.prefix_cache_size".
ConfigRead<uint64_t> get_search_prefix_cache_size(const LayeredConfig& layers);
// "keymap": the configured keymap layer names.
ConfigRead<std::vector<std::string>> get_keymap(const LayeredConfig& layers);

}  // namespace vek::core::config
