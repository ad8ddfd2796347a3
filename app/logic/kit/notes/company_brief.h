#pragma once
// The note "Generate brief" writes on the security page, known again by the notes page,
// which opens it in the reading view.

#include <string>
#include <string_view>

#include "core/note.h"

namespace vek::app::notes {

// "{} — Company brief".
std::string brief_title(std::string_view symbol);
// A note "Generate brief" wrote (its title and its opening line): tables and headings to
// read, so it opens in the reading view.
bool is_company_brief(const core::UserEvent& note);

}  // namespace vek::app::notes
