#pragma once
// Strict JSON for the stored and exchanged records.
//
// Writing is compact, every field in declaration order, absent values as null. Reading
// takes members in any order, skips unknown keys (whose values must still be well
// formed), refuses a field given twice and refuses the whole record on any error, with
// the record-level texts callers rely on ("missing field `x`", "duplicate field `x`",
// "unknown variant `x`, expected one of …", "invalid type: …", "invalid length …",
// "trailing characters"). A record may also arrive as an array of its fields in
// declaration order.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/result.h"

namespace vek::core::json {

struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using JResult = Result<T, Error>;

struct Member;

// A parsed value. Objects keep every member in order, duplicates included, so the
// record reader can refuse a repeated field; numbers keep their source text.
struct Value {
  enum class Kind { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
  std::string text;  // the string, or a number's source text
  std::vector<Value> items;
  std::vector<Member> members;

  bool is_null() const { return kind == Kind::Null; }
  // The first member of that name, or null when there is none.
  const Value* find(std::string_view key) const;
};

// One member of an object.
struct Member {
  std::string key;
  Value value;
};

// The whole text must be one JSON value with only white space around it; nesting is
// limited to 128 levels.
JResult<Value> parse(std::string_view text);

// serde-style description of what was found, for "invalid type" texts:
// null, boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string describe(const Value& v);
Error invalid_type(const Value& v, std::string_view expected);
Error invalid_value(const Value& v, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
Error unknown_variant(std::string_view found, std::span<const std::string_view> allowed);

// Value readers. Each refuses a value of the wrong kind with an "invalid type" error.
JResult<std::string> read_string(const Value& v);
JResult<bool> read_bool(const Value& v);
JResult<uint64_t> read_u64(const Value& v);
JResult<uint32_t> read_u32(const Value& v);
JResult<int64_t> read_i64(const Value& v);
// A string of plain or scientific decimal text, or a number: an integer exactly (or an
// error beyond the decimal range), any other number through the shortest text of its
// double (1.1 reads as 1.1).
JResult<Decimal> read_decimal(const Value& v);
// RFC 3339 text, converted to UTC.
JResult<Instant> read_timestamp(const Value& v);
// Year-month-day text.
JResult<Date> read_date(const Value& v);
// One of the allowed names, exact case; gives its index.
JResult<size_t> read_variant(const Value& v, std::span<const std::string_view> allowed);
// Any value other than the null is refused with "invalid type".
JResult<double> read_f64(const Value& v);

// The fields of one record, bound by declaration index.
class Fields {
 public:
  // Binds an object (any member order, unknown keys skipped, repeated fields refused)
  // or an array of exactly names.size() values. `record` names the struct in errors.
  static JResult<Fields> bind(const Value& v, std::string_view record,
                              std::span<const std::string_view> names);

  // The value given for field i, or null when the field was not given.
  const Value* get(size_t i) const { return slots_[i]; }
  std::string_view name(size_t i) const { return names_[i]; }

  // Required field: missing is an error, and so is null.
  template <class F>
  auto required(size_t i, F&& reader) const -> decltype(reader(std::declval<const Value&>())) {
    if (!slots_[i]) return Err(missing_field(names_[i]));
    return reader(*slots_[i]);
  }
  // Optional field: missing or null gives none.
  template <class F>
  auto optional(size_t i, F&& reader) const
      -> JResult<std::optional<typename decltype(reader(std::declval<const Value&>()))::value_type>> {
    using T = typename decltype(reader(std::declval<const Value&>()))::value_type;
    if (!slots_[i] || slots_[i]->is_null()) return std::optional<T>{};
    VEK_TRY(T value, reader(*slots_[i]));
    return std::optional<T>{std::move(value)};
  }
  // List field: missing gives the empty list, null is refused.
  template <class F>
  auto list(size_t i, F&& reader) const
      -> JResult<std::vector<typename decltype(reader(std::declval<const Value&>()))::value_type>> {
    using T = typename decltype(reader(std::declval<const Value&>()))::value_type;
    std::vector<T> out;
    if (!slots_[i]) return out;
    const Value& v = *slots_[i];
    if (v.kind != Value::Kind::Array) return Err(invalid_type(v, "a sequence"));
    out.reserve(v.items.size());
    for (const Value& item : v.items) {
      VEK_TRY(T value, reader(item));
      out.push_back(std::move(value));
    }
    return out;
  }

 private:
  std::vector<const Value*> slots_;
  std::span<const std::string_view> names_;
};

// Reads the bound fields of one record, keeping the first error; the record is given
// back only when every field read.
class RecordReader {
 public:
  RecordReader(const Value& v, std::string_view record, std::span<const std::string_view> names) {
    auto bound = Fields::bind(v, record, names);
    if (bound)
      fields_ = std::move(bound).value();
    else
      error_ = std::move(bound).error();
  }

  template <class T, class F>
  void required(size_t i, T& out, F&& reader) {
    if (error_) return;
    auto r = fields_->required(i, reader);
    if (!r)
      error_ = std::move(r).error();
    else
      out = std::move(r).value();
  }
  template <class T, class F>
  void optional(size_t i, std::optional<T>& out, F&& reader) {
    if (error_) return;
    auto r = fields_->optional(i, reader);
    if (!r)
      error_ = std::move(r).error();
    else
      out = std::move(r).value();
  }
  // A missing list reads as empty; null is refused.
  template <class T, class F>
  void list(size_t i, std::vector<T>& out, F&& reader) {
    if (error_) return;
    auto r = fields_->list(i, reader);
    if (!r)
      error_ = std::move(r).error();
    else
      out = std::move(r).value();
  }
  // A list without a default: missing is an error as well.
  template <class T, class F>
  void required_list(size_t i, std::vector<T>& out, F&& reader) {
    if (error_) return;
    if (!fields_->get(i)) {
      error_ = missing_field(fields_->name(i));
      return;
    }
    list(i, out, reader);
  }

  template <class T>
  JResult<T> finish(T&& record) {
    if (error_) return Err(std::move(*error_));
    return std::forward<T>(record);
  }

 private:
  std::optional<Fields> fields_;
  std::optional<Error> error_;
};

// Escapes a text as a JSON string, quotes included; ill-formed UTF-8 becomes U+FFFD.
void append_string(std::string& out, std::string_view s);

// Compact writer; members and items are separated automatically.
class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view k);
  Writer& string(std::string_view s);
  Writer& decimal(const Decimal& d);  // as a JSON string of its text
  Writer& u64(uint64_t v);
  Writer& i64(int64_t v);
  Writer& boolean(bool b);
  Writer& null();
  Writer& raw(std::string_view json);  // an already written value
  Writer& date(Date d);
  Writer& timestamp_z(Instant t);

  template <class T, class F>
  Writer& optional(const std::optional<T>& v, F&& write) {
    if (v)
      write(*this, *v);
    else
      null();
    return *this;
  }
  template <class T, class F>
  Writer& list(const std::vector<T>& items, F&& write) {
    begin_array();
    for (const T& item : items) write(*this, item);
    return end_array();
  }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();
  std::string out_;
  std::vector<bool> first_;
  bool after_key_ = false;
};

}  // namespace vek::core::json
