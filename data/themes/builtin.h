#pragma once
// The fifteen themes that come with the program, as theme file texts in their fixed order.

#include <span>
#include <string_view>

namespace vek::data::themes {

struct BuiltinThemeText {
  std::string_view file;  // "one-dark-vek.toml"
  std::string_view text;
};

// In the order the theme lists show them.
std::span<const BuiltinThemeText> builtin_theme_texts();

}  // namespace vek::data::themes
