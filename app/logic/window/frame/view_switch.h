#pragma once
// The one way code changes the page the window shows. While the Settings page shows with
// unsaved edits, the page asked for waits in the view-switch request, where the settings
// page asks the user first; otherwise the page changes at once (written only on a change).

#include "app/logic/window/state/app_state.h"

namespace vek::app::main {

void switch_view(const state::NavigationState& nav, state::View target);

}  // namespace vek::app::main
