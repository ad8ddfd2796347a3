#pragma once
// The entries the palette offers ahead of its catalog for what the window showed when it
// opened: a security, a tag or a note.

#include <vector>

#include "app/logic/pages/palette/catalog.h"

namespace vek::app::palette {

// In the Context group, in a fixed order per subject; none without a subject. A security's
// tags add a pair each (open the tag, remove from it) after its six entries.
std::vector<PaletteEntry> contextual_entries(const PaletteContext& context);

}  // namespace vek::app::palette
