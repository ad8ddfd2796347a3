#pragma once
// The on/off switch: a track with a knob, bound to a boolean signal it reads for its look
// and negates on a click.

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

toolkit::View* toggle_switch(reactive::Signal<bool> value);

}  // namespace vek::app::ui::components
