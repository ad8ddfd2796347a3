#pragma once
// Small lookups of the vault writer and the vault reconcile: a free file name for a note,
// tag names by id and tag ids by name, and the attachments of a note file that have a
// target.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/note.h"
#include "core/records.h"

namespace vek::data::notes_vault {

// The first of "<stem>.md", "<stem> (2).md", "<stem> (3).md", … inside `folder` (empty
// for the vault's top level) that no entry of the vault occupies, or that equals
// `current_path` exactly (the note's own file). Relative to the root, "/" between parts.
// An entry occupies every name that reads like its own as the name rule compares names
// (core::name_rule::key): "Café" with a combining accent or precomposed, "ﬁle" and "file",
// fullwidth and plain letters, letter case; a file system that folds or normalises names
// would take them for one file.
//
// Titles reach the stem, agents' titles included, so the stem is made safe first: path
// separators and NUL are dropped, runs of dots become one dot, leading and trailing dots
// go, and a stem left empty becomes "Untitled". None when `folder` is absolute or has a "..", "." or empty
// part, or when the joined path, with symbolic links resolved, leaves the vault root.
//
// `also_taken` lists names to pass over as well: those a no-replace rename found taken
// (a dangling link, or a file created since the look).
std::optional<std::string> unique_note_path(const std::filesystem::path& vault_root, std::string_view folder,
                                            std::string_view stem,
                                            const std::optional<std::string>& current_path,
                                            std::span<const std::string> also_taken = {});

// The name stored for the id, or none.
std::optional<std::string> name_by_id(const std::map<std::string, std::string>& names, std::string_view id);

// Tag ids by the form names are compared in (core::name_rule::key).
using TagMap = std::unordered_map<std::string, std::string>;
// From the tag listing in its order; of two names that read alike the later wins.
TagMap tag_map(std::span<const core::Tag> tags);
// The id of the tag whose name reads like this one (letter case aside), or none.
std::optional<std::string> tag_id_by_name(const TagMap& map, std::string_view name);

// Advances `position` past the next attachment whose target is not blank (Unicode white
// space only) and gives a copy of it, target untrimmed; none once the list is exhausted.
std::optional<core::NoteAttachment> next_attachment_with_target(
    std::span<const core::NoteAttachment> attachments, size_t& position);

}  // namespace vek::data::notes_vault
