#pragma once
// The window's regions the entrance reveal shows one by one: the first-launch screen counts
// them out, and the sidebar and the overview hold theirs back until their turn.

#include <cstdint>

namespace vek::app::first_launch {

// The window's regions the entrance reveals, one per tour anchor key in key order.
inline constexpr uint8_t kEntranceRegions = 13;

// Whether region `index` shows at a count of `shown`.
inline bool region_shown(uint8_t shown, uint8_t index) { return index >= kEntranceRegions || index < shown; }

}  // namespace vek::app::first_launch
