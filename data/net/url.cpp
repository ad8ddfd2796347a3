/*
 * Percent-encodes text for URLs; the path and query functions build on encode_component, which
 * escapes byte by byte.
 */
#include "data/net/url.h"

namespace vek::data::net {

namespace {
namespace url_detail {
bool url_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The high four bits give the first digit: a space, 0x20, becomes %20.
void url_append_escaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}
}  // namespace url_detail
}  // namespace

std::string encode_component(std::string_view text) {
  using namespace url_detail;  // NOLINT: function scope
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, because a byte above 0x7F would otherwise shift to a negative index into the
    // digits.
    auto c = static_cast<unsigned char>(ch);
    if (url_unreserved(c)) {
      out.push_back(ch);
    } else {
      url_append_escaped(out, c);
    }
  }
  return out;
}

std::string encode_path_segment(std::string_view text) {
  using namespace url_detail;  // NOLINT: function scope
  if (text == "." || text == "..") {
    std::string out;
    // encode_component leaves dots alone, so they are escaped here and ".." becomes %2E%2E.
    for (char c : text) url_append_escaped(out, static_cast<unsigned char>(c));
    return out;
  }
  return encode_component(text);
}

std::string encode_query(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out.push_back('&');
    out += encode_component(name);
    out.push_back('=');
    out += encode_component(value);
  }
  return out;
}

}  // namespace vek::data::net
