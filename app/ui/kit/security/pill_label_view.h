#pragma once
// The currency pill beside an amount in another currency.

#include "app/ui/kit/toolkit/text_label.h"
#include "core/currency.h"

namespace vek::app::ui::security {

// The three-letter code ("GBX" for pence) in the pill look.
ui::toolkit::TextLabel* pill_label(core::Currency currency);

}  // namespace vek::app::ui::security
