/*
 * Turns item keys into opaque cursor texts and back, and writes the paging record of a list
 * answer. Encoding runs from JSON to standard base64 to the URL-safe alphabet; decoding undoes
 * these steps in reverse and stops at the first one that fails.
 */
#include "agent/cursor/cursor.h"

#include <cstdint>
#include <vector>

#include "core/unicode.h"
#include "data/age/base64.h"

namespace vek::agent::cursor {

namespace {

// The URL-safe alphabet differs from the standard one in two characters only; the
// standard decoder already refuses padding, bad lengths and stray low bits.
std::string to_url_safe(std::string text) {
  for (char& c : text) {
    if (c == '+')
      c = '-';
    else if (c == '/')
      c = '_';
  }
  return text;
}

CursorResult<std::string> decoded_text(std::string_view cursor) {
  const AgentError bad_encoding = AgentError::invalid_params("invalid cursor encoding");
  std::string standard(cursor);
  for (char& c : standard) {
    // Refusing the two standard characters before the swap leaves each cursor one spelling;
    // otherwise "+" and "-" would decode to the same bits.
    if (c == '+' || c == '/') return Err(bad_encoding);
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
  }
  auto bytes = vek::data::age::base64_decode(standard);
  if (!bytes) return Err(bad_encoding);
  std::string text(bytes->begin(), bytes->end());
  if (!vek::core::unicode::is_valid_utf8(text))
    return Err(AgentError::invalid_params("cursor is not valid UTF-8"));
  return text;
}

AgentError payload_mismatch() { return AgentError::invalid_params("cursor payload mismatch"); }

std::string encoded(std::string_view json) {
  return to_url_safe(vek::data::age::base64_encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size())));
}

}  // namespace

std::string encode_pair(std::string_view first, std::string_view second) {
  // Going through the JSON writer keeps the two strings apart whatever they contain, so no
  // separator character has to be reserved.
  vek::core::json::Writer w;
  w.begin_array().string(first).string(second).end_array();
  return encoded(w.text());
}

std::string encode_key(std::string_view key) {
  vek::core::json::Writer w;
  w.string(key);
  return encoded(w.text());
}

CursorResult<Pair> decode_pair(std::string_view cursor) {
  VEK_TRY(auto text, decoded_text(cursor));
  auto value = vek::core::json::parse(text);
  if (!value) return Err(payload_mismatch());
  const auto& items = value->items;
  // The tests run left to right: the size is settled before items[0] and items[1] are read, so a
  // shorter array is refused and never indexed.
  if (value->kind != vek::core::json::Value::Kind::Array || items.size() != 2 ||
      items[0].kind != vek::core::json::Value::Kind::String ||
      items[1].kind != vek::core::json::Value::Kind::String)
    return Err(payload_mismatch());
  return Pair{items[0].text, items[1].text};
}

CursorResult<std::string> decode_key(std::string_view cursor) {
  VEK_TRY(auto text, decoded_text(cursor));
  auto value = vek::core::json::parse(text);
  if (!value || value->kind != vek::core::json::Value::Kind::String) return Err(payload_mismatch());
  return std::move(value->text);
}

void write_page(vek::core::json::Writer& w, const PageMeta& page) {
  w.key("page").begin_object();
  w.key("next_cursor");
  // The key is written on the last page too, with null, so a reader finds the same two members on
  // each page.
  if (page.next_cursor)
    w.string(*page.next_cursor);
  else
    w.null();
  w.key("truncated").boolean(page.truncated);
  w.end_object();
}

JsonValue page_value(const PageMeta& page) {
  JsonValue out = json_object();
  set_member(out, "next_cursor", page.next_cursor ? json_string(*page.next_cursor) : JsonValue{});
  set_member(out, "truncated", json_bool(page.truncated));
  return out;
}

size_t page_size(std::optional<uint32_t> limit, PageSizes sizes) {
  if (!limit) return sizes.default_size;
  // With largest 100, a limit of 0 gives 1 and 500 gives 100. std::clamp needs its bounds in
  // order, so largest must be at least 1. The default above is returned without clamping.
  return std::clamp<size_t>(*limit, 1, sizes.largest);
}

}  // namespace vek::agent::cursor
