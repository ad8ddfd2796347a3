#pragma once
// The small pill that names a currency beside an amount in another currency than the one
// around it.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::security {

// Caption size, strong, TextSecondary, padding 6 by 2, 1 px BorderSubtle, radius 6, never
// shrunk. Reads the active theme.
theme::StyleRecord pill_label_style();

}  // namespace vek::app::security
