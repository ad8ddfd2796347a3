/*
 * Builds the message for a request's signature and signs it. Content, path and query are appended
 * to one string through the same JSON writers that serve the public text functions, so escaping
 * and number format agree everywhere. That string is then run through HMAC-SHA-256 and encoded as
 * Base64. Any change to a single byte written here changes the signature.
 */
#include "data/snaptrade/sign.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "data/age/base64.h"
#include "data/age/crypto.h"

namespace vek::data::snaptrade::sign {
namespace {

using JsonKind = core::json::Value::Kind;

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : text) {
    // Unsigned, because as negative chars the bytes of non-ASCII text would pass the test for
    // control characters below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// The shortest text that reads back to the same double; a whole value keeps ".0".
void append_float(std::string& out, double x) {
  // JSON has no form for NaN or infinity, and to_chars would write them as words such as "nan" or
  // "inf".
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x);
  std::string_view text(buf.data(), ec == std::errc{} ? static_cast<size_t>(end - buf.data()) : 0);
  out += text;
  // 2.0 comes out of to_chars as "2" and becomes "2.0"; "0.5" and "1e+30" already show that they
  // are floats and stay as they are.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Appends to the one output string and calls itself for nested values, so the recursion is as deep
// as the value. The number's kind matters: an Int 1 gives "1", a Float 1 gives "1.0", and the two
// sign differently.
void append_canonical(std::string& out, const core::json::Value& v) {
  switch (v.kind) {
    case JsonKind::Null: out += "null"; return;
    case JsonKind::Bool: out += v.boolean ? "true" : "false"; return;
    case JsonKind::Int: out += std::to_string(v.int_value); return;
    case JsonKind::UInt: out += std::to_string(v.uint_value); return;
    case JsonKind::Float: append_float(out, v.float_value); return;
    case JsonKind::String: append_json_string(out, v.text); return;
    case JsonKind::Array: {
      out.push_back('[');
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out.push_back(',');
        append_canonical(out, v.items[i]);
      }
      out.push_back(']');
      return;
    }
    case JsonKind::Object: {
      // Sorting pointers leaves the const input in its own order and copies no subtree.
      std::vector<const core::json::Member*> members;
      members.reserve(v.members.size());
      for (const auto& m : v.members) members.push_back(&m);
      // std::string compares by char, which is signed here: compare as unsigned bytes.
      std::stable_sort(
          members.begin(), members.end(), [](const core::json::Member* a, const core::json::Member* b) {
            return std::lexicographical_compare(
                a->key.begin(), a->key.end(), b->key.begin(), b->key.end(),
                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
          });
      out.push_back('{');
      for (size_t i = 0; i < members.size(); ++i) {
        if (i) out.push_back(',');
        append_json_string(out, members[i]->key);
        out.push_back(':');
        append_canonical(out, members[i]->value);
      }
      out.push_back('}');
      return;
    }
  }
}

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string canonical_json(const core::json::Value& value) {
  std::string out;
  append_canonical(out, value);
  return out;
}

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_json_string(out, text);
  return out;
}

// With no content, path "/api/v1/accounts" and query "a=1" the signed text is
// {"content":null,"path":"/api/v1/accounts","query":"a=1"}. An absent content is written as null,
// never left out.
std::string sign_request(std::string_view consumer_key, const core::json::Value* content,
                         std::string_view path, std::string_view query) {
  std::string message = "{\"content\":";
  if (content)
    append_canonical(message, *content);
  else
    message += "null";
  message += ",\"path\":";
  append_json_string(message, path);
  message += ",\"query\":";
  append_json_string(message, query);
  message += "}";

  // HMAC itself hashes a key longer than the block, as the signature requires.
  static constexpr uint8_t kNoKey[1] = {0};
  // The data pointer of an empty string_view may be null, so an empty key is passed as a valid
  // pointer with length zero.
  std::span<const uint8_t> key =
      consumer_key.empty() ? std::span<const uint8_t>(kNoKey, 0) : bytes_of(consumer_key);
  std::array<uint8_t, 32> digest{};
  if (!age::hmac_sha256(key, bytes_of(message), std::span<uint8_t, 32>(digest))) digest = {};
  // 32 bytes are 256 bits, which fill 43 characters of six bits; the pad makes 44.
  std::string out = age::base64_encode(digest);
  out += "=";  // 32 bytes leave one pad character
  return out;
}

}  // namespace vek::data::snaptrade::sign
