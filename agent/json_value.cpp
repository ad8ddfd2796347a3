/*
 * Builds JSON values and turns them into compact text. The constructors set a kind and the fields
 * that go with it, set_member fills objects at the sorted place, and the writer walks the tree
 * recursively in the order it finds. Sorted output thus depends on how an object was filled, as
 * the writer sorts nothing.
 */
#include "agent/json_value.h"

#include <algorithm>

namespace vek::agent {

namespace {
using JsonKind = JsonValue::Kind;
}  // namespace

JsonValue json_string(std::string text) {
  JsonValue v;
  v.kind = JsonKind::String;
  v.text = std::move(text);
  return v;
}

JsonValue json_bool(bool b) {
  JsonValue v;
  v.kind = JsonKind::Bool;
  v.boolean = b;
  return v;
}

JsonValue json_u64(uint64_t n) {
  JsonValue v;
  v.kind = JsonKind::UInt;
  v.uint_value = n;
  // The writer emits numbers from text and does not look at uint_value, so both have to be set: 42
  // is kept as the number and as "42".
  v.text = std::to_string(n);
  return v;
}

JsonValue json_object() {
  JsonValue v;
  v.kind = JsonKind::Object;
  return v;
}

JsonValue json_array() {
  JsonValue v;
  v.kind = JsonKind::Array;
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
  auto at = std::find_if(members.begin(), members.end(), [&](const auto& m) { return key < m.key; });
  // Goes in before the first greater key: b lands between a and c, while a key greater than all
  // others, or the first key of an empty object, lands at the end. The order holds only if the
  // members were sorted before.
  members.insert(at, core::json::Member{std::string(key), std::move(value)});
}

// The first member of that name decides: if it is of another kind the answer is null, even when a
// later duplicate is an object. The pointer leads into the object itself, so edits through it
// change that object.
JsonValue* find_object(JsonValue& object, std::string_view key) {
  for (auto& [k, v] : object.members)
    if (k == key) return v.kind == JsonKind::Object ? &v : nullptr;
  return nullptr;
}

JsonValue* find_array(JsonValue& object, std::string_view key) {
  for (auto& [k, v] : object.members)
    if (k == key) return v.kind == JsonKind::Array ? &v : nullptr;
  return nullptr;
}

void write_json(vek::core::json::Writer& w, const JsonValue& value) {
  switch (value.kind) {
    case JsonKind::Null: w.null(); return;
    case JsonKind::Bool: w.boolean(value.boolean); return;
    case JsonKind::Int:
    case JsonKind::UInt:
    case JsonKind::Float: w.raw(value.text); return;
    case JsonKind::String: w.string(value.text); return;
    case JsonKind::Array:
      w.begin_array();
      for (const auto& item : value.items) write_json(w, item);
      w.end_array();
      return;
    case JsonKind::Object:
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
