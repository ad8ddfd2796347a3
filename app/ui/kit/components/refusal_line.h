#pragma once
// The line below a field that says why what the field holds was refused: it reads the
// refusal while one is set, and an edit of the field's text clears it, the refusal being for
// a text no longer there. The live form follows a reason worked out from the text itself.

#include <functional>
#include <optional>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// Hidden while no refusal is set, unless `keeps_room`: then it keeps its height, so a
// refusal moves nothing below it.
toolkit::TextLabel* refusal_line(reactive::Signal<std::optional<std::string>> refusal,
                                 reactive::Signal<std::string> text,
                                 std::function<app::theme::StyleRecord()> style, bool keeps_room = false);
// The line for a text read as it is typed: added to `parent`, it reads `why` and shows while
// it gives a reason.
toolkit::TextLabel* live_refusal_line(toolkit::View* parent, std::function<std::optional<std::string>()> why,
                                      std::function<app::theme::StyleRecord()> style);

}  // namespace vek::app::ui::components
