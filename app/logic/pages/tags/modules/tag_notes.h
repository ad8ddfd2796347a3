#pragma once
// The tag page's notes module without widgets: the notes that link to the tag, newest first,
// and the line a row previews from a note's body.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/note.h"

namespace vek::app::tags {

inline constexpr std::string_view kNoTagNotes = "No notes linked to this tag yet.";

// Copies of the notes with a tag link (as stored, else from their scope) to `tag`; newest
// event date first, then by id descending.
std::vector<core::UserEvent> tag_notes(const core::TagId& tag, const std::vector<core::UserEvent>& notes);

// The body's first line that is not blank, trimmed; none without one.
std::optional<std::string> note_preview(const std::optional<std::string>& body);

}  // namespace vek::app::tags
