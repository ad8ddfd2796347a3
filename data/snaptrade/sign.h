#pragma once
// The signature every brokerage request carries: HMAC-SHA-256, keyed with the consumer
// key's bytes, over {"content":…,"path":…,"query":…} with no white space, the content
// written canonically (object keys in byte order at every depth). Standard Base64 with
// padding, 44 characters. Pure; no failure path.
//
// Also known as snaptrade::canonical_json and snaptrade::sign_request.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace vek::data::snaptrade::sign {

// No white space; members sorted by key bytes (stable for repeated keys); arrays in order.
std::string canonical_json(const core::json::Value& value);
// A JSON string literal: \" \\ \b \t \n \f \r, other controls as \u00xx in lower case; the
// solidus, DEL and every non-ASCII character as they stand.
std::string json_string(std::string_view text);
// The 44-character signature of one attempt. `path` carries the "/api/v1" prefix and no
// query; `query` is the encoded query exactly as sent after "?".
std::string sign_request(std::string_view consumer_key, const core::json::Value* content,
                         std::string_view path, std::string_view query);

}  // namespace vek::data::snaptrade::sign
