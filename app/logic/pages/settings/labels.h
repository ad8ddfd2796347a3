#pragma once
// What the Appearance section's choice controls show, and when the Notes section's "Move
// existing notes to the new folder" can be used. Views call these inside their effects, so
// the text follows the signals they read.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/theme/theme.h"

namespace vek::app::settings {

// "Theme default" for "@theme-default" (exactly), "System default" for an empty text, any
// other family as it is.
std::string font_family_label(std::string_view family);
// The first theme named exactly as the chosen text; the text itself when none is (the
// list only confirms it).
std::string theme_choice_label(std::span<const core::theme::Theme> themes, std::string_view chosen);
// The speed as a number with one decimal and "×": "2" gives "2.0×"; 1.0 when the text is
// not a number.
std::string speed_label(std::string_view speed);
// The theme's base text size in its shortest decimal form and "px": "13px", "12.5px".
std::string font_size_readout(const core::theme::Theme& theme);

// The folder the vault field names: its text trimmed when that is not blank, else the data
// folder's `notes`.
std::string resolve_vault_dir(std::string_view field_text, std::string_view data_dir);
// A folder as the file system finds it, through every link on the way (the run names its
// data folder through the descriptor it holds it by, so the vault in use and the field
// name one folder by two paths); as written where nothing is found; either made absolute and
// lexically normal, without a trailing separator (held_folder::normal_path).
std::filesystem::path found_folder(const std::filesystem::path& path);
// True while the move must be disabled: with a data folder known, when there is no
// current vault or the field names the folder the notes are in, as the file system finds
// both (doubled and trailing separators do not matter). Without a data folder the move does
// nothing, and is not disabled.
bool vault_move_disabled(const std::optional<std::string>& data_dir, std::string_view field_text,
                         const std::optional<std::string>& current_vault);

}  // namespace vek::app::settings
