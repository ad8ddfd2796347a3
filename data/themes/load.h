#pragma once
// The list of themes the window offers: the built-in ones, then the user's theme files.
// Nothing is cached: every call reads the folder as it is.

#include <filesystem>
#include <optional>
#include <vector>

#include "core/theme/theme.h"

namespace vek::data::themes {

// The built-in themes in their fixed order, then the themes of the `*.toml` files directly
// in `<config_dir>/themes`, sorted by name in byte order (files of one name keep the
// folder's listing order). Never fails: a user file that cannot be read or parsed is
// logged and left out; with no configuration directory or no folder only the built-in
// themes come back. A built-in text that does not parse stops the program.
std::vector<core::theme::Theme> load_all(const std::optional<std::filesystem::path>& config_dir);

// The same with the configuration directory of the process.
std::vector<core::theme::Theme> load_all();

// True when the file name's text after its last dot is exactly "toml"; a name whose only
// dot is its first character has no extension.
bool has_theme_extension(std::string_view file_name);

}  // namespace vek::data::themes
