#pragma once
// What a tag chooser lists for a typed text: a row offering to create the tag when no tag
// has that name in any case, then the tags whose names match, best first.

#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/ids.h"
#include "core/records.h"

namespace vek::app::tags {

struct CreateTagRow {
  std::string name;  // normalised, its case as typed
  friend bool operator==(const CreateTagRow&, const CreateTagRow&) = default;
};

struct ExistingTagRow {
  core::TagId id;
  std::string name;
  bool is_member = false;                       // the security at hand carries it
  core::TagColor color = core::TagColor::Blue;  // automatic resolved
  friend bool operator==(const ExistingTagRow&, const ExistingTagRow&) = default;
};

using TagPickerRow = std::variant<CreateTagRow, ExistingTagRow>;

// The text is trimmed and matched as typed (a "#" too) with smart case; an empty text
// lists every tag. Equal scores order by lower-cased name as a person reads numbers in it
// ("theme 2" before "theme 10"), then by list order.
std::vector<TagPickerRow> match_tag_text(const std::vector<core::Tag>& tags, std::string_view text,
                                         const std::unordered_set<core::TagId>& member_of);

}  // namespace vek::app::tags
