#pragma once
// Building and writing the JSON values that agents receive. Objects built here keep their
// members in ascending byte order of the keys; written text is compact.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"

namespace vek::agent {

using JsonValue = vek::core::json::Value;

JsonValue json_string(std::string text);
JsonValue json_bool(bool b);
JsonValue json_u64(uint64_t n);
JsonValue json_object();
JsonValue json_array();

// Replaces the value of the first member named `key`, or inserts the member where byte
// order puts it. `object` must be an object.
void set_member(JsonValue& object, std::string_view key, JsonValue value);
// The first member of that name when it is an object (or array), else null.
JsonValue* find_object(JsonValue& object, std::string_view key);
JsonValue* find_array(JsonValue& object, std::string_view key);

// Compact text; members in the order the value holds them, numbers as their source text.
void write_json(vek::core::json::Writer& w, const JsonValue& value);
std::string to_json_text(const JsonValue& value);

}  // namespace vek::agent
