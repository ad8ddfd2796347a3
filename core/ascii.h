#pragma once
// ASCII white space, for the formats and fields whose white space is ASCII alone: a byte
// above 0x7F is never white space here, whatever the process's locale says.

#include <string_view>

namespace vek::core::ascii {

// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without ASCII white space at either end.
constexpr std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vek::core::ascii
