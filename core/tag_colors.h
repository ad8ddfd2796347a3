#pragma once
// The colour a tag shows wherever it is drawn or reported, so a dot in the window and the
// agent's answer name the same colour.

#include "core/records.h"

namespace vek::core {

// Its own colour, else the automatic one its name gives.
TagColor shown_tag_color(const Tag& tag);

}  // namespace vek::core
