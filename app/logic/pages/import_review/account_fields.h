#pragma once
// Looks of the import review's small new-account form: its "Auto" colour chip, the frame
// around a colour swatch and its dot, and the block its rows sit in. The form shares the
// account form's choices and labels (app/logic/pages/accounts/account_form.h).

#include "app/logic/kit/theme/style_record.h"
#include "core/records.h"

namespace vek::app::import_review {

// Primary text on the hover background while no colour is chosen; tertiary text otherwise.
theme::StyleRecord auto_color_chip_style(bool no_color);
// A 2 px padded frame, strong border while its swatch is chosen, invisible otherwise.
theme::StyleRecord color_swatch_style(bool chosen);
// The 12 px dot inside the frame.
theme::StyleRecord color_swatch_dot_style(core::TagColor tag);

}  // namespace vek::app::import_review
