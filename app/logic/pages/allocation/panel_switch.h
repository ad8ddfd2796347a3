#pragma once
// The allocation page's view switch: every panel is built once and only the selected one is
// displayed, so switching back keeps a panel's state.

#include <cstddef>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::allocation {

// Not displayed unless selected; a selected panel that keeps its own size gets nothing
// more, any other fills the switch (grows, may shrink to no height, full width).
theme::StyleRecord switch_panel_style(size_t selected, size_t panel, bool keep_size);

// Selects no panel: every one is hidden.
inline constexpr size_t kNoPanel = static_cast<size_t>(-1);

}  // namespace vek::app::allocation
