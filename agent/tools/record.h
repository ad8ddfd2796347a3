#pragma once
// How agent records travel: each record lists its fields once, and that one list gives
// its JSON value (keys in byte order), its compact text in declaration order (what the
// size limit measures), the decoding of parameter records and, in schema.h, its schema.
//
// A record type R declares
//   static constexpr RecordInfo kRecord{"Name", "module::path::Name", "documentation"};
//   template <class Self, class V> static void fields(Self& self, V& v) {
//     v.field("key", self.key, "documentation");               // written, required
//     v.field("note", self.note, "documentation", Absent::Omit);
//   }
// Field types: std::string, bool, uint32_t, uint64_t, int64_t, core::Decimal, core::Date,
// core::Instant, OneOf<words>, std::vector<T>, std::optional<T> and nested records.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "agent/json_value.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/json.h"
#include "core/result.h"

namespace vek::agent::record {

struct RecordInfo {
  std::string_view name;       // the definition name in schemas
  std::string_view schema_id;  // tells records of one name apart while a schema is built
  std::string_view doc;        // empty: no description
};

// How an optional field without a value appears in JSON.
enum class Absent { Null, Omit };

// The exact decimal text at the value's own scale: "0.00", "-12.5".
std::string decimal_text(const vek::core::Decimal& d);
// The shortest text that reads back as the same double, in plain notation ("0.1",
// "12345678901234567890", "0.000001"); none for a value that is not finite.
std::optional<std::string> float_text(double value);
// A percent (12.5 for 12.5 %) as the window writes it at `places`: rounded once from the
// exact value, half to even, at exactly that many places, a zero unsigned, with no "+" or
// "%"; none beyond the decimal range or for a double that is not finite.
std::optional<std::string> percent_text(const vek::core::Decimal& percent, uint32_t places);
std::optional<std::string> percent_text(double percent, uint32_t places);
// "YYYY-MM-DD".
std::string date_text(vek::core::Date d);
// RFC 3339 in UTC with "+00:00"; a fraction of 3, 6 or 9 digits only when there is one.
std::string instant_text(vek::core::Instant t);

template <class T>
concept Record = requires {
  T::kRecord;
};

// A parameter record whose JSON forms the field list cannot say (an untagged choice
// between a string and an object): it reads itself with
//   static vek::Result<T, vek::core::json::Error> decode(const JsonValue& v);
// and its schema with `static JsonValue json_schema(schema::Generator&)`.
template <class T>
concept SelfDecoding = Record<T> && requires(const JsonValue& v) {
  { T::decode(v) } -> std::same_as<vek::Result<T, vek::core::json::Error>>;
};

// A text from a closed list of words (an array of std::string_view with static storage);
// the schema publishes the list as its "enum".
template <const auto& Words>
struct OneOf {
  std::string text;
  friend bool operator==(const OneOf&, const OneOf&) = default;
};
// A closed enum travels as one of its words: specialise EnumWords<E> with
//   static constexpr std::array<std::string_view, N> words = {...};  // in the enum's order
template <class E>
struct EnumWords;
template <class T>
concept WordEnum = std::is_enum_v<T> && requires {
  EnumWords<T>::words;
};

template <class T>
struct is_one_of : std::false_type {};
template <const auto& Words>
struct is_one_of<OneOf<Words>> : std::true_type {
  static constexpr const auto& words = Words;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// ---- writing --------------------------------------------------------------------------

template <class T>
void write_value(vek::core::json::Writer& w, const T& value);

class CompactWriter {
 public:
  explicit CompactWriter(vek::core::json::Writer& w) : w_(w) {}
  template <class T>
  void field(std::string_view key, const T& value, std::string_view = {}, Absent absent = Absent::Null) {
    if constexpr (is_optional<T>::value) {
      if (!value && absent == Absent::Omit) return;
    }
    w_.key(key);
    write_value(w_, value);
  }

 private:
  vek::core::json::Writer& w_;
};

template <class T>
void write_value(vek::core::json::Writer& w, const T& value) {
  if constexpr (is_optional<T>::value) {
    if (value)
      write_value(w, *value);
    else
      w.null();
  } else if constexpr (is_vector<T>::value) {
    w.begin_array();
    for (const auto& item : value) write_value(w, item);
    w.end_array();
  } else if constexpr (Record<T>) {
    w.begin_object();
    CompactWriter fields(w);
    T::fields(value, fields);
    w.end_object();
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(value);
  } else if constexpr (is_one_of<T>::value) {
    w.string(value.text);
  } else if constexpr (WordEnum<T>) {
    w.string(EnumWords<T>::words[static_cast<size_t>(value)]);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.boolean(value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    w.i64(value);
  } else if constexpr (std::is_unsigned_v<T>) {
    w.u64(value);
  } else if constexpr (std::is_same_v<T, vek::core::Decimal>) {
    w.string(decimal_text(value));
  } else if constexpr (std::is_same_v<T, vek::core::Date>) {
    w.string(date_text(value));
  } else {
    static_assert(std::is_same_v<T, vek::core::Instant>, "not a record field type");
    w.string(instant_text(value));
  }
}

template <class T>
JsonValue value_of(const T& value);

class TreeWriter {
 public:
  JsonValue object = json_object();
  template <class T>
  void field(std::string_view key, const T& value, std::string_view = {}, Absent absent = Absent::Null) {
    if constexpr (is_optional<T>::value) {
      if (!value && absent == Absent::Omit) return;
    }
    set_member(object, key, value_of(value));
  }
};

JsonValue json_i64(int64_t n);

template <class T>
JsonValue value_of(const T& value) {
  if constexpr (is_optional<T>::value) {
    return value ? value_of(*value) : JsonValue{};
  } else if constexpr (is_vector<T>::value) {
    JsonValue a = json_array();
    a.items.reserve(value.size());
    for (const auto& item : value) a.items.push_back(value_of(item));
    return a;
  } else if constexpr (Record<T>) {
    TreeWriter fields;
    T::fields(value, fields);
    return std::move(fields.object);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return json_string(value);
  } else if constexpr (is_one_of<T>::value) {
    return json_string(value.text);
  } else if constexpr (WordEnum<T>) {
    return json_string(std::string(EnumWords<T>::words[static_cast<size_t>(value)]));
  } else if constexpr (std::is_same_v<T, bool>) {
    return json_bool(value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return json_i64(value);
  } else if constexpr (std::is_unsigned_v<T>) {
    return json_u64(value);
  } else if constexpr (std::is_same_v<T, vek::core::Decimal>) {
    return json_string(decimal_text(value));
  } else if constexpr (std::is_same_v<T, vek::core::Date>) {
    return json_string(date_text(value));
  } else {
    static_assert(std::is_same_v<T, vek::core::Instant>, "not a record field type");
    return json_string(instant_text(value));
  }
}

// Why a record could not be serialised: the writer's text.
struct EncodeError {
  std::string message;
  friend bool operator==(const EncodeError&, const EncodeError&) = default;
};

// The two serialisations the tool envelope uses. A record type may supply its own
// `record_write` / `record_value` (found by argument-dependent lookup).
template <Record R>
vek::Result<vek::Unit, EncodeError> record_write(const R& r, std::string& out) {
  vek::core::json::Writer w;
  write_value(w, r);
  out = w.take();
  return vek::Unit{};
}
template <Record R>
vek::Result<JsonValue, EncodeError> record_value(const R& r) {
  return value_of(r);
}

// ---- decoding -------------------------------------------------------------------------

using DecodeError = vek::core::json::Error;

template <class T>
vek::Result<T, DecodeError> decode_value(const JsonValue& v);

// Binds each declared key to its member: unknown keys are skipped, a key given twice is
// refused, the first problem in declaration order is kept; a missing required key is
// reported only when every present key decoded.
class FieldDecoder {
 public:
  explicit FieldDecoder(const JsonValue& object) : object_(object) {}
  template <class T>
  void field(std::string_view key, T& out, std::string_view = {}, Absent = Absent::Null) {
    if (error_) return;
    const JsonValue* found = nullptr;
    for (const auto& m : object_.members) {
      if (m.key != key) continue;
      if (found) {
        error_ = vek::core::json::duplicate_field(key);
        return;
      }
      found = &m.value;
    }
    if constexpr (is_optional<T>::value) {
      if (!found || found->is_null()) {
        out.reset();
        return;
      }
    } else {
      if (!found) {
        if (!missing_) missing_ = vek::core::json::missing_field(key);
        return;
      }
    }
    auto decoded = decode_value<T>(*found);
    if (!decoded)
      error_ = std::move(decoded).error();
    else
      out = std::move(decoded).value();
  }
  // The first problem, a value's before a missing key's.
  std::optional<DecodeError> problem() && { return error_ ? std::move(error_) : std::move(missing_); }

 private:
  const JsonValue& object_;
  std::optional<DecodeError> error_;
  std::optional<DecodeError> missing_;
};

template <class T>
vek::Result<T, DecodeError> decode_value(const JsonValue& v) {
  namespace json = vek::core::json;
  if constexpr (is_optional<T>::value) {
    using Inner = typename T::value_type;
    if (v.is_null()) return T{};
    VEK_TRY(Inner inner, decode_value<Inner>(v));
    return T{std::move(inner)};
  } else if constexpr (is_vector<T>::value) {
    using Item = typename T::value_type;
    if (v.kind != JsonValue::Kind::Array) return Err(json::invalid_type(v, "a sequence"));
    T out;
    out.reserve(v.items.size());
    for (const JsonValue& item : v.items) {
      VEK_TRY(Item decoded, decode_value<Item>(item));
      out.push_back(std::move(decoded));
    }
    return out;
  } else if constexpr (SelfDecoding<T>) {
    return T::decode(v);
  } else if constexpr (Record<T>) {
    if (v.kind != JsonValue::Kind::Object)
      return Err(json::invalid_type(v, "struct " + std::string(T::kRecord.name)));
    T out{};
    FieldDecoder fields(v);
    T::fields(out, fields);
    if (auto problem = std::move(fields).problem()) return Err(std::move(*problem));
    return out;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return json::read_string(v);
  } else if constexpr (is_one_of<T>::value) {
    VEK_TRY(std::string text, json::read_string(v));
    const auto& words = is_one_of<T>::words;
    if (std::find(std::begin(words), std::end(words), text) == std::end(words))
      return Err(json::unknown_variant(text, std::span<const std::string_view>(words)));
    return T{std::move(text)};
  } else if constexpr (WordEnum<T>) {
    VEK_TRY(std::string text, json::read_string(v));
    const auto& words = EnumWords<T>::words;
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i] == text) return static_cast<T>(i);
    return Err(json::unknown_variant(text, std::span<const std::string_view>(words)));
  } else if constexpr (std::is_same_v<T, bool>) {
    return json::read_bool(v);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return json::read_u32(v);
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return json::read_u64(v);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return json::read_i64(v);
  } else if constexpr (std::is_same_v<T, vek::core::Decimal>) {
    return json::read_decimal(v);
  } else if constexpr (std::is_same_v<T, vek::core::Date>) {
    return json::read_date(v);
  } else {
    static_assert(std::is_same_v<T, vek::core::Instant>, "not a record field type");
    return json::read_timestamp(v);
  }
}

// The parameter record of a call from its `arguments` object.
template <Record P>
vek::Result<P, DecodeError> decode_params(const JsonValue& arguments) {
  return decode_value<P>(arguments);
}

}  // namespace vek::agent::record
