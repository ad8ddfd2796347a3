#pragma once
// A label over an amount that shows the mask while amounts are hidden, following the flag
// for as long as it lives.

#include <functional>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

toolkit::TextLabel* masked_amount_label(std::string text, std::function<app::theme::StyleRecord()> style);

}  // namespace vek::app::ui::components
