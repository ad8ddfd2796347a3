#pragma once
// JSON Schema (draft 2020-12) of agent records, derived from the same field list that
// writes them (record.h): nested records once under "$defs" and referred to with "$ref",
// optional fields nullable and left out of "required". Every object keeps its members in
// byte order of the keys; "required" keeps declaration order.
//
// Three process-wide caches keep each record's raw schema, its published input form
// (checked to be an object schema) and its published output form; a schema is generated
// at most once per record type, outside the cache's lock.

#include <concepts>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/json_value.h"
#include "agent/tools/record.h"
#include "core/result.h"

namespace vek::agent::schema {

inline constexpr std::string_view kDialect = "https://json-schema.org/draft/2020-12/schema";

// The same schema admitting null as well.
JsonValue nullable(JsonValue inner);

class Generator {
 public:
  // A reference to R's definition, building it the first time.
  template <record::Record R>
  JsonValue reference();
  // R's own object schema.
  template <record::Record R>
  JsonValue own_schema();
  // The complete schema of R: title, dialect and the definitions collected.
  template <record::Record R>
  JsonValue root();

  template <class T>
  JsonValue shape();

 private:
  using Build = JsonValue (*)(Generator&);
  JsonValue reference_to(const record::RecordInfo& info, Build build);
  JsonValue finish_root(JsonValue own, std::string_view name);

  JsonValue defs_ = json_object();
  std::map<std::string, std::string, std::less<>> name_of_id_;
  std::set<std::string, std::less<>> used_names_;
};

// Collects the properties and required keys of one record.
class FieldSchemas {
 public:
  explicit FieldSchemas(Generator& gen) : gen_(gen) {}
  template <class T>
  void field(std::string_view key, const T&, std::string_view doc = {},
             record::Absent = record::Absent::Null) {
    JsonValue s = gen_.shape<T>();
    if (!doc.empty()) set_member(s, "description", json_string(std::string(doc)));
    set_member(properties_, key, std::move(s));
    if constexpr (!record::is_optional<T>::value) required_.items.push_back(json_string(std::string(key)));
  }
  JsonValue finish(std::string_view doc);

 private:
  Generator& gen_;
  JsonValue properties_ = json_object();
  JsonValue required_ = json_array();
};

JsonValue integer_schema(std::string_view format, bool unsigned_);
JsonValue type_schema(std::string_view type);
// A string schema admitting only the words.
JsonValue enum_schema(std::span<const std::string_view> words);

template <class T>
JsonValue Generator::shape() {
  if constexpr (record::is_optional<T>::value) {
    return nullable(shape<typename T::value_type>());
  } else if constexpr (record::is_vector<T>::value) {
    JsonValue s = type_schema("array");
    set_member(s, "items", shape<typename T::value_type>());
    return s;
  } else if constexpr (record::Record<T>) {
    return reference<T>();
  } else if constexpr (record::is_one_of<T>::value) {
    return enum_schema(record::is_one_of<T>::words);
  } else if constexpr (record::WordEnum<T>) {
    return enum_schema(record::EnumWords<T>::words);
  } else if constexpr (std::is_same_v<T, bool>) {
    return type_schema("boolean");
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return integer_schema("uint32", true);
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return integer_schema("uint64", true);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return integer_schema("int64", false);
  } else {
    // Text, decimals, dates and instants are strings; their form is told in descriptions.
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, vek::core::Decimal> ||
                      std::is_same_v<T, vek::core::Date> || std::is_same_v<T, vek::core::Instant>,
                  "not a record field type");
    return type_schema("string");
  }
}

template <record::Record R>
JsonValue Generator::own_schema() {
  // A record whose JSON forms its field list cannot say builds its own.
  if constexpr (requires(Generator & g) {
                  { R::json_schema(g) } -> std::same_as<JsonValue>;
                }) {
    return R::json_schema(*this);
  } else {
    const R probe{};
    FieldSchemas fields(*this);
    R::fields(probe, fields);
    return fields.finish(R::kRecord.doc);
  }
}

template <record::Record R>
JsonValue Generator::reference() {
  return reference_to(R::kRecord, [](Generator& g) { return g.own_schema<R>(); });
}

template <record::Record R>
JsonValue Generator::root() {
  return finish_root(own_schema<R>(), R::kRecord.name);
}

// ---- caches ---------------------------------------------------------------------------

using SchemaPtr = std::shared_ptr<const JsonValue>;
using Builder = JsonValue (*)();

// Why a schema may not be published as a tool's input: the check's text ("Invalid input
// schema for `…`: the root \"type\" is missing").
struct SchemaError {
  std::string message;
  friend bool operator==(const SchemaError&, const SchemaError&) = default;
};

// The published forms: the raw schema without its root "title" and "description".
SchemaPtr raw_schema(std::string_view schema_id, Builder build);
vek::Result<SchemaPtr, SchemaError> input_schema(std::string_view schema_id, Builder build);
SchemaPtr output_schema(std::string_view schema_id, Builder build);

template <record::Record R>
JsonValue root_schema() {
  Generator g;
  return g.root<R>();
}
template <record::Record R>
vek::Result<SchemaPtr, SchemaError> input_schema() {
  return input_schema(R::kRecord.schema_id, &root_schema<R>);
}
template <record::Record R>
SchemaPtr output_schema() {
  return output_schema(R::kRecord.schema_id, &root_schema<R>);
}

// An object schema that admits any object: the published form of a tool whose records
// are not there yet.
SchemaPtr open_object_schema();

// The checks a published input schema passes: its root "type" is the string "object".
vek::Result<vek::Unit, SchemaError> check_input_root(const JsonValue& schema, std::string_view schema_id);

}  // namespace vek::agent::schema
