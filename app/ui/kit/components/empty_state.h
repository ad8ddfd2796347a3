#pragma once
// The shared empty-state panel: a centred column of the icon, the title, the message and
// the optional actions (a filled button, a link-styled text). It holds no state of its own.

#include "app/logic/kit/components/empty_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components {

using app::components::EmptyStateAction;
using app::components::EmptyStateSpec;

toolkit::View* empty_state(EmptyStateSpec spec);

}  // namespace vek::app::ui::components
