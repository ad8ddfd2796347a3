#pragma once
// The colour rows of the tag dialog, the note properties and the note editor: "Auto" stands
// for no colour (255, not 8), the swatches for their tag colour's index.

#include <cstdint>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::components {

inline constexpr uint8_t kAutoColour = 255;

}  // namespace vek::app::components
