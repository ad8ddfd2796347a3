#include "agent/json_value.h"

#include <algorithm>

namespace vek::agent {

using Kind = JsonValue::Kind;

JsonValue json_string(std::string text) {
  JsonValue v;
  v.kind = Kind::String;
  v.text = std::move(text);
  return v;
}

JsonValue json_bool(bool b) {
  JsonValue v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}

JsonValue json_u64(uint64_t n) {
  JsonValue v;
  v.kind = Kind::UInt;
  v.uint_value = n;
  v.text = std::to_string(n);
  return v;
}

JsonValue json_object() {
  JsonValue v;
  v.kind = Kind::Object;
  return v;
}

JsonValue json_array() {
  JsonValue v;
  v.kind = Kind::Array;
  return v;
}

void set_member(JsonValue& object, std::string_view key, JsonValue value) {
  auto& members = object.members;
  for (auto& [k, v] : members) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  // std::string compares bytes as unsigned char, which is the byte order agents rely on.
  auto at = std::find_if(members.begin(), members.end(), [&](const auto& m) { return key < m.first; });
  members.emplace(at, std::string(key), std::move(value));
}

JsonValue* find_object(JsonValue& object, std::string_view key) {
  for (auto& [k, v] : object.members)
    if (k == key) return v.kind == Kind::Object ? &v : nullptr;
  return nullptr;
}

JsonValue* find_array(JsonValue& object, std::string_view key) {
  for (auto& [k, v] : object.members)
    if (k == key) return v.kind == Kind::Array ? &v : nullptr;
  return nullptr;
}

void write_json(vek::core::json::Writer& w, const JsonValue& value) {
  switch (value.kind) {
    case Kind::Null: w.null(); return;
    case Kind::Bool: w.boolean(value.boolean); return;
    case Kind::Int:
    case Kind::UInt:
    case Kind::Float: w.raw(value.text); return;
    case Kind::String: w.string(value.text); return;
    case Kind::Array:
      w.begin_array();
      for (const auto& item : value.items) write_json(w, item);
      w.end_array();
      return;
    case Kind::Object:
      w.begin_object();
      for (const auto& [k, v] : value.members) {
        w.key(k);
        write_json(w, v);
      }
      w.end_object();
      return;
  }
}

std::string to_json_text(const JsonValue& value) {
  vek::core::json::Writer w;
  write_json(w, value);
  return w.take();
}

}  // namespace vek::agent
