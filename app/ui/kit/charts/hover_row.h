#pragma once
// One line of an event hover card as a row view; its styles follow the theme in place.

#include "app/logic/kit/charts/hover_row.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts::event_pins {

toolkit::View* hover_row(app::charts::event_pins::EventHoverRow row);

}  // namespace vek::app::ui::charts::event_pins
