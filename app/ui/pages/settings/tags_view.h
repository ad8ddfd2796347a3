#pragma once
// The Tags section: the heading and note, the new tag's field with "Create tag", the tag
// rows (colour dot, name or the rename field, member count, Pin, Rename, Recolor, Delete,
// and the open palette), each rebuilt only when what it shows changes, or the empty line; and
// the merge dialog while a rename asks to merge.

#include <vector>

#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/tags.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

using app::settings::SettingsContext;
using app::settings::TagsInputs;
using app::settings::TagsPageState;

toolkit::View* tags_section(const SettingsContext& ctx);
toolkit::View* tags_section(const TagsInputs& in);
// The rows for the tags now, or the empty line (kept current with the keymap).
toolkit::View* tag_rows(const TagsInputs& in, const TagsPageState& page);
toolkit::View* tag_row(const core::Tag& tag, size_t members, bool renaming, bool palette_open,
                       const TagsInputs& in, const TagsPageState& page);
// The dialog's content for the merge asked for now.
toolkit::View* merge_tags_dialog(const TagsInputs& in, const TagsPageState& page);

}  // namespace vek::app::ui::settings
