#pragma once
// The one way code changes the page the window shows. While the Settings page shows with
// unsaved edits, the page asked for waits in the view-switch request, where the settings
// page asks the user first; otherwise the page changes at once (written only on a change).

#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/navigation_state.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

void switch_view(const state::NavigationState& nav, state::View target);

// Escape on the security page: one step back through the visited securities, then off to
// the page the person came from (Overview when none). Passes (false) on any other page.
bool security_back(const state::AppState& s);

}  // namespace vek::app::window
