#pragma once
// One edit of tags the user makes in the window. The window applies it to its own tag
// state at once, then a job writes it to the database.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/ids.h"
#include "core/records.h"

namespace vek::app::state {

namespace tag_edit {
// The window mints `id` when it applies the edit, so the stored tag keeps the id the
// window shows (empty: the job mints one).
struct Create {
  std::string name;                     // as typed
  std::optional<core::TagColor> color;  // none: the automatic colour
  core::TagId id{};                     // minted by the job when empty
};
// Adds the security to the tag, or takes it out when it is a member.
struct ToggleMember {
  core::TagId tag_id;
  std::string security_id;
  std::string ticker;  // may be empty
};
// Tags the security with the tag of that name (letter case ignored), made when missing.
struct CreateAndTag {
  std::string name;
  std::string security_id;
  std::string ticker;
  core::TagId id{};  // of the tag it makes, as for Create
};
struct Rename {
  core::TagId tag_id;
  std::string name;
};
struct Recolor {
  core::TagId tag_id;
  std::optional<core::TagColor> color;
};
struct SetPinned {
  core::TagId tag_id;
  bool pinned = false;
};
// The pinned tags in their new order.
struct Reorder {
  std::vector<core::TagId> tag_ids;
};
struct Delete {
  core::TagId tag_id;
};
// The source's members move to the target and the source goes.
struct Merge {
  core::TagId target;
  core::TagId source;
};
struct SetDescription {
  std::optional<std::string> description;  // none clears it
  core::TagId tag_id;
};
}  // namespace tag_edit

using TagMutation = std::variant<tag_edit::Create, tag_edit::ToggleMember, tag_edit::CreateAndTag,
                                 tag_edit::Rename, tag_edit::Recolor, tag_edit::SetPinned, tag_edit::Reorder,
                                 tag_edit::Delete, tag_edit::Merge, tag_edit::SetDescription>;

}  // namespace vek::app::state
