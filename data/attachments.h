#pragma once
// Files attached to a note are copied into <data dir>/attachments/<note id>/; these are
// the folder and the rule that turns any file or note name into one safe path component.

#include <filesystem>
#include <string>
#include <string_view>

namespace vek::data::attachments {

// <data dir>/attachments/<sanitized note id>. Pure: the caller creates the folder.
std::filesystem::path note_dir(const std::filesystem::path& data_dir, std::string_view note_id);

// The last real component of a path-like name, with control characters and ":" replaced
// by "_", white space and dots trimmed, at most 96 characters (the extension kept when
// short), and "attachment" when nothing is left.
std::string sanitize_file_name(std::string_view name);

}  // namespace vek::data::attachments
