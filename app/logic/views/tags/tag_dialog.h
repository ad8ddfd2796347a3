#pragma once
// The tag dialog's save: the form becomes a create, or a rename and a recolour of the
// edited tag, sent to the window's tag edit launcher.

#include <optional>
#include <string_view>

#include "app/logic/views/tags/handlers.h"
#include "app/logic/views/tags/tag_state.h"

namespace vek::app::tags {

// "New tag" or "Edit tag".
std::string_view tag_dialog_title(const std::optional<core::Tag>& editing);

// Save and Enter in the name field. A name that normalises to nothing changes nothing and
// keeps the dialog open; otherwise the dialog closes, after sending a create for a new
// tag, or for an edited one a rename (unless only the letter case changed) and then a
// recolour (when the colour choice differs from the stored one). Without a launcher the
// dialog only closes. True when the dialog closed.
bool save_tag_dialog(const TagsPageState& page, const TagEditLauncher& edit);

}  // namespace vek::app::tags
