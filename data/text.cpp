#include "data/text.h"

#include <array>
#include <cstdio>

#include "core/unicode.h"

namespace vek::data::text {

namespace text_detail {
namespace {

// The scalar starting at `i` and its length in bytes; a malformed sequence is one byte
// that is no white space.
std::pair<char32_t, size_t> scalar_at(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
  char32_t c = b0 & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, len};
}

}  // namespace
}  // namespace text_detail

std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> out;
  std::string piece;
  for (size_t i = 0; i < text.size();) {
    const auto [c, len] = text_detail::scalar_at(text, i);
    if (c == U',' || core::unicode::is_white_space(c)) {
      if (!piece.empty()) out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(i, len));
    }
    i += len;
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

std::string human_bytes(uint64_t count) {
  if (count < 1024) return std::to_string(count) + " B";
  constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(count) / 1024.0;
  size_t unit = 0;
  // Each step up is a whole 1024 of the count, not of the rounded quotient.
  while (unit + 1 < kUnits.size() && count >= (uint64_t{1} << (10 * (unit + 2)))) {
    value /= 1024.0;
    ++unit;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f %s", value, kUnits[unit]);
  return buf;
}

}  // namespace vek::data::text
