#pragma once
// The Holdings section: how the holdings page opens, its columns, the drill-down drawer, the
// sparkline column and the start-up filters, every control bound to its key in the draft.

#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

toolkit::View* holdings_section(const app::settings::SettingsContext& ctx);

}  // namespace vek::app::ui::settings
