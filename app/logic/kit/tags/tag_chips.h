#pragma once
// The chips that show a security's tags, one per tag in its colour.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "core/ids.h"
#include "core/records.h"

namespace vek::app::tags {

struct TagChip {
  core::TagId tag_id;
  std::string name;
  core::TagColor color;  // automatic already resolved
  friend bool operator==(const TagChip&, const TagChip&) = default;
};

// Caption size, emphasis weight, the tag colour on itself at alpha 0x24 (0x42 while hovered
// when clickable, with the pointer cursor), padding 8/2, radius 4, never shrunk.
theme::StyleRecord tag_chip_style(bool clickable, core::TagColor color);

// A line of chips that holds a few: the first `limit` tags, then one chip "+N" for the N
// others, whose names (in order, joined by ", ") its tooltip gives. All of them when they fit.
struct ChipLine {
  std::vector<TagChip> shown;
  std::optional<std::string> more;  // "+13"
  std::string hidden_names;
  friend bool operator==(const ChipLine&, const ChipLine&) = default;
};
ChipLine chip_line(std::vector<TagChip> chips, size_t limit);
// The "+N" chip: the tag chip's size and shape, TextSecondary on BgHover, never shrunk.
theme::StyleRecord more_chip_style();

}  // namespace vek::app::tags
