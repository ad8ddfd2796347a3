#pragma once
// The Usage section: the size header with Rescan above the storage, database, memory and
// session panels, rebuilt whole for each new measurement.

#include "app/logic/pages/settings/usage.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

toolkit::View* usage_page(const app::settings::UsageInputs& in);
// The four panels of one measurement.
toolkit::View* usage_section(const app::settings::UsageInputs& in, const services::UsageSnapshot& report);

}  // namespace vek::app::ui::settings
