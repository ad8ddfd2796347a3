#pragma once
// The chips that show a security's tags, one per tag in its colour.

#include <string>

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

}  // namespace vek::app::tags
