#pragma once
// Short plain texts from note markdown and attachment targets, for lists, chips and titles.
// None of them shortens its result: length limits are the callers'.

#include <optional>
#include <string>
#include <string_view>

#include "core/note.h"

namespace vek::app::notes {

// One line's readable text: block markers, boxes, pipes, delimiters and link targets go,
// link text and code text stay; trimmed of Unicode white space.
std::string strip_inline_markup(std::string_view line);

// The first prose line of a body, stripped of markup: headings, quotes, rules, bullets,
// tasks and tables are passed over. None when that line strips to nothing.
std::optional<std::string> body_preview_line(const std::optional<std::string>& body);

// The host of an "https://" or "http://" address (exactly these spellings), without user
// information or port; none for other texts or an empty host.
std::optional<std::string> url_host(std::string_view target);

// A file's last path segment (a trailing slash ignored), or a web address's host; the
// target itself when neither gives a name.
std::string attachment_label(core::NoteAttachmentKind kind, std::string_view target);

}  // namespace vek::app::notes
