#pragma once
// The theme file: one TOML table describing a theme. Users put such files in the `themes`
// folder of the configuration directory; the built-in themes are texts of the same format.

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/theme/theme.h"

namespace vek::data::themes {

// Why a text is not a theme: the TOML reader's message, or a message in the same style
// naming the key ("missing field `size_large` for key `fonts`").
struct ThemeFileError {
  std::string message;
  friend bool operator==(const ThemeFileError&, const ThemeFileError&) = default;
};

// Reads one theme text. Checks the format only: no name rules, no key is required in
// `tokens`.
Result<core::theme::Theme, ThemeFileError> parse_theme(std::string_view text);

}  // namespace vek::data::themes
