/*
 * Turns the tag dialog's form signals into tag edits on save, reading them untracked because a
 * save is a single event.
 */
#include "app/logic/views/tags/tag_dialog.h"

#include "core/unicode.h"

namespace vek::app::tags {

std::string_view tag_dialog_title(const std::optional<core::Tag>& editing) {
  return editing ? "Edit tag" : "New tag";
}

bool save_tag_dialog(const TagsPageState& page, const TagEditLauncher& edit) {
  namespace e = state::tag_edit;
  auto name = core::tag::normalize_name(page.dialog_name.get_untracked());
  if (!name) return false;
  const std::optional<core::TagColor> color = page.dialog_color.get_untracked();
  if (edit) {
    if (const std::optional<core::Tag> tag = page.dialog_editing.get_untracked(); !tag) {
      (*edit)(e::Create{*name, color, {}});
    } else {
      // The name and the colour are compared separately, so one save may send two edits, one, or
      // none when neither differs.
      if (core::unicode::to_lower(tag->name) != core::unicode::to_lower(*name))
        (*edit)(e::Rename{tag->id, *name});
      if (tag->color != color) (*edit)(e::Recolor{tag->id, color});
    }
  }
  page.dialog_open.set(false);
  return true;
}

}  // namespace vek::app::tags
