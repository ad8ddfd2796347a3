/*
 * Builds JSON Schema values for records and publishes them through process-wide caches. Small
 * helpers make the single shapes, FieldSchemas gathers a record's fields, and Generator names
 * nested records and collects their definitions until finish_root attaches them. The raw schema is
 * cached by id; the input and output forms are derived from it and cached separately, so the raw
 * value is shared and must not be altered. Only the input form is checked before it is published.
 */
#include "agent/tools/schema.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace vek::agent::schema {

namespace {
namespace schema_detail {

// Matches only the bare form with type as its sole member; a null type that also has a description
// does not count.
bool is_null_type(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::Object || v.members.size() != 1) return false;
  const JsonValue* t = v.find("type");
  return t && t->kind == JsonValue::Kind::String && t->text == "null";
}

// Works on a copy, since the raw schema is shared. Only root members go; the descriptions of
// properties and definitions stay.
JsonValue without_title_and_description(const JsonValue& schema) {
  JsonValue copy = schema;
  std::erase_if(copy.members,
                [](const vek::core::json::Member& m) { return m.key == "title" || m.key == "description"; });
  return copy;
}

template <class V>
class Cache {
 public:
  // The cached value, or the built one stored; `build` runs without the lock held, so two
  // callers may both build and the second store replaces the first with an equal value.
  template <class F>
  V get(std::string_view id, F&& build) {
    {
      std::shared_lock lock(mu_);
      if (auto it = values_.find(std::string(id)); it != values_.end()) return it->second;
    }
    // Running unlocked also lets a build use another cache, as the input and output forms do with
    // the raw one. Callers that race each return their own value, so two pointers for one id may
    // differ while their schemas are equal.
    V built = build();
    std::unique_lock lock(mu_);
    values_.insert_or_assign(std::string(id), built);
    return built;
  }

 private:
  std::shared_mutex mu_;
  std::unordered_map<std::string, V> values_;
};

Cache<SchemaPtr>& raw_cache() {
  static Cache<SchemaPtr> c;
  return c;
}
// Holds the error as well as the schema, so a record that fails the root check is not built again
// on each request.
Cache<vek::Result<SchemaPtr, SchemaError>>& input_cache() {
  static Cache<vek::Result<SchemaPtr, SchemaError>> c;
  return c;
}
Cache<SchemaPtr>& output_cache() {
  static Cache<SchemaPtr> c;
  return c;
}

}  // namespace schema_detail
}  // namespace

// Picks the least intrusive way to admit null: extend type, extend a lone anyOf, wrap in a new
// anyOf, or extend the list of values. A null that is already allowed is not added twice in a type
// list, a lone anyOf or an enum.
JsonValue nullable(JsonValue inner) {
  using schema_detail::is_null_type;
  JsonValue null_type = type_schema("null");
  // A boolean schema has no members to extend and is returned as it came.
  if (inner.kind != JsonValue::Kind::Object) return inner;
  // The const added by find can be cast away because inner is this function's own, non-const
  // value.
  if (JsonValue* type = const_cast<JsonValue*>(inner.find("type"))) {
    if (type->kind == JsonValue::Kind::String) {
      // A single type word becomes a pair: type "string" turns into ["string", "null"].
      JsonValue both = json_array();
      both.items.push_back(std::move(*type));
      both.items.push_back(json_string("null"));
      *type = std::move(both);
      // A closed list admits null only when the list says so.
      if (JsonValue* e = find_array(inner, "enum");
          e && std::none_of(e->items.begin(), e->items.end(), [](const JsonValue& v) { return v.is_null(); }))
        e->items.push_back(JsonValue{});
      return inner;
    }
    if (type->kind == JsonValue::Kind::Array) {
      bool has_null = false;
      for (const auto& t : type->items)
        has_null = has_null || (t.kind == JsonValue::Kind::String && t.text == "null");
      if (!has_null) type->items.push_back(json_string("null"));
      return inner;
    }
  }
  // Extended in place only when anyOf stands alone. Any keyword beside it would still apply to
  // null, so such a schema is wrapped as a whole below.
  if (inner.members.size() == 1 && inner.members.front().key == "anyOf" &&
      inner.members.front().value.kind == JsonValue::Kind::Array) {
    auto& alts = inner.members.front().value.items;
    bool has_null = false;
    for (const auto& a : alts) has_null = has_null || is_null_type(a);
    if (!has_null) alts.push_back(std::move(null_type));
    return inner;
  }
  // These keywords can reject null by rules that cannot be widened from here, so the whole schema
  // becomes one alternative: a $ref to X turns into anyOf of that $ref and type null.
  for (std::string_view k : {"$ref", "anyOf", "oneOf", "allOf", "if"}) {
    if (!inner.find(k)) continue;
    JsonValue alts = json_array();
    alts.items.push_back(std::move(inner));
    alts.items.push_back(std::move(null_type));
    JsonValue wrapped = json_object();
    set_member(wrapped, "anyOf", std::move(alts));
    return wrapped;
  }
  // const allows a single value, so it is replaced by an enum of that value and null: const 5
  // becomes enum [5, null].
  if (const JsonValue* c = inner.find("const")) {
    JsonValue values = json_array();
    values.items.push_back(*c);
    values.items.push_back(JsonValue{});
    std::erase_if(inner.members, [](const vek::core::json::Member& m) { return m.key == "const"; });
    set_member(inner, "enum", std::move(values));
    return inner;
  }
  if (JsonValue* e = find_array(inner, "enum")) {
    bool has_null = false;
    for (const auto& v : e->items) has_null = has_null || v.is_null();
    if (!has_null) e->items.push_back(JsonValue{});
  }
  return inner;
}

JsonValue type_schema(std::string_view type) {
  JsonValue s = json_object();
  set_member(s, "type", json_string(std::string(type)));
  return s;
}

JsonValue enum_schema(std::span<const std::string_view> words) {
  JsonValue s = type_schema("string");
  JsonValue values = json_array();
  for (std::string_view w : words) values.items.push_back(json_string(std::string(w)));
  set_member(s, "enum", std::move(values));
  return s;
}

JsonValue integer_schema(std::string_view format, bool unsigned_) {
  JsonValue s = type_schema("integer");
  set_member(s, "format", json_string(std::string(format)));
  // Zero is the only bound written; the width, such as uint32, is told by format alone.
  if (unsigned_) set_member(s, "minimum", json_u64(0));
  return s;
}

// Moves the collected parts out, so it is called once per record. Empty properties or required
// lists are left out.
JsonValue FieldSchemas::finish(std::string_view doc) {
  JsonValue s = type_schema("object");
  if (!properties_.members.empty()) set_member(s, "properties", std::move(properties_));
  if (!required_.items.empty()) set_member(s, "required", std::move(required_));
  if (!doc.empty()) set_member(s, "description", json_string(std::string(doc)));
  return s;
}

// Records are told apart by schema_id, not by name. The first called Foo is defined as Foo, a
// different record of the same name as Foo2, the next as Foo3; later references to each id reuse
// its name.
JsonValue Generator::reference_to(const record::RecordInfo& info, Build build) {
  auto known = name_of_id_.find(info.schema_id);
  const bool fresh = known == name_of_id_.end();
  std::string name;
  if (fresh) {
    name = std::string(info.name);
    for (int n = 2; used_names_.count(name); ++n) name = std::string(info.name) + std::to_string(n);
    used_names_.insert(name);
    name_of_id_.emplace(std::string(info.schema_id), name);
  } else {
    name = known->second;
  }
  JsonValue ref = json_object();
  set_member(ref, "$ref", json_string("#/$defs/" + name));
  // Registered before it is built, so a record that refers to itself gets a reference.
  if (fresh) set_member(defs_, name, build(*this));
  return ref;
}

// Keeps a title the record set itself. The definitions move out while the names already given stay
// remembered, so each root takes a Generator of its own, as root_schema does.
JsonValue Generator::finish_root(JsonValue own, std::string_view name) {
  if (!own.find("title")) set_member(own, "title", json_string(std::string(name)));
  set_member(own, "$schema", json_string(std::string(kDialect)));
  if (!defs_.members.empty()) set_member(own, "$defs", std::move(defs_));
  defs_ = json_object();
  return own;
}

vek::Result<vek::Unit, SchemaError> check_input_root(const JsonValue& schema, std::string_view schema_id) {
  const std::string prefix = "Invalid input schema for `" + std::string(schema_id) + "`: ";
  // A schema that is not an object has no type to find and is reported as missing one. A list such
  // as ["object", "null"] fails the next check as not a string.
  const JsonValue* type = schema.kind == JsonValue::Kind::Object ? schema.find("type") : nullptr;
  if (!type) return Err(SchemaError{prefix + "the root \"type\" is missing"});
  if (type->kind != JsonValue::Kind::String)
    return Err(SchemaError{prefix + "the root \"type\" is not a string"});
  if (type->text != "object") return Err(SchemaError{prefix + "the root \"type\" is not \"object\""});
  return vek::Unit{};
}

// On a cache hit the builder is not called, so one schema_id must stand for one builder.
SchemaPtr raw_schema(std::string_view schema_id, Builder build) {
  return schema_detail::raw_cache().get(schema_id,
                                        [&] { return std::make_shared<const JsonValue>(build()); });
}

vek::Result<SchemaPtr, SchemaError> input_schema(std::string_view schema_id, Builder build) {
  return schema_detail::input_cache().get(schema_id, [&]() -> vek::Result<SchemaPtr, SchemaError> {
    SchemaPtr raw = raw_schema(schema_id, build);
    // A failure returns from the lambda, not from input_schema, so it is stored in the cache like
    // a success.
    VEK_TRY(check_input_root(*raw, schema_id));
    return std::make_shared<const JsonValue>(schema_detail::without_title_and_description(*raw));
  });
}

SchemaPtr output_schema(std::string_view schema_id, Builder build) {
  return schema_detail::output_cache().get(schema_id, [&] {
    return std::make_shared<const JsonValue>(
        schema_detail::without_title_and_description(*raw_schema(schema_id, build)));
  });
}

SchemaPtr open_object_schema() {
  // Initialised once even when threads race, as the language guarantees for function statics.
  static const SchemaPtr s = [] {
    JsonValue v = type_schema("object");
    set_member(v, "$schema", json_string(std::string(kDialect)));
    return std::make_shared<const JsonValue>(std::move(v));
  }();
  return s;
}

}  // namespace vek::agent::schema
